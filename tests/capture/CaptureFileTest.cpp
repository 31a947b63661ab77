// Capture files: every record kind through a file and back, every prefix of a
// small capture, a damaged middle, refused headers, absurd lengths, a full disk.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

namespace {

namespace fs = std::filesystem;

// Every file in these tests is written with this one header, so a header read back can be compared
// with it for equality and its start time seeds the records' clock.
SCaptureHeader Header() { return {1'765'000'000'000, "22.2.1", "127.0.0.1", 12987, "0.9"}; }

// Builds n records whose kind cycles through 1 to 5 and whose time grows by i % 7 ms, so every
// seventh record repeats the time before it; for i = 6 the kind is 2 and the time moves 6 ms on.
std::vector<SCaptureRecord> Sample(std::size_t n) {
    std::vector<SCaptureRecord> records;
    std::int64_t time = Header().llStartMs;
    for (std::size_t i = 0; i < n; ++i) {
        SCaptureRecord r;
        r.eKind = static_cast<ECaptureKind>(1 + i % 5);
        time += static_cast<std::int64_t>(i % 7);
        r.llTimeMs = time;
        // Each record carries the largest unsigned 32-bit value, the smallest signed one and small
        // negatives, so that both signs and wide values pass through the encoding.
        r.values = {static_cast<std::int64_t>(0x10000 + i), static_cast<std::int64_t>(i % 12), -static_cast<std::int64_t>(i % 5),
                    static_cast<std::int64_t>(UINT32_MAX), INT32_MIN};
        // Values past the kind's own count are zeroed, since a record read back is compared with
        // this one in all five values.
        for (int v = CaptureValueCount(r.eKind); v < 5; ++v) r.values[static_cast<std::size_t>(v)] = 0;
        // A scene notice's bytes, of every value, some none at all.
        if (CaptureHasPayload(r.eKind))
            for (std::size_t b = 0; b < i % 13; ++b) r.payload.push_back(static_cast<char>((i * 31 + b * 7) & 0xFF));
        records.push_back(r);
    }
    return records;
}

// Each process gets its own folder under the test temp directory, so runs in parallel do not share
// c.qvc; TearDown removes the folder and all in it.
struct CaptureFile : ::testing::Test {
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("capture-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "c.qvc").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the records to the fixture's path and returns the file's bytes, so that tests can cut
    // or damage them before reading.
    std::string Write(const std::vector<SCaptureRecord>& records) {
        std::string error;
        auto writer = CCaptureWriter::Create(path, Header(), &error);
        EXPECT_TRUE(writer) << error;
        for (const SCaptureRecord& r : records) writer->Add(r);
        writer->Flush();
        EXPECT_FALSE(writer->Failed());
        // The writer goes before the file is read, so the read sees the file as the writer leaves
        // it.
        writer.reset();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The reader comes from the caller so its counters can be checked after the read; if Open
    // fails, the result is empty and only `error` says why.
    static std::vector<SCaptureRecord> ReadAll(const std::string& bytes, CCaptureReader& reader, std::string* error = nullptr) {
        std::istringstream in(bytes);
        std::vector<SCaptureRecord> records;
        if (!reader.Open(in, error)) return records;
        SCaptureRecord r;
        while (reader.Next(&r)) records.push_back(r);
        return records;
    }
    fs::path dir;
    std::string path;
};

TEST_F(CaptureFile, EveryKindComesBackWithItsTime) {
    const auto records = Sample(3000);  // past two sync points
    const std::string bytes = Write(records);
    CCaptureReader reader;
    EXPECT_EQ(ReadAll(bytes, reader), records);
    EXPECT_EQ(reader.Header(), Header());
    EXPECT_EQ(reader.LostBytes(), 0u);
    EXPECT_FALSE(reader.Cut());
    // Over 3000 records the file must average under 32 bytes a record, header and sync points
    // included.
    EXPECT_LT(static_cast<double>(bytes.size()) / 3000.0, 32.0) << "bytes per record";
}

TEST_F(CaptureFile, AVersion1FileStillOpensWithoutAWriter) {
    // Version 1's header is version 2's without the writer's version at its end.
    const auto records = Sample(1500);
    const std::string bytes = Write(records);
    const std::string header = EncodeCaptureHeader(Header());
    ASSERT_EQ(bytes.compare(0, header.size(), header), 0);
    // The writer's version takes one byte more than its text: 4 bytes for "0.9".
    const std::size_t writerText = 1 + Header().csWriterVersion.size();
    // Those bytes are cut from the header's end; the records after the header stay as they were.
    std::string v1 = bytes.substr(0, header.size() - writerText) + bytes.substr(header.size());
    // Byte 8, right after the eight magic bytes, is where these tests set the version.
    v1[8] = 1;
    CCaptureReader reader;
    std::string error;
    EXPECT_EQ(ReadAll(v1, reader, &error), records) << error;
    SCaptureHeader expected = Header();
    expected.csWriterVersion.clear();
    EXPECT_EQ(reader.Header(), expected);
    EXPECT_EQ(reader.LostBytes(), 0u);
}

// Every length from 0 to the whole file is read: below the header's size Open must give a reason;
// from there on, what is read must be a leading part of the written records and never shrink as
// the prefix grows.
TEST_F(CaptureFile, EveryPrefixOpensUpToItsLastWholeRecord) {
    const auto records = Sample(40);
    const std::string bytes = Write(records);
    const std::size_t headerSize = EncodeCaptureHeader(Header()).size();
    std::size_t before = 0;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        CCaptureReader reader;
        std::string error;
        const auto read = ReadAll(bytes.substr(0, cut), reader, &error);
        if (cut < headerSize) {
            EXPECT_FALSE(error.empty()) << cut;
            continue;
        }
        ASSERT_LE(read.size(), records.size());
        EXPECT_TRUE(std::equal(read.begin(), read.end(), records.begin())) << cut;
        EXPECT_GE(read.size(), before) << "a longer prefix never loses records";
        before = read.size();
    }
    // The whole file must give all 40 records.
    EXPECT_EQ(before, records.size());
}

TEST_F(CaptureFile, ADamagedMiddleLosesOnlyUpToTheNextSyncPoint) {
    const auto records = Sample(3000);
    std::string bytes = Write(records);
    // Garbage over part of the first thousand records.
    for (std::size_t i = 2000; i < 2400; ++i) bytes[i] = static_cast<char>(0xFF);
    CCaptureReader reader;
    const auto read = ReadAll(bytes, reader);
    EXPECT_GT(reader.DamagedStretches(), 0u);
    EXPECT_GT(reader.LostBytes(), 0u);
    // The records after the first sync point past the damage all come back, in order.
    ASSERT_GE(read.size(), 3000u - QV_CAPTURE_SYNC_EVERY - 1);
    EXPECT_TRUE(std::equal(read.end() - 1976, read.end(), records.end() - 1976));
    EXPECT_NE(reader.LossText().find("damaged"), std::string::npos);
}

// A capture is put together by hand: a header, a sync point, then a scene record whose length
// claims 2^40 bytes and is followed by only three.
TEST_F(CaptureFile, ASceneNoticesLengthCannotMakeTheReaderAllocate) {
    // A length of 2^40 in the middle of a file: damage, read past, never allocated.
    std::string bytes = EncodeCaptureHeader(Header());
    EncodeCaptureSync(bytes, Header().llStartMs, 0);
    bytes += static_cast<char>(CAPTURE_SCENE);
    PutVarint(bytes, 0);          // time
    PutVarint(bytes, Zigzag(1));  // notice
    PutVarint(bytes, std::uint64_t{1} << 40);
    bytes += "xyz";
    // The records that come after it are those of a real capture, its header cut off.
    const std::string tail = Write(Sample(5));  // a whole capture after it: its sync point and records
    bytes += tail.substr(EncodeCaptureHeader(Header()).size());
    CCaptureReader reader;
    const auto read = ReadAll(bytes, reader);
    // Only the five real records come back, and the bad record counts as a single damaged stretch.
    EXPECT_EQ(read, Sample(5));
    EXPECT_EQ(reader.DamagedStretches(), 1u);

    // One longer than a record may be is not written; the writer counts it.
    std::string error;
    auto writer = CCaptureWriter::Create(path, Header(), &error);
    ASSERT_TRUE(writer);
    SCaptureRecord huge{CAPTURE_SCENE, Header().llStartMs, {1}, {}};
    huge.payload.assign(QV_CAPTURE_MAX_PAYLOAD + 1, 'x');
    writer->Add(huge);
    huge.payload.resize(QV_CAPTURE_MAX_PAYLOAD);  // the longest that is kept, past the reader's usual window
    writer->Add(huge);
    writer->Flush();
    EXPECT_EQ(writer->Dropped(), 1u);
    writer.reset();
    std::ifstream in(path, std::ios::binary);
    // The same reader is opened again, on the second file.
    const auto back = ReadAll(std::string(std::istreambuf_iterator<char>(in), {}), reader);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], huge);
}

// Each input must open to no records and an error that holds the case's reason.
TEST_F(CaptureFile, WhatIsNoCaptureIsRefusedWithAReason) {
    struct Case {
        std::string bytes;
        const char* reason;
    };
    std::string newer = EncodeCaptureHeader(Header());
    // A version above what the reader knows, and version 0, are refused differently.
    newer[8] = 9;  // version 9
    std::string zero = EncodeCaptureHeader(Header());
    zero[8] = 0;
    std::string absurd(QV_CAPTURE_MAGIC, 8);
    absurd += std::string("\x01\x00", 2) + std::string(8, '\0') + "\xFF\xFF\xFF\xFF\x0F";  // a 4 GiB text
    for (const Case& c : {Case{"", "empty"}, Case{"QVCAPT", "not a Quorvel capture"},
                          Case{"<QUORVEL_CONFIG/>", "not a Quorvel capture"}, Case{newer, "newer"}, Case{zero, "version is unknown"},
                          Case{absurd, "damaged"}}) {
        CCaptureReader reader;
        std::string error;
        EXPECT_TRUE(ReadAll(c.bytes, reader, &error).empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Writes to /dev/full fail with ENOSPC, so the writer must report failure, with the system's text
// for that error in Error().
TEST_F(CaptureFile, AFullDiskStopsTheCaptureWithItsReason) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::string error;
    auto writer = CCaptureWriter::Create("/dev/full", Header(), &error);
    ASSERT_TRUE(writer) << error;
    for (const SCaptureRecord& r : Sample(100)) writer->Add(r);
    writer->Flush();
    EXPECT_TRUE(writer->Failed());
    EXPECT_NE(writer->Error().find("No space left"), std::string::npos) << writer->Error();
    writer->Add(Sample(1)[0]);  // the callers go on
}

TEST_F(CaptureFile, AFileThatCannotBeCreatedSaysWhy) {
    std::string error;
    // The parent folder does not exist, so creation fails and the error must say the file cannot
    // be created.
    EXPECT_FALSE(CCaptureWriter::Create((dir / "missing" / "c.qvc").string(), Header(), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
}

}  // namespace
