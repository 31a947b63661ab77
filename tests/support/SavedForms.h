#pragma once
// Both saved forms of what a project file holds, written and read back as a real
// project file would: the XML form through a file on disk, the binary form through
// its bytes, which the reader must use up exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/ConfigArchive.h"
#include "base/LegacyArchive.h"

// Each answers a load code: 0 when written or read.
using XmlStore = std::function<int(CConfigArchive&)>;
using XmlLoad = std::function<int(CConfigArchive&)>;
using BinaryStore = std::function<void(CLegacyArchiveWriter&)>;
using BinaryLoad = std::function<int(CLegacyArchiveReader&)>;

// A file of this process in the test's temporary folder.
inline std::string SavedFormPath(const std::string& name) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("saved-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// What store writes goes into the file name, is read back and handed to load. The
// written text is left in text, for the tests that look at it.
inline ::testing::AssertionResult XmlRoundTrip(const std::string& name, const XmlStore& store, const XmlLoad& load,
                                               std::string* text = nullptr) {
    CConfigArchive stored(CConfigArchive::STORE);
    if (const int r = store(stored)) return ::testing::AssertionFailure() << "the store answered " << r;
    if (text) *text = stored.Text();
    const std::string path = SavedFormPath(name);
    std::string error;
    if (!stored.Save(path, &error)) return ::testing::AssertionFailure() << "cannot write " << path << ": " << error;
    CConfigArchive loaded(CConfigArchive::LOAD);
    if (!loaded.Load(path)) return ::testing::AssertionFailure() << "cannot read " << path << " back";
    if (const int r = load(loaded)) return ::testing::AssertionFailure() << "the load answered " << r;
    return ::testing::AssertionSuccess();
}

inline std::vector<std::uint8_t> BinaryOf(const BinaryStore& store) {
    CLegacyArchiveWriter writer;
    store(writer);
    return writer.Bytes();
}

// The bytes store writes, read by load, which must take all of them.
inline ::testing::AssertionResult BinaryRoundTrip(const BinaryStore& store, const BinaryLoad& load) {
    CLegacyArchiveReader reader(BinaryOf(store));
    if (const int r = load(reader)) return ::testing::AssertionFailure() << "the load answered " << r;
    if (!reader.AtEnd()) return ::testing::AssertionFailure() << reader.Remaining() << " bytes were left unread";
    return ::testing::AssertionSuccess();
}

// A viewer document's own element and block, from one document into another.
template <class Doc>
::testing::AssertionResult DocXmlRoundTrip(const std::string& name, Doc& from, Doc& to, std::string* text = nullptr) {
    return XmlRoundTrip(
        name, [&](CConfigArchive& a) { return from.SerializeXml(a); }, [&](CConfigArchive& a) { return to.SerializeXml(a); },
        text);
}
template <class Doc, class Owner>
::testing::AssertionResult DocBinaryRoundTrip(const Doc& from, Doc& to, Owner* owner) {
    return BinaryRoundTrip([&](CLegacyArchiveWriter& w) { from.StoreArchive(w); },
                           [&](CLegacyArchiveReader& r) { return to.LoadArchive(owner, r); });
}
