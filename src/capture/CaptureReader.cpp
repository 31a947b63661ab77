/*
 * Reads a capture file through a sliding window over the stream, one record at a time, recovering
 * from damage. Open checks the magic and version and reads the header; Next calls Decode until it
 * yields a record, passing sync points and snapshots, refilling on short input and, on damage,
 * scanning byte by byte for the next sync mark. The running time and the polled tables are lost at
 * damage and relearned at a sync point, whose following snapshots are gathered into a second table
 * set that the first ordinary record swaps in.
 */
#include "capture/CaptureReader.h"

#include <algorithm>
#include <cstring>

#include "capture/CaptureTableCodec.h"

namespace {

constexpr std::size_t kWindow = 64 << 10;
// The longest record or sync point: kind, a 10-byte time, five 10-byte values.
constexpr std::size_t kLongest = 1 + 10 + 5 * 10;
constexpr std::size_t kFixedHeader = sizeof QV_CAPTURE_MAGIC + 2 + 8;

std::uint64_t Fixed(const unsigned char* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}

// A captured value must have come from a 32-bit field of its notification.
bool Fits32(std::int64_t v) { return v >= INT32_MIN && v <= static_cast<std::int64_t>(UINT32_MAX); }

}  // namespace

// Returns how many bytes lie from m_pos on, reading until n are there or the stream ends. The
// unread bytes move to the front first, so a pointer from At() taken before a Fill may be stale.
// m_ullRead counts bytes taken from the stream, so m_pos sits at file offset m_ullRead - (m_end -
// m_pos).
std::size_t CCaptureReader::Fill(std::size_t n) {
    if (m_end - m_pos >= n || m_bEof) return m_end - m_pos;
    // Keep what is left at the front, then read behind it.
    std::memmove(m_window.data(), m_window.data() + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
    while (m_end < m_window.size() && !m_bEof) {
        m_pIn->read(reinterpret_cast<char*>(m_window.data() + m_end), static_cast<std::streamsize>(m_window.size() - m_end));
        const std::streamsize got = m_pIn->gcount();
        if (got <= 0) m_bEof = true;
        m_end += static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
        m_ullRead += static_cast<std::uint64_t>(std::max<std::streamsize>(got, 0));
        if (m_end - m_pos >= n) break;
    }
    return m_end - m_pos;
}

bool CCaptureReader::Open(std::istream& in, std::string* error) {
    m_pIn = &in;
    m_window.assign(kWindow, 0);
    m_pos = m_end = 0;
    m_ullRead = 0;
    m_bEof = false;
    const auto refuse = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    // After the first Fill either enough is buffered or the stream has ended, so the three checks
    // share one read and tell an empty file, a foreign one and a cut header apart.
    if (Fill(kFixedHeader) == 0) return refuse("the file is empty");
    if (Fill(kFixedHeader) < sizeof QV_CAPTURE_MAGIC || std::memcmp(At(), QV_CAPTURE_MAGIC, sizeof QV_CAPTURE_MAGIC) != 0)
        return refuse("the file is not a Quorvel capture");
    if (Fill(kFixedHeader) < kFixedHeader) return refuse("the capture's header is cut short");
    const auto version = static_cast<std::uint16_t>(Fixed(At() + sizeof QV_CAPTURE_MAGIC, 2));
    if (version < 1 || version > QV_CAPTURE_VERSION)
        return refuse(version > QV_CAPTURE_VERSION ? "the capture was written by a newer Quorvel (format version too high)"
                                                   : "the capture's format version is unknown");
    m_header.llStartMs = static_cast<std::int64_t>(Fixed(At() + sizeof QV_CAPTURE_MAGIC + 2, 8));
    m_pos += kFixedHeader;
    if (!ReadHeaderText(&m_header.csEngineVersion, error) || !ReadHeaderText(&m_header.csEngineAddress, error)) return false;
    if (Fill(4) < 4) return refuse("the capture's header is cut short");
    m_header.ulEnginePort = static_cast<std::uint32_t>(Fixed(At(), 4));
    m_pos += 4;
    m_header.csWriterVersion.clear();
    if (version >= 2 && !ReadHeaderText(&m_header.csWriterVersion, error)) return false;
    m_usVersion = version;
    m_llTime = m_header.llStartMs;
    m_bTimeKnown = true;
    // The file begins with every table empty.
    m_tables.Clear();
    m_bTablesKnown = true;
    m_bGathering = false;
    return true;
}

// Clearing the stream's state lets the seek work after an earlier read hit the end. With the time
// unknown, Decode refuses every record as damage until a sync point, so records resume from the
// first sync point at or after offset.
bool CCaptureReader::ResumeAt(std::uint64_t offset) {
    if (!m_pIn) return false;
    m_pIn->clear();
    m_pIn->seekg(static_cast<std::streamoff>(offset));
    if (!*m_pIn) return false;
    m_pos = m_end = 0;
    m_ullRead = offset;
    m_bEof = false;
    m_bCut = false;
    // What comes before the sync point's time and snapshots is not known here.
    m_bTimeKnown = false;
    m_bTablesKnown = false;
    m_bGathering = false;
    m_tables.Clear();
    return true;
}

bool CCaptureReader::ReadHeaderText(std::string* text, std::string* error) {
    const auto refuse = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    Fill(10);
    const unsigned char* at = At();
    std::uint64_t length = 0;
    if (!GetVarint(at, End(), &length) || length > QV_CAPTURE_MAX_TEXT) return refuse("the capture's header is damaged");
    m_pos = static_cast<std::size_t>(at - m_window.data());
    if (Fill(length) < length) return refuse("the capture's header is cut short");
    text->assign(reinterpret_cast<const char*>(At()), length);
    m_pos += length;
    return true;
}

// Decides what running out in the middle of an item means: a varint that failed with bytes still
// left is too long; at the stream's end the file is cut; otherwise more input may help, unless a
// whole window from m_pos already failed.
CCaptureReader::EStep CCaptureReader::Lack(const unsigned char* at) const {
    if (at < End()) return EStep::Damaged;  // a varint longer than ten bytes
    if (m_bEof) return EStep::Cut;
    return m_end - m_pos < kWindow ? EStep::Short : EStep::Damaged;  // longer than a window is no record
}

// m_pos moves only when an item is accepted, so Short can be retried after a Fill, and Damaged
// leaves the offending byte at m_pos for Resync. Sync, Snapshot and Record consume their item;
// Later leaves a record timed past m_llStopAfter in place.
CCaptureReader::EStep CCaptureReader::Decode(SCaptureRecord* record) {
    Fill(kLongest);
    const unsigned char* at = At();
    const unsigned char* end = End();
    const std::uint8_t kind = *at++;
    if (kind == CAPTURE_SYNC) {
        if (end - at < static_cast<std::ptrdiff_t>(sizeof QV_CAPTURE_SYNC_MARK + 8)) return Lack(end);
        if (std::memcmp(at, QV_CAPTURE_SYNC_MARK, sizeof QV_CAPTURE_SYNC_MARK) != 0) return EStep::Damaged;
        at += sizeof QV_CAPTURE_SYNC_MARK;
        const auto time = static_cast<std::int64_t>(Fixed(at, 8));
        at += 8;
        std::uint64_t index = 0;
        if (!GetVarint(at, end, &index)) return Lack(at);
        m_llTime = time;
        m_bTimeKnown = true;
        m_pos = static_cast<std::size_t>(at - m_window.data());
        // Snapshots gathered up to another sync point are all there are.
        if (m_bGathering) {
            std::swap(m_tables, m_gathered);
            m_bGathering = false;
            m_bTablesKnown = true;
        }
        // A sync point met with the tables unknown starts gathering the snapshots that follow it,
        // from empty tables.
        if (!m_bTablesKnown) {
            m_gathered.Clear();
            m_bGathering = true;
        }
        return EStep::Sync;
    }
    if (!CaptureKindIn(kind, m_usVersion)) return EStep::Damaged;
    const int count = CaptureValueCount(kind);
    std::uint64_t delta = 0;
    if (!GetVarint(at, end, &delta)) return Lack(at);
    SCaptureRecord r;
    r.eKind = static_cast<ECaptureKind>(kind);
    if (__builtin_add_overflow(m_llTime, Unzigzag(delta), &r.llTimeMs)) return EStep::Damaged;
    if (kind == CAPTURE_TABLE || kind == CAPTURE_TABLE_SNAPSHOT) {
        if (const EStep step = DecodeTable(kind, at, &r); step != EStep::Record) return step;
    } else {
        for (int i = 0; i < count; ++i) {
            std::uint64_t value = 0;
            if (!GetVarint(at, end, &value)) return Lack(at);
            r.values[static_cast<std::size_t>(i)] = Unzigzag(value);
            // A value must fit a 32-bit field, signed or unsigned: from -2147483648 to 4294967295;
            // anything wider is damage.
            if (!Fits32(r.values[static_cast<std::size_t>(i)])) return EStep::Damaged;
        }
        for (int i = 0; i < CaptureTextCount(kind); ++i) {
            std::uint64_t length = 0;
            if (!GetVarint(at, end, &length)) return Lack(at);
            if (length > QV_CAPTURE_MAX_TEXT) return EStep::Damaged;
            if (static_cast<std::uint64_t>(end - at) < length) return Lack(end);
            (i == 0 ? r.payload : r.csEngineVersion).assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
            at += length;
        }
    }
    if (CaptureHasPayload(kind)) {
        std::uint64_t length = 0;
        if (!GetVarint(at, end, &length)) return Lack(at);
        if (length > QV_CAPTURE_MAX_PAYLOAD) return EStep::Damaged;
        // The window grows for a long payload, never past the longest there may be.
        const std::size_t head = static_cast<std::size_t>(at - At());
        const std::size_t need = head + static_cast<std::size_t>(length);
        if (m_window.size() < need) m_window.resize(need + kWindow);
        if (Fill(need) < need) return m_bEof ? EStep::Cut : EStep::Damaged;
        at = At() + head;  // the window may have moved
        r.payload.assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
        at += length;
    }
    if (!m_bTimeKnown) return EStep::Damaged;  // after damage, records count from the next sync point
    if (kind == CAPTURE_TABLE_SNAPSHOT) {
        // Known tables have nothing to learn from a snapshot; lost ones are gathered.
        if (m_bGathering && !m_gathered.Apply(static_cast<std::uint8_t>(r.values[0]), r.table)) return EStep::Damaged;
    } else {
        // The first item that is not a snapshot ends gathering: the snapshots read since the sync
        // point become the tables, and a table with no snapshot stays empty.
        if (m_bGathering) {
            std::swap(m_tables, m_gathered);
            m_bGathering = false;
            m_bTablesKnown = true;
        }
        // Not consumed, so each later call of Next stops at the same record again.
        if (r.llTimeMs > m_llStopAfter) return EStep::Later;
        if (kind == CAPTURE_TABLE && !m_tables.Apply(static_cast<std::uint8_t>(r.values[0]), r.table)) {
            m_bTablesKnown = false;
            return EStep::Damaged;
        }
    }
    m_llTime = r.llTimeMs;
    m_pos = static_cast<std::size_t>(at - m_window.data());
    if (kind == CAPTURE_TABLE_SNAPSHOT) return EStep::Snapshot;
    *record = std::move(r);
    return EStep::Record;
}

CCaptureReader::EStep CCaptureReader::DecodeTable(std::uint8_t kind, const unsigned char*& at, SCaptureRecord* r) {
    // A poll's words count from the table as it stands (or as gathered after a
    // damaged stretch); a snapshot's from zero.
    const CCaptureTables* base = kind == CAPTURE_TABLE_SNAPSHOT ? nullptr : m_bGathering ? &m_gathered : &m_tables;
    std::uint8_t table = 0;
    switch (DecodeTableRecord(at, End(), base, &table, &r->table)) {
        case ETableDecode::Ok: break;
        case ETableDecode::Short: return Lack(End());
        case ETableDecode::Damaged: return EStep::Damaged;
    }
    r->values[0] = table;
    return EStep::Record;
}

// Each damaged stretch forgets the time and tables, then skips bytes until the five bytes that
// start a sync point are at m_pos or the stream runs out, counting every skipped byte as lost.
// Stepping one byte first keeps a damaged sync point at m_pos from being found again forever.
void CCaptureReader::Resync() {
    ++m_ullDamaged;
    m_bTimeKnown = false;
    m_bTablesKnown = false;
    m_bGathering = false;
    ++m_pos;  // the byte that did not make sense
    ++m_ullLost;
    for (;;) {
        if (Fill(1 + sizeof QV_CAPTURE_SYNC_MARK) < 1 + sizeof QV_CAPTURE_SYNC_MARK) {
            m_ullLost += m_end - m_pos;
            m_pos = m_end;
            return;
        }
        const unsigned char* at = At();
        // Kind and mark only make a candidate: Decode checks the rest, and a false one is Damaged
        // and stepped past again.
        if (at[0] == CAPTURE_SYNC && std::memcmp(at + 1, QV_CAPTURE_SYNC_MARK, sizeof QV_CAPTURE_SYNC_MARK) == 0) return;
        ++m_pos;
        ++m_ullLost;
    }
}

bool CCaptureReader::Next(SCaptureRecord* record) {
    while (m_pIn && Fill(1) > 0) {
        switch (Decode(record)) {
            case EStep::Record: ++m_ullRecords; return true;
            case EStep::Sync:
            case EStep::Snapshot: break;
            // Fill(kWindow) reads until a full window is there or the stream ends, so the retry
            // decodes, or Lack turns it into Cut or Damaged instead of another Short.
            case EStep::Short: Fill(kWindow); break;
            case EStep::Damaged: Resync(); break;
            case EStep::Later: return false;
            case EStep::Cut:
                m_bCut = true;
                m_ullLost += m_end - m_pos;
                m_pos = m_end;
                return false;
        }
    }
    return false;
}

// Example: 5000 records, 37 bytes lost in two stretches and a cut end read "5000 record(s); 37
// byte(s) lost in 2 damaged stretch(es); cut after its last whole record". Bytes lost with no
// damaged stretch come only from a cut tail.
std::string CCaptureReader::LossText() const {
    std::string text = std::to_string(m_ullRecords) + " record(s)";
    if (m_ullDamaged)
        text += "; " + std::to_string(m_ullLost) + " byte(s) lost in " + std::to_string(m_ullDamaged) +
                " damaged stretch(es)";
    else if (m_ullLost)
        text += "; " + std::to_string(m_ullLost) + " byte(s) lost";
    if (m_bCut) text += "; cut after its last whole record";
    return text;
}
