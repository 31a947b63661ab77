#pragma once
// Reads a capture file as a stream, a window of it at a time, so that a file of
// millions of records costs 64 KiB of memory besides the polled tables. A file cut
// anywhere ends at its last whole record; a damaged stretch is skipped up to the
// next sync point; what was lost is counted. Nothing in the file can make it
// allocate more than its window and QV_CAPTURE_MAX_ROWS rows a table (twice after
// a damaged stretch, while the snapshots are gathered), or read past what is there.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CaptureTables.h"

class CCaptureReader {
public:
    // False, with the reason, for an empty file, one that is no capture, one of
    // another version, or one whose header is cut or damaged.
    bool Open(std::istream& in, std::string* error);
    const SCaptureHeader& Header() const { return m_header; }
    // The next whole record; false at the end. A table's snapshots are not handed
    // out: they only restore the tables after a damaged stretch.
    bool Next(SCaptureRecord* record);
    std::uint16_t Version() const { return m_usVersion; }
    // Every polled table as of the last record handed out.
    const CCaptureTables& Tables() const { return m_tables; }
    // Reads on from a sync point's first byte (one a reading of the same file
    // passed): the polled tables are whole again once the sync point's snapshots
    // are read, before its first record. An offset that holds no sync point reads
    // as damage up to the next one. False when the stream cannot go there.
    bool ResumeAt(std::uint64_t offset);
    // Next hands out no record later than this time, and leaves it for a later
    // limit: the tables are then those as of the limit. None by default.
    void StopAfter(std::int64_t ms) { m_llStopAfter = ms; }

    std::uint64_t Records() const { return m_ullRecords; }
    // Bytes of the file read past so far (for progress).
    std::uint64_t Position() const { return m_ullRead - (m_end - m_pos); }
    // Bytes passed over in damaged stretches and after the last whole record.
    std::uint64_t LostBytes() const { return m_ullLost; }
    std::uint64_t DamagedStretches() const { return m_ullDamaged; }
    // The file ends inside a record (written up to a crash or a full disk).
    bool Cut() const { return m_bCut; }
    // "12 records; 40 bytes lost in 1 damaged stretch; cut after its last whole record"
    std::string LossText() const;

private:
    // At least n bytes in the window unless the file ends first; how many there are.
    std::size_t Fill(std::size_t n);
    const unsigned char* At() const { return m_window.data() + m_pos; }
    const unsigned char* End() const { return m_window.data() + m_end; }
    // Short: the record may go on past the bytes in the window; more are read and it is decoded again.
    // Later: a record past the StopAfter limit, left unread.
    enum class EStep { Record, Sync, Snapshot, Short, Damaged, Cut, Later };
    EStep Decode(SCaptureRecord* record);
    // Why a value could not be read at `at`: the bytes ended there, or it is too long.
    EStep Lack(const unsigned char* at) const;
    EStep DecodeTable(std::uint8_t kind, const unsigned char*& at, SCaptureRecord* r);
    // A header text: its varint length, then its bytes.
    bool ReadHeaderText(std::string* text, std::string* error);
    // Past a damaged stretch, to the next sync point's first byte (or the end).
    void Resync();

    std::istream* m_pIn = nullptr;
    std::vector<unsigned char> m_window;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_bEof = false;
    std::uint64_t m_ullRead = 0;  // bytes taken from the stream
    SCaptureHeader m_header;
    std::uint16_t m_usVersion = 0;
    CCaptureTables m_tables;
    // After a damaged stretch the tables are lost until a sync point; its snapshots
    // are gathered here and become the tables at the first record after them.
    bool m_bTablesKnown = true;
    bool m_bGathering = false;
    CCaptureTables m_gathered;
    std::int64_t m_llTime = 0;
    bool m_bTimeKnown = false;
    std::uint64_t m_ullRecords = 0;
    std::uint64_t m_ullLost = 0;
    std::uint64_t m_ullDamaged = 0;
    bool m_bCut = false;
    std::int64_t m_llStopAfter = INT64_MAX;
};
