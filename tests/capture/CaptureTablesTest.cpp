// Capture files of version 3: the polled tables, the user's mixer changes and the
// connection's markers through a file and back; a table's state after each poll;
// what a poll costs; every prefix; damage; versions 1 and 2 beside them; the size
// of a default game's capture.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <random>

#include "CaptureTestFiles.h"
#include "capture/CaptureTableCodec.h"

namespace {

using Steps = std::vector<SCaptureStep>;

// Builds a table step. The record carries only the kind, the time and the table in values[0],
// while the rows ride beside it in step.rows. Put hands such a step to AddTable, and SameRecord
// compares only its kind, time and table, leaving the rows to be checked through the tables.
SCaptureStep Poll(ECaptureTable table, std::int64_t timeMs, std::vector<SCaptureRow> rows) {
    SCaptureStep step;
    step.record.eKind = CAPTURE_TABLE;
    step.record.llTimeMs = timeMs;
    step.record.values[0] = table;
    step.rows = std::move(rows);
    return step;
}

// Builds any step that is not a table. Text goes into payload and the version into
// csEngineVersion. Put passes the record to Add, and SameRecord expects the record read back to
// equal it whole.
SCaptureStep Marker(ECaptureKind kind, std::int64_t timeMs, std::array<std::int64_t, 5> values, std::string text = {},
                    std::string version = {}) {
    SCaptureStep step;
    step.record.eKind = kind;
    step.record.llTimeMs = timeMs;
    step.record.values = values;
    step.record.payload = std::move(text);
    step.record.csEngineVersion = std::move(version);
    return step;
}

// Fills the row's words from index 0 in the order listed; words past the list keep what a default
// row holds.
SCaptureRow Row(std::int64_t key, std::initializer_list<std::uint32_t> fields, std::string text = {}) {
    SCaptureRow row;
    row.llKey = key;
    std::size_t i = 0;
    for (std::uint32_t f : fields) row.fields[i++] = f;
    row.text = std::move(text);
    return row;
}

// Keeps a float's exact bit pattern as a word. -0.f and 0.f therefore give different words, and a
// poll that only flips a sign counts as a change.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The fixture adds a checked read to CaptureFolder's file, which lives in a folder of the test's
// own.
struct CaptureTables : CaptureFolder {
    // Reads the file, checking each record against the step that wrote it and the
    // tables after it against the polls so far; the steps read, in order.
    std::vector<std::size_t> ReadChecked(const std::string& bytes, const Steps& steps, CCaptureReader& reader) {
        std::istringstream in(bytes);
        std::vector<std::size_t> read;
        std::string error;
        // A file that does not open gives an empty list, so a caller comparing counts sees it as
        // nothing read.
        if (!reader.Open(in, &error)) return read;
        // The model is fed every step, skipped ones included, and each poll replaces its table. It
        // therefore always holds the latest poll of each table up to the record just read.
        CTableModel model;
        std::size_t next = 0;
        SCaptureRecord record;
        while (reader.Next(&record)) {
            // A damaged stretch skips steps; what is read comes in the order written.
            while (next < steps.size() && !SameRecord(record, steps[next])) model.Poll(steps[next++]);
            // No step from here on matches the record, so the reader gave something that was never
            // written; the check fails and the loop stops.
            if (next == steps.size()) {
                ADD_FAILURE() << "a record read that was not written, after step " << (read.empty() ? 0 : read.back());
                break;
            }
            // The reader's tables after a record already include that record's poll, so the model
            // polls it before the comparison.
            model.Poll(steps[next]);
            EXPECT_TRUE(model.Holds(reader.Tables())) << "after step " << next;
            // The indices pushed only rise, since next moves forward and never back.
            read.push_back(next++);
        }
        return read;
    }
};

TEST_F(CaptureTables, EveryNewKindComesBackWithItsTime) {
    const std::int64_t t = CaptureTestHeader().llStartMs;
    // The steps cover connection markers for connecting, losing and reconnecting, one poll of each
    // of four tables and mixer changes of four kinds. The preset's time is earlier than the change
    // before it, so times need not rise. The object row holds a NaN's bits and negative zero,
    // which must come back as the same words.
    const Steps steps = {
        Marker(CAPTURE_CONNECTION, t + 5, {CAPTURE_CONNECTED, 12987}, "127.0.0.1", "22.2.1"),
        Poll(CAPTURE_TABLE_VOICES, t + 1000, {Row(7, {1, 0, 1, 64, 1, 7, 0x10002, 1, 0, 1, 0x10000, 0xFFFFFFFF, 0x20000, 0x30000, 4}, "Rain")}),
        Poll(CAPTURE_TABLE_OBJECTS, t + 1000,
             {Row(1, {1, 1, Bits(1.5f), Bits(-2.25f), Bits(1e30f), 0x7FC00001 /* a NaN's bits */, Bits(-0.f), 0, 1, Bits(-1), Bits(40),
                      Bits(65536), Bits(5)})}),
        Poll(CAPTURE_TABLE_MICROPHONES, t + 1000, {Row(1, {1, Bits(20), Bits(8), Bits(1.7f), 0, 0, 0, Bits(1), 0, 0, 0, 0, Bits(1)})}),
        Poll(CAPTURE_TABLE_LOADED, t + 1001, {Row(0x40000001, {0x40000001, 4, 1, 1, 0, 2048}), Row(-5, {5, 0, 0, 0, 1, 0})}),
        Marker(CAPTURE_MIXER_CHANGE, t + 1500, {CAPTURE_MIXER_VOLUME, 0x20001, -3 * 65536 - 32768}),
        Marker(CAPTURE_MIXER_CHANGE, t + 1600, {CAPTURE_MIXER_MUTE, 0x20001, 1}),
        Marker(CAPTURE_MIXER_CHANGE, t + 1600, {CAPTURE_MIXER_SOLO, 0x20002, 0}),
        Marker(CAPTURE_MIXER_CHANGE, t + 1400, {CAPTURE_MIXER_PRESET, 0, 0}, "Night \xC3\xA9t\xC3\xA9"),  // earlier: clocks step back
        Marker(CAPTURE_EVENT, t + 1700, {0x10001, 1, -2, 3, 1}),
        Marker(CAPTURE_CONNECTION, t + 2000, {CAPTURE_LOST, 12987}, "127.0.0.1", "22.2.1"),
        Marker(CAPTURE_CONNECTION, t + 4000, {CAPTURE_RECONNECTED, 12988}, "10.0.0.2", "22.3.0"),
        Poll(CAPTURE_TABLE_VOICES, t + 4000, {}),
    };
    CCaptureReader reader;
    // ReadChecked checks each record and the tables after it, so an equal count means no step was
    // skipped.
    const auto read = ReadChecked(Write(steps), steps, reader);
    EXPECT_EQ(read.size(), steps.size());
    EXPECT_EQ(reader.Version(), 3);
    EXPECT_EQ(reader.LostBytes(), 0u);
    EXPECT_FALSE(reader.Cut());
}

TEST_F(CaptureTables, WhatIsNoTableOfTheCaptureIsNotWritten) {
    const std::int64_t t = CaptureTestHeader().llStartMs;
    std::string error;
    auto writer = CCaptureWriter::Create(path, CaptureTestHeader(), &error);
    ASSERT_TRUE(writer);
    writer->AddTable(9, t, {Row(1, {1})});  // no table of this version
    writer->Add(Poll(CAPTURE_TABLE_VOICES, t, {Row(1, {1})}).record);  // a table comes through AddTable only
    writer->AddConnection(t, CAPTURE_LOST, std::string(5000, 'a'), 1, "v");  // a text is cut at 4096 bytes
    // Ending the writer before Bytes reads the file, as Write does after its flush.
    writer.reset();
    std::istringstream in(Bytes());
    CCaptureReader reader;
    ASSERT_TRUE(reader.Open(in, &error));
    SCaptureRecord record;
    // Only the connection record comes back: the unknown table and the table record passed through
    // Add left nothing in the file, not even bytes the reader had to skip.
    ASSERT_TRUE(reader.Next(&record));
    EXPECT_EQ(record.eKind, CAPTURE_CONNECTION);
    EXPECT_EQ(record.payload, std::string(QV_CAPTURE_MAX_TEXT, 'a'));
    EXPECT_FALSE(reader.Next(&record));
    EXPECT_EQ(reader.LostBytes(), 0u);
}

// One poll after another of the voices (keys, words and names) and the objects
// (floats' bits): what each poll's record says changed, and the table after it.
TEST_F(CaptureTables, ATablesStateAfterEachPollIsWhatWasPolled) {
    // removed and changed are the keys the poll's record lists, in ascending key order. The first
    // case gives rows 3, 1, 2 and expects 1, 2, 3.
    struct Case {
        const char* what;
        SCaptureStep poll;
        std::vector<std::int64_t> removed, changed;
    };
    const std::int64_t t = CaptureTestHeader().llStartMs;
    // The last word holds the name's length, so a name of another length also changes a word.
    const auto voice = [](std::int64_t id, std::uint32_t status, std::string name) {
        return Row(id, {1, 0, 0, 5, 1, static_cast<std::uint32_t>(id), 0x10002, status, 0, 1, 0x10000, 0xFFFFFFFF, 0x20000, 0x30000,
                        static_cast<std::uint32_t>(name.size())},
                   name);
    };
    // Puts x and y as float bits in words 2 and 3 and keeps the other words fixed.
    const auto object = [](std::int64_t id, float x, float y) {
        return Row(id, {static_cast<std::uint32_t>(id), 1, Bits(x), Bits(y), Bits(1), 0, 0, 0, 0, 0, 0, 0, 0});
    };
    // 300 bytes, past the 128 a row keeps. Polled again with the same name, the cut texts match,
    // so key 2 counts as unchanged in the extreme-keys case.
    const std::string longName(300, 'n');
    // Keys at both ends of int64 test that the tables keep order and the record lists them sorted.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min(), highest = std::numeric_limits<std::int64_t>::max();
    // In "a key twice", key 9's later row (status 2, "Ash") wins over the earlier (1, "Fire").
    // Against the last poll's 9 (2, "Fire") only the name and its length differ, so 9 changes, 2
    // stays and 3, missing now, is removed.
    const std::vector<Case> cases = {
        {"the first poll: every row new", Poll(CAPTURE_TABLE_VOICES, t + 1, {voice(3, 1, "Rain"), voice(1, 1, "Wind"), voice(2, 2, "")}),
         {}, {1, 2, 3}},
        {"the same again: nothing", Poll(CAPTURE_TABLE_VOICES, t + 2, {voice(1, 1, "Wind"), voice(2, 2, ""), voice(3, 1, "Rain")}), {}, {}},
        {"a word changed", Poll(CAPTURE_TABLE_VOICES, t + 3, {voice(1, 1, "Wind"), voice(2, 1, ""), voice(3, 1, "Rain")}), {}, {2}},
        {"a name changed, one emptied", Poll(CAPTURE_TABLE_VOICES, t + 4, {voice(1, 1, ""), voice(2, 1, "Sea"), voice(3, 1, "Rain")}), {}, {1, 2}},
        {"one gone, one come", Poll(CAPTURE_TABLE_VOICES, t + 5, {voice(2, 1, "Sea"), voice(3, 1, "Rain"), voice(9, 2, "Fire")}), {1}, {9}},
        {"a key twice: the later row", Poll(CAPTURE_TABLE_VOICES, t + 6, {voice(9, 1, "Fire"), voice(2, 1, "Sea"), voice(9, 2, "Ash")}), {3}, {9}},
        {"a name past 128 bytes is cut", Poll(CAPTURE_TABLE_VOICES, t + 7, {voice(2, 1, longName)}), {9}, {2}},
        {"the extreme keys", Poll(CAPTURE_TABLE_VOICES, t + 8, {voice(highest, 1, "z"), voice(lowest, 1, "a"), voice(2, 1, longName)}), {},
         {lowest, highest}},
        {"an empty poll", Poll(CAPTURE_TABLE_VOICES, t + 9, {}), {lowest, 2, highest}, {}},
        {"another table: its own first poll", Poll(CAPTURE_TABLE_OBJECTS, t + 9, {object(1, 10.f, 10.f), object(2, -0.f, 0.f)}), {}, {1, 2}},
        {"a small move, a sign's bit", Poll(CAPTURE_TABLE_OBJECTS, t + 1009, {object(1, 10.01f, 10.f), object(2, 0.f, -0.f)}), {}, {1, 2}},
        {"the other table unchanged", Poll(CAPTURE_TABLE_VOICES, t + 1010, {}), {}, {}},
    };
    Steps steps;
    for (const Case& c : cases) steps.push_back(c.poll);
    // All the polls go into one file, then come back one record each in the loop below.
    const std::string bytes = Write(steps);

    std::istringstream in(bytes);
    CCaptureReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(in, &error)) << error;
    CTableModel model;
    SCaptureRecord record;
    for (const Case& c : cases) {
        ASSERT_TRUE(reader.Next(&record)) << c.what;
        // The model takes the poll before Holds compares, as in ReadChecked.
        model.Poll(c.poll);
        EXPECT_TRUE(SameRecord(record, c.poll)) << c.what;
        EXPECT_EQ(record.table.removed, c.removed) << c.what;
        std::vector<std::int64_t> changed;
        for (const SCaptureRow& row : record.table.rows) changed.push_back(row.llKey);
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_TRUE(model.Holds(reader.Tables())) << c.what;
    }
    // Nothing follows the last poll's record.
    EXPECT_FALSE(reader.Next(&record));
    EXPECT_EQ(reader.LostBytes(), 0u);
}

TEST_F(CaptureTables, AnUnchangedRowCostsNothing) {
    const std::int64_t t = CaptureTestHeader().llStartMs;
    std::vector<SCaptureRow> rows;
    // A thousand rows with ascending keys; word 5 differs from row to row, so the rows are not
    // alike.
    for (std::uint32_t i = 0; i < 1000; ++i) rows.push_back(Row(0x10000000 + i, {0x10000000 + i, 1, 1, 1, 0, 64 + i}));
    std::string error;
    auto writer = CCaptureWriter::Create(path, CaptureTestHeader(), &error);
    ASSERT_TRUE(writer);
    // Flushing first lets BytesWritten count everything added so far.
    const auto written = [&] {
        writer->Flush();
        return writer->BytesWritten();
    };
    writer->AddTable(CAPTURE_TABLE_LOADED, t, rows);
    const std::uint64_t first = written();
    writer->AddTable(CAPTURE_TABLE_LOADED, t + 1000, rows);
    // The second poll repeats the first exactly, so only its own cost is left once the first is
    // taken away.
    const std::uint64_t same = written() - first;
    rows[500].fields[2] += 1;  // loaded once more
    writer->AddTable(CAPTURE_TABLE_LOADED, t + 2000, rows);
    // The third poll alone, with one word of row 500 changed.
    const std::uint64_t one = written() - first - same;
    // Printed so the sizes show in the test's output beside the bounds below.
    std::printf("a poll of 1000 rows: %llu bytes the first time, %llu unchanged, %llu with one word changed\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(same), static_cast<unsigned long long>(one));
    EXPECT_LE(same, 6u) << "kind, time, table and two counts";
    EXPECT_LE(one, 6u + 7u) << "and the row's key (5 bytes for this one), mask and one difference";
}

TEST_F(CaptureTables, AChangeTooLongForARecordTakesSeveralOfTheSameTime) {
    const std::int64_t t = CaptureTestHeader().llStartMs;
    std::vector<SCaptureRow> voices;
    // 3000 voices, each with a 100-byte name, make the first poll's change far larger than one
    // record takes.
    for (std::uint32_t i = 0; i < 3000; ++i)
        voices.push_back(Row(i, {1, 0, 0, i % 100, 1, i, 0x10000 + i, 1, 0, 1, 0x10000, 0xFFFFFFFF, 0x20000, 0x30000, 100},
                             std::string(100, static_cast<char>('a' + i % 26))));
    const Steps steps = {Poll(CAPTURE_TABLE_VOICES, t + 10, voices), Poll(CAPTURE_TABLE_VOICES, t + 20, {})};
    const std::string bytes = Write(steps);
    // The file must exceed three records' limit for the splitting to be exercised at all.
    ASSERT_GT(bytes.size(), 3 * QV_CAPTURE_TABLE_RECORD);
    std::istringstream in(bytes);
    CCaptureReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(in, &error));
    SCaptureRecord record;
    std::size_t records = 0, rows = 0;
    // Counts the records carrying the first poll's time. The loop stops at the first record of
    // another time, which leaves the second poll's record in record.
    while (reader.Next(&record) && record.llTimeMs == t + 10) {
        ++records;
        rows += record.table.rows.size();
    }
    EXPECT_GT(records, 3u);
    // The pieces' rows add up to the 3000 voices polled.
    EXPECT_EQ(rows, 3000u);
    CTableModel model;
    // A poll replaces its table, so the empty poll alone gives the expected state: no voices.
    model.Poll(steps[1]);
    EXPECT_TRUE(model.Holds(reader.Tables())) << "every voice gone in the last poll";
    // The record left from the loop is the empty poll's, which removes every one of the 3000 keys.
    EXPECT_EQ(record.table.removed.size() + 1, 3000u + 1);
    EXPECT_EQ(reader.LostBytes(), 0u);
}

TEST_F(CaptureTables, APollPastTheMostRowsKeepsTheLowestKeys) {
    std::vector<SCaptureRow> loaded;
    // QV_CAPTURE_MAX_ROWS + 10 rows with keys falling to 0. Keeping the lowest keys therefore
    // differs from keeping the first rows given.
    for (std::int64_t key = QV_CAPTURE_MAX_ROWS + 9; key >= 0; --key) loaded.push_back(Row(key, {1, 2, 3, 4, 5, 6}));
    const std::string bytes = Write({Poll(CAPTURE_TABLE_LOADED, CaptureTestHeader().llStartMs, loaded)});
    std::istringstream in(bytes);
    CCaptureReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(in, &error));
    SCaptureRecord record;
    while (reader.Next(&record)) {
    }
    const std::vector<SCaptureRow>& rows = reader.Tables().Rows(CAPTURE_TABLE_LOADED);
    ASSERT_EQ(rows.size(), QV_CAPTURE_MAX_ROWS);
    // Keys 0 to QV_CAPTURE_MAX_ROWS - 1 stay, sorted, and the ten highest are dropped.
    EXPECT_EQ(rows.back().llKey, static_cast<std::int64_t>(QV_CAPTURE_MAX_ROWS) - 1);
    EXPECT_EQ(reader.LostBytes(), 0u);
}

// A short session with every kind: markers, mixer changes, polls, notifications.
Steps ShortSession() {
    // After the game session come a preset and a volume change at the same time, then the
    // connection lost.
    const std::int64_t t = CaptureTestHeader().llStartMs;
    Steps steps = {Marker(CAPTURE_CONNECTION, t, {CAPTURE_CONNECTED, 12987}, "127.0.0.1", "22.2.1")};
    for (SCaptureStep& step : CaptureGameSession(t, 4)) steps.push_back(std::move(step));
    steps.push_back(Marker(CAPTURE_MIXER_CHANGE, t + 4100, {CAPTURE_MIXER_PRESET, 0, 0}, "Loud"));
    steps.push_back(Marker(CAPTURE_MIXER_CHANGE, t + 4100, {CAPTURE_MIXER_VOLUME, 0x20001, -6 * 65536}));
    steps.push_back(Marker(CAPTURE_CONNECTION, t + 4200, {CAPTURE_LOST, 12987}, "127.0.0.1", "22.2.1"));
    return steps;
}

TEST_F(CaptureTables, EveryPrefixOpensUpToItsLastWholeRecordWithItsTables) {
    const Steps steps = ShortSession();
    const std::string bytes = Write(steps);
    // Cuts start at the header's end; a shorter file is not meant to open.
    const std::size_t headerSize = EncodeCaptureHeader(CaptureTestHeader()).size();
    std::size_t before = 0;
    for (std::size_t cut = headerSize; cut <= bytes.size(); ++cut) {
        CCaptureReader reader;
        const auto read = ReadChecked(bytes.substr(0, cut), steps, reader);
        // Nothing skipped: the steps read are the first ones.
        ASSERT_TRUE(read.empty() || read.back() + 1 == read.size()) << cut;
        ASSERT_GE(read.size(), before) << "a longer prefix never loses records";
        // A file cut short is not counted as damage.
        EXPECT_EQ(reader.DamagedStretches(), 0u) << cut;
        before = read.size();
    }
    // The whole file gives back every step.
    EXPECT_EQ(before, steps.size());
}

// Bytes of a capture with every kind changed at random, a few at a time: the
// reader ends, and its tables stay in key order, each key once (the fuzz target
// tries far more; this runs with the sanitizers in every test run).
TEST_F(CaptureTables, RandomDamageLeavesTheTablesInOrder) {
    const std::string whole = Write(ShortSession());
    // A fixed seed makes every run damage the same bytes.
    std::mt19937 random(7);
    const std::size_t headerSize = EncodeCaptureHeader(CaptureTestHeader()).size();
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = whole;
        // One to four bytes per round, by round % 4, and only past the header so that Open still
        // succeeds.
        for (int n = 1 + round % 4; n > 0; --n)
            bytes[headerSize + random() % (bytes.size() - headerSize)] = static_cast<char>(random() % 256);
        std::istringstream in(bytes);
        CCaptureReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(in, &error));
        SCaptureRecord record;
        std::uint64_t records = 0;
        while (reader.Next(&record)) {
            // More records than bytes would mean the reader yields records without taking bytes,
            // so the loop might never end.
            ASSERT_LT(++records, bytes.size()) << round;
            // After each record, each table's keys must rise strictly: adjacent_find with >= finds
            // the first pair out of order or repeated.
            for (const SCaptureTableShape& shape : kCaptureTableShapes) {
                const std::vector<SCaptureRow>& rows = reader.Tables().Rows(shape.eTable);
                ASSERT_TRUE(std::adjacent_find(rows.begin(), rows.end(), [](const SCaptureRow& a, const SCaptureRow& b) {
                                return a.llKey >= b.llKey;
                            }) == rows.end())
                    << round;
            }
        }
    }
}

// Garbage over a stretch of a long session: the tables are whole again from the
// next sync point on, and every record after it comes back.
TEST_F(CaptureTables, DamageCostsTheTablesOnlyUpToTheNextSyncPoint) {
    const Steps steps = CaptureGameSession(CaptureTestHeader().llStartMs, 330);
    const std::string whole = Write(steps);
    std::vector<std::size_t> syncs;  // where the sync points start
    // The marker is built with length 5 because a literal starting with a NUL would read as empty.
    for (std::size_t at = whole.find(std::string("\0SYNC", 5)); at != std::string::npos; at = whole.find(std::string("\0SYNC", 5), at + 1))
        syncs.push_back(at);
    ASSERT_GE(syncs.size(), 4u) << "past three sync points";
    struct Case {
        const char* what;
        std::size_t from, length;
    };
    // The first case covers 600 bytes ending 3400 before the second sync point. The second covers
    // 10 bytes before it and 20 inside it. The third starts 30 bytes into the third sync point's
    // snapshots.
    const std::vector<Case> cases = {
        {"among the records", syncs[1] - 4000, 600},
        {"over a sync point", syncs[1] - 10, 30},
        {"inside the snapshots after a sync point", syncs[2] + 30, 40},
    };
    for (const Case& c : cases) {
        std::string bytes = whole;
        for (std::size_t i = c.from; i < c.from + c.length; ++i) bytes[i] = static_cast<char>(0xFF);
        CCaptureReader reader;
        const auto read = ReadChecked(bytes, steps, reader);
        EXPECT_GT(reader.DamagedStretches(), 0u) << c.what;
        // Every step from the first sync point past the damage on came back (ReadChecked
        // checked their tables). The game's polls take a record each: the sync point's
        // record index is the step's.
        std::uint64_t resume = 0;
        // The first sync point starting at or after the damage's end is where reading resumes.
        for (std::size_t s : syncs)
            if (s >= c.from + c.length) {
                // Decodes the sync point's record index from the varint at that offset, reading at
                // most 10 bytes.
                const auto* at = reinterpret_cast<const unsigned char*>(whole.data() + s + 13);
                GetVarint(at, at + 10, &resume);
                break;
            }
        // Index 0 would leave the check below proving nothing.
        ASSERT_GT(resume, 0u) << c.what;
        std::size_t after = 0;
        // Counts the steps read from the resume index on; each of them must have come back.
        for (std::size_t step : read) after += step >= resume;
        EXPECT_EQ(after, steps.size() - resume) << c.what;
        // At the end the objects table holds the session's five objects, whole again after the
        // damage.
        EXPECT_TRUE(reader.Tables().Rows(CAPTURE_TABLE_OBJECTS).size() == 5u) << c.what;
    }
}

// Versions 1 and 2 read exactly as before; the kinds of version 3 in them are damage.
TEST_F(CaptureTables, Versions1And2ReadAsBeforeAndKnowNoNewKinds) {
    Steps steps;
    // Only non-table steps are kept, so the same bytes can be relabelled as versions 1 and 2.
    for (SCaptureStep& step : CaptureGameSession(CaptureTestHeader().llStartMs, 200))
        if (step.record.eKind != CAPTURE_TABLE) steps.push_back(std::move(step));
    const std::string v3 = Write(steps);
    const std::string header = EncodeCaptureHeader(CaptureTestHeader());
    // The file must start with the encoded header, since version 1 is made by cutting the header's
    // tail.
    ASSERT_EQ(v3.compare(0, header.size(), header), 0);
    // The writer's text and the byte before it, which a version 1 header leaves out.
    const std::size_t writerText = 1 + CaptureTestHeader().csWriterVersion.size();
    // A mixer change put in after the first sync point (14 bytes: kind, marker, a time of 8 bytes, index 0).
    const SCaptureStep mute = Marker(CAPTURE_MIXER_CHANGE, CaptureTestHeader().llStartMs, {CAPTURE_MIXER_MUTE, 1, 1});
    std::string change;
    EncodeCaptureRecord(change, mute.record, CaptureTestHeader().llStartMs);
    Steps withChange = {mute};
    withChange.insert(withChange.end(), steps.begin(), steps.end());
    for (const std::uint16_t version : {1, 2, 3}) {
        std::string file = version == 1 ? v3.substr(0, header.size() - writerText) + v3.substr(header.size()) : v3;
        // Overwrites the file's version byte at offset 8 for each version tried.
        file[8] = static_cast<char>(version);
        const std::size_t firstRecord = (version == 1 ? header.size() - writerText : header.size()) + 14;
        CCaptureReader reader;
        // Unchanged, every version gives back all the steps with no bytes lost.
        EXPECT_EQ(ReadChecked(file, steps, reader).size(), steps.size()) << version;
        EXPECT_EQ(reader.LostBytes(), 0u) << version;
        // A version 1 header has no writer text, so it reads as empty.
        EXPECT_EQ(reader.Header().csWriterVersion, version == 1 ? "" : "0.9");

        // The inserted change shifts all later bytes. Version 3 reads it as the first step.
        // Versions 1 and 2 count one damaged stretch and lose steps up to a later sync point, yet
        // read some after it.
        file.insert(firstRecord, change);
        CCaptureReader changed;
        const auto read = ReadChecked(file, withChange, changed);
        if (version < 3) {
            EXPECT_EQ(changed.DamagedStretches(), 1u) << version;
            EXPECT_LT(read.size(), steps.size()) << version;
            EXPECT_GT(read.size(), 0u) << "from the next sync point on";
        } else {
            EXPECT_EQ(changed.DamagedStretches(), 0u);
            EXPECT_EQ(read.size(), withChange.size());
        }
    }
}

// norvsim's default game, polled every second: what a record takes on average,
// all records counted, the polls' too, and what each kind takes (a record's bytes
// counted with the sync point and snapshots before it).
TEST_F(CaptureTables, ADefaultGamesCaptureStaysSmall) {
    const Steps steps = CaptureGameSession(CaptureTestHeader().llStartMs, 600);
    const std::string bytes = Write(steps);
    // Includes the header, the sync points and the snapshots in the bytes shared out among the
    // steps.
    const double perRecord = static_cast<double>(bytes.size()) / static_cast<double>(steps.size());
    std::printf("default game, 600 s polled every second: %zu records, %zu bytes, %.2f bytes a record\n", steps.size(), bytes.size(),
                perRecord);
    std::istringstream in(bytes);
    CCaptureReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(in, &error));
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> kinds;  // records, bytes
    SCaptureRecord record;
    // at is the position before each Next, so the difference after it is what that record took,
    // along with any sync point and snapshots before it.
    for (std::uint64_t at = reader.Position(); reader.Next(&record); at = reader.Position()) {
        // Looked up for every record, but only used when the record is a table.
        const SCaptureTableShape* table = CaptureTableShape(static_cast<std::uint64_t>(record.values[0]));
        // Tables are counted under their names, other kinds as "kind" and their number.
        auto& [records, size] = kinds[record.eKind == CAPTURE_TABLE ? table->pszName : "kind " + std::to_string(record.eKind)];
        ++records;
        size += reader.Position() - at;
    }
    for (const auto& [kind, count] : kinds)
        std::printf("  %-12s %6llu records, %6.2f bytes each\n", kind.c_str(), static_cast<unsigned long long>(count.first),
                    static_cast<double>(count.second) / static_cast<double>(count.first));
    // One record for each step: here each poll fits in a single record.
    EXPECT_EQ(reader.Records(), steps.size());
    // About 17 here: the five objects walking and the microphone circling change two
    // and six floats a second, three to four bytes each (see docs/capture-file.md).
    EXPECT_LE(perRecord, 18.0);
}

}  // namespace
