// The polled records as capture rows: each word lands where the capture file's
// documentation puts it, and records come back bit-exact (NaN payloads, negative
// numbers, names with zero bytes) after a trip through a capture file.

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "shell/PolledRows.h"

namespace {

namespace fs = std::filesystem;

// Every 32-bit pattern, reproducibly.
struct Random {
    // A fixed seed gives every run the same sequence, so a failing record can be reproduced.
    std::mt19937 engine{20261213};
    // mt19937 yields values below 2^32, so the cast keeps every bit, and any 32-bit pattern can
    // appear.
    std::uint32_t operator()() { return static_cast<std::uint32_t>(engine()); }
};

// Builds a float from an exact bit pattern, so payload NaNs and negative zero are placed without
// arithmetic altering them.
float Bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Every word of a voice record is filled from the generator except the id, which the caller fixes
// so keys are known. Two roll-off words get the fixed extremes -1 and INT32_MIN, so negative
// values always appear.
CNorvVoiceRecord Voice(Random& random, std::int32_t id) {
    CNorvVoiceRecord v;
    v.m_ulType = random(), v.m_ulWord1 = random(), v.m_ulStreaming = random();
    v.m_lPriority = static_cast<std::int32_t>(random()), v.m_lInstance = static_cast<std::int32_t>(random());
    v.m_lVoiceId = id;
    v.m_lResourceId = static_cast<std::int32_t>(random()), v.m_ulStatus = random(), v.m_ulWord8 = random();
    v.m_ulRollOffPresent = random(), v.m_lRollOff1 = -1, v.m_lRollOff4 = static_cast<std::int32_t>(random());
    v.m_lRollOff2 = INT32_MIN, v.m_lRollOff3 = static_cast<std::int32_t>(random());
    // The name length runs from 0 to NORV_VOICE_NAME_MAX inclusive, and the name bytes are random.
    // A name can therefore hold zero bytes that a C-string copy would cut short.
    v.m_ulNameLength = random() % (NORV_VOICE_NAME_MAX + 1);
    for (std::uint32_t i = 0; i < v.m_ulNameLength; ++i) v.m_szName[i] = static_cast<char>(random());  // zero bytes too
    return v;
}

CNorvObjectRecord Object(Random& random, std::uint32_t id) {
    CNorvObjectRecord o;
    // A negative object type checks that a signed word is carried as its bit pattern.
    o.m_ulObjectId = id, o.m_lObjectType = -7;
    o.m_position = {Bits(random()), Bits(0x7FC01234), -0.0f};  // a NaN with a payload, a negative zero
    o.m_rValue1 = Bits(random()), o.m_rValue2 = Bits(0xFF800000), o.m_rValue3 = Bits(random());
    o.m_ulRollOffPresent = random(), o.m_rRollOffA = -1, o.m_rRollOffB = Bits(random());
    o.m_rRollOffC = 65536, o.m_rRollOffD = Bits(random());
    return o;
}

// The id plus the four vectors, each float taken from a random bit pattern, so NaNs and infinities
// may appear anywhere.
CNorvMicro Micro(Random& random, std::uint32_t id) {
    CNorvMicro m;
    m.m_ulMicroId = id;
    for (CVec3* v : {&m.m_record.m_position, &m.m_record.m_second, &m.m_record.m_front, &m.m_record.m_top})
        *v = {Bits(random()), Bits(random()), Bits(random())};
    return m;
}

// Fields are given in aggregate order; the fifth is kept within 0 to 2 by the % 3.
CNorvLoadedObjectRecord Loaded(Random& random, std::uint32_t id, std::uint32_t type) {
    return {id, type, random(), random(), random() % 3, random()};
}

// A record's bytes, padding left out: floats compared by their bits (a NaN equals itself).
template <class Record>
std::vector<std::string> Bits(const std::vector<Record>& records) {
    // Only bytes that carry data are compared. For a voice record the size ends with the name
    // buffer, so any padding after it is left out. Other record types are compared whole, which
    // relies on them having no padding.
    std::size_t size = sizeof(Record);
    if constexpr (std::is_same_v<Record, CNorvVoiceRecord>) size = offsetof(CNorvVoiceRecord, m_szName) + NORV_VOICE_NAME_MAX + 1;
    std::vector<std::string> bytes;
    // Comparing byte strings compares floats by their bits, so a NaN equals itself and -0.0
    // differs from 0.0, unlike operator==.
    for (const Record& r : records) bytes.emplace_back(reinterpret_cast<const char*>(&r), size);
    return bytes;
}

// Sorts a copy by the key RowOf gives each record, matching the key order the capture reader
// returns rows in; the caller's vector is unchanged.
template <class Record>
std::vector<Record> Sorted(std::vector<Record> records) {
    std::sort(records.begin(), records.end(),
              [](const Record& a, const Record& b) { return RowOf(a).llKey < RowOf(b).llKey; });
    return records;
}

}  // namespace

TEST(PolledRows, EachWordSitsWhereTheCaptureFileSaysAndEachRecordHasItsKey) {
    CNorvVoiceRecord voice;
    // Each word gets a distinct value from 100 upward, in the order the lists name them, so a word
    // in the wrong slot shows up by its own number.
    std::uint32_t n = 100;
    for (std::uint32_t* w : {&voice.m_ulType, &voice.m_ulWord1, &voice.m_ulStreaming}) *w = n++;
    for (std::int32_t* w : {&voice.m_lPriority, &voice.m_lInstance, &voice.m_lVoiceId, &voice.m_lResourceId})
        *w = static_cast<std::int32_t>(n++);
    for (std::uint32_t* w : {&voice.m_ulStatus, &voice.m_ulWord8, &voice.m_ulRollOffPresent}) *w = n++;
    for (std::int32_t* w : {&voice.m_lRollOff1, &voice.m_lRollOff4, &voice.m_lRollOff2, &voice.m_lRollOff3})
        *w = static_cast<std::int32_t>(n++);
    voice.m_lVoiceId = -2;  // shown as 0XFFFFFFFE: the key is the id taken as unsigned
    voice.m_ulNameLength = 3;
    std::memcpy(voice.m_szName, "a\0b", 3);
    // The voice id is the key, taken as an unsigned 32-bit value and not sign-extended: -2 gives
    // 0xFFFFFFFE, not a negative 64-bit key.
    const SCaptureRow v = RowOf(voice);
    EXPECT_EQ(v.llKey, 0xFFFFFFFEll);
    // Fields 0 to 13 follow the order the words were set in, so m_lRollOff4 (111) sits in field
    // 11, ahead of m_lRollOff2 (112) in field 12. Field 5 is the overwritten id and field 14 the
    // name length.
    for (int i = 0; i < 15; ++i)
        if (i != 5 && i != 14) {
            EXPECT_EQ(v.fields[i], 100u + i) << "voice word " << i;
        }
    EXPECT_EQ(v.fields[5], 0xFFFFFFFEu);
    EXPECT_EQ(v.fields[14], 3u);
    // The text keeps the embedded zero byte because its length comes from m_ulNameLength, 3, not
    // from a terminator.
    EXPECT_EQ(v.text, std::string("a\0b", 3));

    CNorvObjectRecord object;
    object.m_ulObjectId = 9, object.m_lObjectType = -1, object.m_position = {1, 2, 3};
    object.m_rValue1 = 4, object.m_rValue2 = 5, object.m_rValue3 = 6, object.m_ulRollOffPresent = 1;
    object.m_rRollOffA = 7, object.m_rRollOffB = 8, object.m_rRollOffC = 9, object.m_rRollOffD = 10;
    const SCaptureRow o = RowOf(object);
    EXPECT_EQ(o.llKey, 9);
    EXPECT_EQ(o.fields[0], 9u);
    // An object type of -1 is stored as its 32-bit pattern.
    EXPECT_EQ(o.fields[1], 0xFFFFFFFFu);
    const float objectFloats[] = {1, 2, 3, 4, 5, 6};
    // Floats are stored as their bit patterns: position x, y, z in fields 2 to 4, then the three
    // values in fields 5 to 7.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.fields[2 + i], std::bit_cast<std::uint32_t>(objectFloats[i])) << i;
    EXPECT_EQ(o.fields[8], 1u);
    // Roll-offs A to D land in fields 9 to 12 (7.0 to 10.0). Field 13, past the object's data,
    // stays zero.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o.fields[9 + i], std::bit_cast<std::uint32_t>(7.0f + i)) << i;
    EXPECT_EQ(o.fields[13], 0u);

    CNorvMicro micro;
    micro.m_ulMicroId = 4;
    micro.m_record = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};  // position, second, front, top
    const SCaptureRow m = RowOf(micro);
    EXPECT_EQ(m.llKey, 4);
    EXPECT_EQ(m.fields[0], 4u);
    // The micro id comes first, then position, second, front and top, twelve floats in fields 1 to
    // 12.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.fields[1 + i], std::bit_cast<std::uint32_t>(1.0f + i)) << i;

    // Loaded rows copy their six words in order, and the key is the first word, the id.
    const SCaptureRow l = RowOf(CNorvLoadedObjectRecord{0x10000005, 0xF0000000, 3, 2, 1, 4096});
    EXPECT_EQ(l.llKey, 0x10000005);
    const std::uint32_t loadedWords[] = {0x10000005, 0xF0000000, 3, 2, 1, 4096};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(l.fields[i], loadedWords[i]) << i;
}

TEST(PolledRows, RecordsComeBackBitExactThroughACaptureFile) {
    Random random;
    std::vector<CNorvVoiceRecord> voices;
    // Because keys are ids taken as unsigned, the sorted order is 1, 7, 1000000, INT32_MIN
    // (0x80000000), then -1 (0xFFFFFFFF).
    for (std::int32_t id : {1, -1, 7, INT32_MIN, 1000000}) voices.push_back(Voice(random, id));
    // Voice 0 gets an empty, all-zero name and voice 1 a name of full length with no zero byte,
    // the two ends of the length range.
    voices[0].m_ulNameLength = 0;
    std::memset(voices[0].m_szName, 0, sizeof voices[0].m_szName);
    voices[1].m_ulNameLength = NORV_VOICE_NAME_MAX;
    std::memset(voices[1].m_szName, 'x', NORV_VOICE_NAME_MAX);
    std::vector<CNorvObjectRecord> objects;
    for (std::uint32_t id : {3u, 0u, 0xFFFFFFFFu}) objects.push_back(Object(random, id));
    std::vector<CNorvMicro> micros{Micro(random, 1), Micro(random, 0x80000000)};
    std::vector<CNorvLoadedObjectRecord> loaded;
    for (auto [id, type] : {std::pair{0x10000005u, 0x10000000u}, {0xF0000005u, 0xF0000000u}, {0u, 0u}, {9u, 0x20000000u}})
        loaded.push_back(Loaded(random, id, type));

    // In memory.
    EXPECT_EQ(Bits(RecordsOf<CNorvVoiceRecord>(RowsOf(voices))), Bits(voices));
    // RowsOf followed by RecordsOf must give back the same records in the same order, byte for
    // byte, before any file is involved.
    EXPECT_EQ(Bits(RecordsOf<CNorvObjectRecord>(RowsOf(objects))), Bits(objects));
    EXPECT_EQ(Bits(RecordsOf<CNorvMicro>(RowsOf(micros))), Bits(micros));
    EXPECT_EQ(Bits(RecordsOf<CNorvLoadedObjectRecord>(RowsOf(loaded))), Bits(loaded));

    // Through a file, polled twice with changes between, and read back in key order.
    const fs::path path = fs::path(::testing::TempDir()) / ("polled-rows-" + std::to_string(::getpid()) + ".qvc");
    // The writer lives in its own block, so it is destroyed before the file is opened for reading.
    std::string error;
    {
        auto writer = CCaptureWriter::Create(path.string(), {}, &error);
        ASSERT_TRUE(writer) << error;
        // Each record type is added at 10 and again at 20 after the changes below. The reader's
        // tables are expected to hold the later poll.
        writer->AddTable(kPolledTable<CNorvVoiceRecord>, 10, RowsOf(voices));
        writer->AddTable(kPolledTable<CNorvObjectRecord>, 10, RowsOf(objects));
        writer->AddTable(kPolledTable<CNorvMicro>, 10, RowsOf(micros));
        writer->AddTable(kPolledTable<CNorvLoadedObjectRecord>, 10, RowsOf(loaded));
        // Between the two polls, voice 2 gets a shorter name, object 1 a different NaN pattern,
        // the last microphone is dropped and loaded record 1 changes a field. Each of these must
        // show in what is read back.
        voices[2].m_lRollOff4 = -1, voices[2].m_ulNameLength = 1;
        // Bits compares the whole name buffer, while a row keeps only m_ulNameLength bytes of
        // name. The bytes past the new length are therefore zeroed, to match what comes back.
        std::memset(voices[2].m_szName + 1, 0, NORV_VOICE_NAME_MAX);
        objects[1].m_position.x = Bits(0x7FA00001);
        micros.pop_back();
        loaded[1].m_ulUnloadedFlag = 2;
        writer->AddTable(kPolledTable<CNorvVoiceRecord>, 20, RowsOf(voices));
        writer->AddTable(kPolledTable<CNorvObjectRecord>, 20, RowsOf(objects));
        writer->AddTable(kPolledTable<CNorvMicro>, 20, RowsOf(micros));
        writer->AddTable(kPolledTable<CNorvLoadedObjectRecord>, 20, RowsOf(loaded));
    }
    std::ifstream in(path, std::ios::binary);
    CCaptureReader reader;
    ASSERT_TRUE(reader.Open(in, &error)) << error;
    SCaptureRecord record;
    int tables = 0;
    while (reader.Next(&record)) tables += record.eKind == CAPTURE_TABLE;
    EXPECT_EQ(tables, 8);
    const CCaptureTables& t = reader.Tables();
    // Rows are returned in key order, so the expected records are sorted by the same key.
    EXPECT_EQ(Bits(RecordsOf<CNorvVoiceRecord>(t.Rows(CAPTURE_TABLE_VOICES))), Bits(Sorted(voices)));
    EXPECT_EQ(Bits(RecordsOf<CNorvObjectRecord>(t.Rows(CAPTURE_TABLE_OBJECTS))), Bits(Sorted(objects)));
    EXPECT_EQ(Bits(RecordsOf<CNorvMicro>(t.Rows(CAPTURE_TABLE_MICROPHONES))), Bits(Sorted(micros)));
    EXPECT_EQ(Bits(RecordsOf<CNorvLoadedObjectRecord>(t.Rows(CAPTURE_TABLE_LOADED))), Bits(Sorted(loaded)));
    // The stream is closed before the file is removed.
    in.close();
    fs::remove(path);
}

TEST(PolledRows, TheLoadedSetGivesBackTheRecordsItWasMadeOf) {
    CLoadedSet set;
    // As the commander makes its lines: reference count before load count, the load
    // state the negation of the unloaded flag.
    set[7] = TInfoPtr<CAtomicLoadingInfoContainer>(new CAtomicLoadingInfoContainer(7, 0x10000000, 2, 3, 1, 512));
    set[8] = TInfoPtr<CAtomicLoadingInfoContainer>(new CAtomicLoadingInfoContainer(8, 0x20000000, 0, 1, 0, 64));
    const std::vector<CNorvLoadedObjectRecord> want{{7, 0x10000000, 3, 2, 0, 512}, {8, 0x20000000, 1, 0, 1, 64}};
    // Records come out in key order, 7 then 8. Container 7's third to fifth arguments (2, 3, 1)
    // become record fields 3, 2, 0.
    EXPECT_EQ(LoadedRecordsOf(set), want);
}
