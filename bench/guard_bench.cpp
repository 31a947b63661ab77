// A capture held to a sound budget, as `quorvel-cli capture check` does: a capture of
// N records (norvsim's load mix of events, resources and loading records, the voice
// and loaded lists polled every 1,000 records) is written and taken into memory, then
// read three ways: by the reader alone, by the reader feeding the check (the whole
// of capture check), and the check alone over the same records kept in memory. The
// budget has every kind of rule: the voices, the bytes loaded, all events and 20
// events a second, 3 forbidden events and 10 banks' loads a minute.
//
// Usage: build/release/bench/guard_bench [--records N] [--dir DIR]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "guard/BudgetCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time since the given point, in seconds, measured on the steady clock.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The session's first timestamp; RecordAt moves one millisecond every four records.
constexpr std::int64_t kStartMs = 1'700'000'000'000;
constexpr std::int64_t kEvents = 4000;

// The voice poll's 32 rows. Row v is virtual when (v + i/1000) % 5 == 0: for i = 500, rows 0, 5,
// …, 30 are virtual (7 rows) and 25 are audible; for i = 1500, rows 4, 9, …, 29 are virtual (6
// rows) and 26 are audible.
std::vector<SCaptureRow> Voices(std::uint64_t i) {
    std::vector<SCaptureRow> rows(32);
    for (std::size_t v = 0; v < rows.size(); ++v) {
        rows[v].llKey = 0x7000 + static_cast<std::int64_t>(v);
        rows[v].fields[QV_VOICE_WORD_STATUS] = (v + i / 1000) % 5 == 0 ? QV_VOICE_VIRTUAL : QV_VOICE_AUDIBLE;
        rows[v].text = "voice " + std::to_string(v);
    }
    return rows;
}

// The loaded list's 200 rows. Row o is marked unloaded when (o + i/1000) % 7 == 0, and its size
// runs from 4096 bytes (o % 50 == 0) to 204 800 bytes (o % 50 == 49).
std::vector<SCaptureRow> Loaded(std::uint64_t i) {
    std::vector<SCaptureRow> rows(200);
    for (std::size_t o = 0; o < rows.size(); ++o) {
        rows[o].llKey = 0x30000000 + static_cast<std::int64_t>(o);
        rows[o].fields[QV_LOADED_WORD_UNLOADED] = (o + i / 1000) % 7 == 0;
        rows[o].fields[QV_LOADED_WORD_SIZE] = static_cast<std::uint32_t>(4096 * (1 + o % 50));
    }
    return rows;
}

// The i-th record of the session, 0.25 ms apart (a table's: its table in values[0]).
SCaptureRecord RecordAt(std::uint64_t i) {
    // Integer division puts four records in each millisecond: records 4 to 7 all get kStartMs + 1.
    const std::int64_t t = kStartMs + static_cast<std::int64_t>(i / 4);
    const auto n = static_cast<std::int64_t>(i);
    // The two table polls fall at i % 1000 of 500 and 999. These have i % 10 of 0 and 9, so they
    // never collide with the resource or loading slots below.
    if (i % 1000 == 500) return {CAPTURE_TABLE, t, {CAPTURE_TABLE_VOICES}, {}};
    if (i % 1000 == 999) return {CAPTURE_TABLE, t, {CAPTURE_TABLE_LOADED}, {}};
    // Three resource records in every thirty, 5000 ids and types 1 to 3. The third value is a
    // negative multiple of 65536.
    if (i % 10 == 3) return {CAPTURE_RESOURCE, t, {0x2000 + n % 5000, 1 + n % 3, -(n % 96) << 16}, {}};
    // Loading records cover 40 bank ids from 0x30000000 upward, with type 4 when n % 3 == 0 and 5
    // otherwise.
    if (i % 10 == 7) return {CAPTURE_LOADING, t, {0x30000000 + n % 40, n % 3 == 0 ? 4 : 5, 0x30000000}, {}};
    // Every other slot is an event: 8 in 10, less the two table polls, gives 798 events per 1000
    // records. At 4000 records a session second, that is 3192 events a second.
    return {CAPTURE_EVENT, t, {0x10000 + n % kEvents, 1 + n % 6, n % 9 - 4, 100 + n % 300, 1 + n % 4}, {}};
}

// Exits the process if the writer cannot be created.
void WriteCapture(const std::string& path, std::uint64_t records) {
    std::string error;
    SCaptureHeader header;
    header.llStartMs = kStartMs;
    std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path, header, &error);
    if (!writer) {
        std::fprintf(stderr, "guard_bench: %s\n", error.c_str());
        std::exit(1);
    }
    for (std::uint64_t i = 0; i < records; ++i) {
        const SCaptureRecord r = RecordAt(i);
        if (r.eKind == CAPTURE_TABLE) {
            // RecordAt carries the table's kind in values[0].
            const auto table = static_cast<std::uint8_t>(r.values[0]);
            writer->AddTable(table, r.llTimeMs, table == CAPTURE_TABLE_VOICES ? Voices(i) : Loaded(i));
        } else {
            writer->Add(r);
        }
        // Flushes every million records as well as once at the end.
        if (i % 1'000'000 == 999'999) writer->Flush();
    }
    writer->Flush();
}

SBudget BenchBudget() {
    SBudget budget;
    budget.maxVoicesAudible = 25;
    budget.maxVoicesVirtual = 10;
    budget.maxLoadedBytes = 20'000'000;
    // The session's 3192 events a second stay under this figure.
    budget.maxEventsPerSecond = 3300;
    for (std::uint32_t e = 0; e < 20; ++e) {
        SNamedLimit rule;
        rule.name = "event " + std::to_string(e);
        // Rate rules for ids 0x10000, 0x10096, …, one every 150. Even e gets a limit of 4 and odd
        // e a limit of 1. Every one of these ids falls inside the 4000 event ids RecordAt cycles
        // through.
        rule.id = 0x10000 + e * 150;
        rule.limit = e % 2 ? 1 : 4;
        budget.eventRates.push_back(rule);
    }
    for (std::uint32_t e = 0; e < 3; ++e) {
        SNamedEntry entry;
        entry.name = "forbidden " + std::to_string(e);
        // Forbidden ids are 0x10000 plus 3000, 3400 and 3800, all below 0x10000 + kEvents, so each
        // one occurs in the session.
        entry.id = 0x10000 + 3000 + e * 400;
        budget.forbiddenEvents.push_back(entry);
    }
    for (std::uint32_t b = 0; b < 10; ++b) {
        SNamedLimit rule;
        rule.name = "bank " + std::to_string(b);
        // Banks 0x30000000 to 0x30000009, ten of the forty that loading records use.
        rule.id = 0x30000000 + b;
        rule.limit = 100 + 20 * b;
        budget.loadRates.push_back(rule);
    }
    return budget;
}

// A stream over bytes in memory, so that the figures leave the disk out.
class CMemoryStream : public std::streambuf {
public:
    // The get area points straight into the caller's string, so the string must outlive the stream
    // and must not be resized while it is read.
    explicit CMemoryStream(std::string& bytes) { setg(bytes.data(), bytes.data(), bytes.data() + bytes.size()); }

protected:
    // Seeks within the buffer relative to the start, the current position or the end. A target
    // outside [eback, egptr] returns -1 and leaves the position as it was. For example, off = -4
    // from end on 100 bytes lands at 96.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        char* at = dir == std::ios_base::beg ? eback() : dir == std::ios_base::cur ? gptr() : egptr();
        at += off;
        if (at < eback() || at > egptr()) return pos_type(off_type(-1));
        setg(eback(), at, egptr());
        return pos_type(at - eback());
    }
    // An absolute seek is a seek from the beginning.
    pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override {
        return seekoff(off_type(pos), std::ios_base::beg, mode);
    }
};

// A record of the session as kept in memory for the check alone: 24 bytes, not a
// whole SCaptureRecord's.
struct SCompact {
    std::int64_t llTimeMs;
    std::int64_t llId;
    std::int32_t lType;
    ECaptureKind eKind;
};

// Prints seconds and throughput in millions of records per second.
void Report(const char* what, std::uint64_t records, double seconds) {
    std::printf("  %-34s %6.3f s  %6.1f M records/s\n", what, seconds, static_cast<double>(records) / seconds / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t records = 10'000'000;
    std::string dir = std::filesystem::temp_directory_path().string();
    // Options are read in flag/value pairs. An unknown flag's value is skipped, and a final flag
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) records = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    }
    const std::string path = dir + "/guard_bench.qvc";
    auto start = Clock::now();
    WriteCapture(path, records);
    std::string bytes;
    {
        std::ifstream file(path, std::ios::binary);
        // The whole file is read into memory and then deleted, so every timed run below reads from
        // memory and not from disk.
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    std::printf("wrote %llu records in %.2f s (%.1f MB, kept in memory)\n", static_cast<unsigned long long>(records),
                Seconds(start), static_cast<double>(bytes.size()) / 1e6);

    // The same session for the check alone, and the polls' rows as the reader keeps them.
    std::vector<SCompact> compact;
    // Regenerates the same records as the capture, without the table rows.
    compact.reserve(records);
    for (std::uint64_t i = 0; i < records; ++i) {
        const SCaptureRecord r = RecordAt(i);
        // values[1] is narrowed to 32 bits to fit the compact form.
        compact.push_back({r.llTimeMs, r.values[0], static_cast<std::int32_t>(r.values[1]), r.eKind});
    }
    // The row sets polled in the first two thousands of records (i/1000 of 0 and 1), reused
    // instead of being rebuilt for each poll.
    const std::vector<SCaptureRow> voiceRows[2] = {Voices(500), Voices(1500)};
    const std::vector<SCaptureRow> loadedRows[2] = {Loaded(999), Loaded(1999)};
    const SBudget budget = BenchBudget();

    for (int run = 1; run <= 3; ++run) {
        std::printf("run %d:\n", run);
        std::uint64_t read = 0;
        {
            CMemoryStream memory(bytes);
            std::istream in(&memory);
            start = Clock::now();
            CCaptureReader reader;
            std::string error;
            if (!reader.Open(in, &error)) {
                std::fprintf(stderr, "guard_bench: %s\n", error.c_str());
                return 1;
            }
            SCaptureRecord record;
            while (reader.Next(&record)) ++read;
            Report("reader alone", read, Seconds(start));
        }
        std::uint64_t breaches = 0;
        {
            CMemoryStream memory(bytes);
            std::istream in(&memory);
            start = Clock::now();
            // The callback counts every breach report the check issues.
            CBudgetCheck check(budget, [&](const SBreach&) { ++breaches; });
            SCaptureCheckRead checked;
            std::string error;
            // Decodes and checks in one pass, and reports the number of records read in
            // checked.ullRecords.
            if (!CheckCapture(in, check, &checked, &error)) {
                std::fprintf(stderr, "guard_bench: %s\n", error.c_str());
                return 1;
            }
            Report("reader and check (capture check)", checked.ullRecords, Seconds(start));
        }
        {
            std::uint64_t alone = 0;
            start = Clock::now();
            CBudgetCheck check(budget, [&](const SBreach&) { ++alone; });
            SCaptureRecord record;
            std::uint64_t polls = 0;
            for (const SCompact& c : compact) {
                record.eKind = c.eKind;
                record.llTimeMs = c.llTimeMs;
                record.values[0] = c.llId;
                record.values[1] = c.lType;
                // Only tables need rows; every other record goes straight to the check.
                if (c.eKind != CAPTURE_TABLE) {
                    check.Add(record);
                    continue;
                }
                const bool voices = c.llId == CAPTURE_TABLE_VOICES;
                // Tables come in pairs (voices, then loaded) each thousand records, so polls/2
                // counts thousands and % 2 alternates between the two prebuilt row sets.
                const std::size_t which = polls++ / 2 % 2;
                check.AddTable(static_cast<std::uint8_t>(c.llId), c.llTimeMs, voices ? voiceRows[which] : loadedRows[which]);
            }
            // Ends the check at the last record's time.
            check.Finish(compact.back().llTimeMs);
            Report("check alone", compact.size(), Seconds(start));
            std::printf("  %llu breach reports (starts and ends) over the capture, %llu alone\n",
                        static_cast<unsigned long long>(breaches), static_cast<unsigned long long>(alone));
        }
    }
    return 0;
}
