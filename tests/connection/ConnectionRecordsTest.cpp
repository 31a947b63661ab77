// Connection records in the key store and in record-list files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/AtomicFile.h"
#include "base/LegacyArchive.h"
#include "connection/ConnectionViewDoc.h"

namespace {

namespace fs = std::filesystem;

// Records the text of each Show call in shown, and answers every yes/no question false and every
// three-way question with ANSWER_NO, so a test can count the messages the document displayed
// without any dialog.
class ScriptedPrompt : public IPrompt {
public:
    void Show(EPromptKind, const std::string& text) override { shown.push_back(text); }
    bool AskYesNo(const std::string&) override { return false; }
    EPromptAnswer AskYesNoCancel(const std::string&) override { return ANSWER_NO; }
    std::vector<std::string> shown;
};

// Each test gets its own directory, named from the process id and the test name, and a CKeyStore
// backed by registry.xml inside it; the directory is removed again in TearDown.
struct ConnectionRecords : ::testing::Test {
    void SetUp() override {
        directory = fs::path(::testing::TempDir()) / ("records-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing the directory first keeps files from an earlier run with the same process id
        // and test name out of this test.
        fs::remove_all(directory);
        fs::create_directories(directory);
        store = std::make_unique<CKeyStore>((directory / "registry.xml").string());
    }
    void TearDown() override { fs::remove_all(directory); }
    std::string File(const char* name) const { return (directory / name).string(); }

    // The count is written apart from the records, so a test can store a count larger than the
    // record keys; with three records and a count of six, keys Conn_0 to Conn_2 exist and Conn_3
    // to Conn_5 do not.
    void WriteRecords(const std::vector<CConnectionRecord>& records, std::uint32_t count) {
        store->SetNumber(QV_CONNECTION_KEY, "Connection Count", count);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string key = std::string(QV_CONNECTION_KEY) + "Conn_" + std::to_string(i) + "\\";
            store->SetString(key, "Name", records[i].csName);
            store->SetString(key, "Address", records[i].csAddress);
            store->SetString(key, "Comment", records[i].csComment);
            store->SetString(key, "Port", records[i].csPort);
        }
        ASSERT_TRUE(store->Save());
    }
    // Collects each record's csName in list order, for comparing a whole loaded list at once.
    std::vector<std::string> Names(const CConnectionViewDoc& doc) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < doc.Count(); ++i) names.push_back(doc.GetRecord(i)->csName);
        return names;
    }

    fs::path directory;
    std::unique_ptr<CKeyStore> store;
    ScriptedPrompt prompt;
};

// With an empty store, Initialise falls back to the single default record, and Reset writes it
// back to the file.
TEST_F(ConnectionRecords, AFirstStartHoldsTheDefaultRecordAndSavesIt) {
    CConnectionViewDoc doc(*store, &prompt);
    doc.Initialise(nullptr);
    ASSERT_EQ(doc.Count(), 1u);
    EXPECT_EQ(*doc.GetRecord(0), CConnectionRecord::Default());
    EXPECT_EQ(doc.GetRecord(0)->csName, "Local engine (default connection)");
    EXPECT_EQ(doc.GetRecord(0)->csPort, "12987");
    doc.Reset();
    // A second store reading the same file shows the record reached the disk, not only the first
    // store in memory.
    CKeyStore reread(store->FilePath());
    std::uint32_t count = 0;
    EXPECT_TRUE(reread.GetNumber(QV_CONNECTION_KEY, "Connection Count", &count));
    EXPECT_EQ(count, 1u);
    std::string address;
    EXPECT_TRUE(reread.GetString(std::string(QV_CONNECTION_KEY) + "Conn_0\\", "Address", &address));
    EXPECT_EQ(address, "127.0.0.1");
}

TEST_F(ConnectionRecords, AStoreKeepsTheDefaultRecordUnderTheNameItWasSavedWith) {
    // The saved name differs from the default record's name, yet it loads unchanged, so a stored
    // record is kept as saved.
    WriteRecords({{"Local PC-Win32 (Default Connection)", "127.0.0.1", "", "12987"}}, 1);
    CConnectionViewDoc doc(*store, &prompt);
    doc.Initialise(nullptr);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Local PC-Win32 (Default Connection)"}));
}

TEST_F(ConnectionRecords, DuplicateNamesAreNumberedAndMissingKeysLoadEmpty) {
    // Record 1 repeats the name A and loads as "A (2)"; indices 3 to 5 have no keys, so they load
    // with empty fields, and their empty names are numbered too: "", " (2)", " (3)". Port "abc"
    // stays as text and reads as port 0.
    WriteRecords({{"A", "a", "", "1"}, {"A", "b", "", "2"}, {"B", "c", "", "abc"}}, 6);
    CConnectionViewDoc doc(*store, &prompt);
    doc.Initialise(nullptr);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A", "A (2)", "B", "", " (2)", " (3)"}));
    EXPECT_EQ(doc.GetRecord(2)->csPort, "abc");
    EXPECT_EQ(doc.GetRecord(2)->PortNumber(), 0);
    EXPECT_EQ(doc.GetRecord(3)->csAddress, "");
}

TEST_F(ConnectionRecords, ADamagedCountIsTrustedOnlyAsFarAsTheRecordKeysPresent) {
    // A store file as damage leaves it: a count of two billion over three record
    // keys, one of them far off, and a key that is no record.
    const auto key = [](const char* name, const char* value) {
        // Builds one record key holding only a Name and a Port of 12987, with no Address or
        // Comment values.
        return std::string("<Key name=\"") + name + "\"><Value name=\"Name\" type=\"sz\">" + value +
               "</Value><Value name=\"Port\" type=\"sz\">12987</Value></Key>";
    };
    {
        std::ofstream file(store->FilePath());
        file << "<QuorvelKeyStore version=\"1\"><Key name=\"SOFTWARE\"><Key name=\"Tarnwick\"><Key name=\"Quorvel\">"
                "<Key name=\"Connection\"><Value name=\"Connection Count\" type=\"dword\">2000000000</Value>"
             << key("Conn_0", "A") << key("conn_1", "A") << key("Conn_1500000000", "Far") << key("Conn_07", "Seven")
             << key("Other", "Not a record") << "</Key></Key></Key></Key></QuorvelKeyStore>";
    }
    CConnectionViewDoc doc(*store, &prompt);
    doc.Initialise(nullptr);
    // The record from conn_1, whose key differs from Conn_1 only in case, is the second "A" and
    // becomes "A (2)"; neither "Seven" from Conn_07 nor the "Other" key is among the loaded names.
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A", "A (2)", "Far"}));
    EXPECT_EQ(doc.GetRecord(2)->csPort, "12987");

    // Saved back, the list is whole again: three keys from 0 and their count.
    doc.Reset();
    // Saving back writes the three records as Conn_0 to Conn_2 with a count of 3, and the key
    // Conn_1500000000 no longer exists.
    CKeyStore reread(store->FilePath());
    std::uint32_t count = 0;
    EXPECT_TRUE(reread.GetNumber(QV_CONNECTION_KEY, "Connection Count", &count));
    EXPECT_EQ(count, 3u);
    std::string name;
    EXPECT_TRUE(reread.GetString(std::string(QV_CONNECTION_KEY) + "Conn_2\\", "Name", &name));
    EXPECT_EQ(name, "Far");
    EXPECT_FALSE(reread.KeyExists(std::string(QV_CONNECTION_KEY) + "Conn_1500000000\\"));
}

TEST_F(ConnectionRecords, ThousandsOfEqualNamesAreNumberedInOnePass) {
    // Trying every number again for each record takes cubic time: this list alone
    // would keep the loader busy for hours.
    constexpr std::size_t kRecords = 20000;
    // The count matches the record keys, so all 20000 records load, numbered "Lab", "Lab (2)" and
    // so on up to "Lab (20000)".
    WriteRecords(std::vector<CConnectionRecord>(kRecords, CConnectionRecord{"Lab", "", "", "1"}), kRecords);
    CConnectionViewDoc doc(*store, &prompt);
    doc.Initialise(nullptr);
    ASSERT_EQ(doc.Count(), kRecords);
    EXPECT_EQ(doc.GetRecord(0)->csName, "Lab");
    EXPECT_EQ(doc.GetRecord(1)->csName, "Lab (2)");
    EXPECT_EQ(doc.GetRecord(kRecords - 1)->csName, "Lab (20000)");

    // An import onto them numbers on after the last, one pass as well.
    ASSERT_TRUE(doc.ExportFile(File("labs.lst")));
    // Importing the exported list appends 20000 more names: the plain "Lab" takes the next number
    // after the last, "Lab (20001)", while a name that already carries a number gets a suffix of
    // its own, so "Lab (2)" becomes "Lab (2) (2)".
    ASSERT_TRUE(doc.ImportFile(File("labs.lst")));
    ASSERT_EQ(doc.Count(), 2 * kRecords);
    EXPECT_EQ(doc.GetRecord(kRecords)->csName, "Lab (20001)");
    EXPECT_EQ(doc.GetRecord(kRecords + 1)->csName, "Lab (2) (2)");
    EXPECT_EQ(doc.GetRecord(2 * kRecords - 1)->csName, "Lab (20000) (2)");
}

TEST_F(ConnectionRecords, AddUniqueCountsOnFromTheFirstFreeNumber) {
    // Built without a prompt, the document is filled directly, without Initialise or the store.
    CConnectionViewDoc doc(*store);
    doc.AppendRecord({"Lab", "", "", ""});
    doc.AppendRecord({"Lab (2)", "", "", ""});
    // "Lab" and "Lab (2)" are both taken, so the added copy is named "Lab (3)".
    doc.AddUnique({"Lab", "", "", ""});
    EXPECT_EQ(doc.GetRecord(2)->csName, "Lab (3)");
    // Index 17 is past the three records, and GetRecordOrDefault returns the default record
    // instead.
    EXPECT_EQ(doc.GetRecordOrDefault(17), CConnectionRecord::Default());
}

TEST_F(ConnectionRecords, SavingRenumbersTheKeysAfterADelete) {
    WriteRecords({{"A", "", "", ""}, {"B", "", "", ""}, {"C", "", "", ""}}, 3);
    CConnectionViewDoc doc(*store);
    doc.Initialise(nullptr);
    // Removing B leaves A and C; saving writes them as Conn_0 and Conn_1 with a count of 2 and
    // deletes the old Conn_2 key.
    doc.RemoveRecord(1);
    doc.SaveToRegistry();
    CKeyStore reread(store->FilePath());
    std::uint32_t count = 0;
    reread.GetNumber(QV_CONNECTION_KEY, "Connection Count", &count);
    EXPECT_EQ(count, 2u);
    std::string name;
    reread.GetString(std::string(QV_CONNECTION_KEY) + "Conn_1\\", "Name", &name);
    EXPECT_EQ(name, "C");
    EXPECT_FALSE(reread.KeyExists(std::string(QV_CONNECTION_KEY) + "Conn_2\\"));
}

TEST_F(ConnectionRecords, PortTextsReadTheirLeadingNumber) {
    // Leading spaces are skipped, a sign is read, and digits stop at the first other character;
    // text with no leading number gives 0.
    const std::vector<std::pair<std::string, int>> cases = {
        {"12987", 12987}, {"  42abc", 42}, {"-5", -5}, {"abc", 0}, {"", 0}, {"+7", 7}};
    for (const auto& [text, port] : cases) {
        CConnectionRecord r;
        r.csPort = text;
        EXPECT_EQ(r.PortNumber(), port) << '"' << text << '"';
    }
}

TEST_F(ConnectionRecords, AnExportedListImportsBackIntoTheSameRecords) {
    CConnectionViewDoc doc(*store, &prompt);
    doc.AppendRecord({"Studio", "10.0.0.5", "the big one", "12987"});
    // A 300-character address and a 70000-character comment go through the file unchanged, as does
    // a UTF-8 name.
    doc.AppendRecord({"Long", std::string(300, 'x'), std::string(70000, 'c'), "1"});
    doc.AppendRecord({"\xC3\xA9t\xC3\xA9", "host.example", "", "abc"});
    ASSERT_TRUE(doc.ExportFile(File("list.lst")));
    CConnectionViewDoc other(*store, &prompt);
    int changed = 0;
    // The listener counts notifications; one import of three records fires it once.
    other.SetListChanged([&] { ++changed; });
    ASSERT_TRUE(other.ImportFile(File("list.lst")));
    ASSERT_EQ(other.Count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(*other.GetRecord(i), *doc.GetRecord(i));
    EXPECT_EQ(changed, 1);
    ASSERT_TRUE(other.ImportFile(File("list.lst")));
    // The second import of the same file numbers the repeated "Studio" as "Studio (2)".
    EXPECT_EQ(other.GetRecord(3)->csName, "Studio (2)");
}

TEST_F(ConnectionRecords, AnEmptyFileAddsNothingAndADamagedOneIsRefusedWhole) {
    CConnectionViewDoc source(*store);
    source.AppendRecord({"A", "1.2.3.4", "c", "1"});
    source.AppendRecord({"B", "5.6.7.8", "d", "2"});
    ASSERT_TRUE(source.ExportFile(File("good.lst")));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(QvReadFile(File("good.lst"), &bytes));

    CConnectionViewDoc doc(*store, &prompt);
    { std::ofstream empty(File("empty.lst")); }
    // An empty file imports as a success that adds no records.
    EXPECT_TRUE(doc.ImportFile(File("empty.lst")));
    EXPECT_EQ(doc.Count(), 0u);
    // Every truncation of a good file, and a file with something after its records.
    for (std::size_t length = 1; length < bytes.size(); ++length) {
        ASSERT_TRUE(QvWriteFileAtomically(File("cut.lst"), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length)));
        EXPECT_FALSE(doc.ImportFile(File("cut.lst"))) << "cut at " << length;
    }
    std::vector<std::uint8_t> longer = bytes;
    // One extra byte after the records makes the file refused as well.
    longer.push_back(0);
    ASSERT_TRUE(QvWriteFileAtomically(File("long.lst"), longer));
    EXPECT_FALSE(doc.ImportFile(File("long.lst")));
    EXPECT_EQ(doc.Count(), 0u) << "nothing of a refused file is added";
    EXPECT_TRUE(prompt.shown.empty()) << "a damaged file is the caller's message (124), not a file error";

    // A file that cannot be opened is refused with exactly one message shown, unlike a damaged
    // file.
    EXPECT_FALSE(doc.ImportFile(File("missing.lst")));
    EXPECT_EQ(prompt.shown.size(), 1u) << "the file error is shown";
    // Exporting into a directory that does not exist reports failure.
    EXPECT_FALSE(doc.ExportFile(File("no-such-dir/x.lst")));
}

TEST(LegacyArchive, StringsInEveryLengthFormAndUtf16) {
    CLegacyArchiveWriter w;
    // The six lengths, from empty to 0x10000 characters, round-trip through WriteString and
    // ReadString, followed by the counts 3 and 0x12345.
    const std::vector<std::string> texts = {"", "abc", std::string(254, 'a'), std::string(255, 'b'),
                                            std::string(0xFFFD, 'c'), std::string(0x10000, 'd')};
    for (const auto& t : texts) w.WriteString(t);
    w.WriteCount(3);
    w.WriteCount(0x12345);
    CLegacyArchiveReader r(w.Bytes());
    for (const auto& t : texts) {
        std::string read;
        ASSERT_TRUE(r.ReadString(&read));
        EXPECT_EQ(read, t);
    }
    std::uint32_t count = 0;
    EXPECT_TRUE(r.ReadCount(&count));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(r.ReadCount(&count));
    EXPECT_EQ(count, 0x12345u);
    // AtEnd after every value has been read shows the writer left no extra bytes.
    EXPECT_TRUE(r.AtEnd());

    // "é€" as UTF-16: marker 0xFF 0xFEFF... then length 2, then the two characters.
    CLegacyArchiveReader wide({0xFF, 0xFE, 0xFF, 0x02, 0xE9, 0x00, 0xAC, 0x20});
    std::string text;
    ASSERT_TRUE(wide.ReadString(&text));
    // The UTF-16 characters come back as UTF-8 text.
    EXPECT_EQ(text, "\xC3\xA9\xE2\x82\xAC");
    // A byte list too short for the string it starts makes ReadString fail and leaves the reader
    // marked Failed.
    CLegacyArchiveReader truncated({0xFF, 0x10, 0x00, 'a'});
    EXPECT_FALSE(truncated.ReadString(&text));
    EXPECT_TRUE(truncated.Failed());
}

}  // namespace
