// The sections of a project file, read from memory as opening a project reads them.
// The first byte picks the section (the settings, or one kind of viewer document) and
// the form (XML, or the binary form of earlier versions); the rest is the section's
// bytes. Whatever is read is written back in the same form, as a save would. Every
// input gets fresh objects and nothing touches the disk, so that a crash replays
// from its input alone and the target runs tens of thousands of inputs a second;
// opening whole files, damaged ones included, is covered by the unit tests.
//
// QV_FUZZ_WRITE_SEEDS=DIR writes a seed per section and form (a new project's own
// values) into DIR and exits.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "shell/ProjectSettings.h"
#include "shell/ViewerDocFactory.h"

namespace {

struct FuzzProject final : IProjectDocument {
    void SetModifiedFlag(bool) override {}
    bool ReadsFromEditor() const override { return false; }
    INameResolver* NameResolver() override { return nullptr; }
};

// Section 0 is the settings; section i the viewer document kViewerDocKinds[i - 1].
constexpr int kSections = 1 + static_cast<int>(std::size(kViewerDocKinds));

// A fresh document of the section's kind. Only the connection records keep anything in
// the key store, so only they get a new (in-memory) store per input; the document
// of an input is gone before the next input replaces it.
std::unique_ptr<CViewerDoc> MakeDoc(int section) {
    static CKeyStore unused("");
    static std::unique_ptr<CKeyStore> records;
    const EViewerKind kind = kViewerDocKinds[section - 1];
    if (kind != VIEWER_CONNECTION_RECORDS) return MakeViewerDoc(kind, unused, nullptr);
    records = std::make_unique<CKeyStore>("");
    return MakeViewerDoc(kind, *records, nullptr);
}

// Reads the section from the archive and writes it back into a new one.
void RoundTripXml(int section, CConfigArchive& archive, CConfigArchive& out) {
    FuzzProject project;
    if (section == 0) {
        CProjectSettings settings(project);
        {
            CConfigSection main(archive, "Main");
            settings.SerializeXml(archive);
        }
        CConfigSection main(out, "Main");
        settings.SerializeXml(out);
        return;
    }
    std::unique_ptr<CViewerDoc> doc = MakeDoc(section);
    doc->SetOwner(&project);
    if (archive.IsLoading() && doc->SerializeXml(archive) != LOAD_OK) return;
    doc->SerializeXml(out);
}

void RoundTripLegacy(int section, CLegacyArchiveReader& archive, CLegacyArchiveWriter& out) {
    FuzzProject project;
    if (section == 0) {
        CProjectSettings settings(project);
        settings.ReadLegacy(archive);
        return;  // the settings are not written in this form any more
    }
    std::unique_ptr<CViewerDoc> doc = MakeDoc(section);
    if (doc->LoadArchive(&project, archive) == LOAD_OK) doc->StoreArchive(out);
}

void WriteSeed(const std::string& path, std::uint8_t selector, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.put(static_cast<char>(selector));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A new project's values of every section, in both forms.
void WriteSeeds(const std::string& dir) {
    FuzzProject project;
    for (int section = 0; section < kSections; ++section) {
        CConfigArchive xml(CConfigArchive::STORE);
        CLegacyArchiveWriter legacy;
        if (section == 0) {
            CProjectSettings settings(project);
            CConfigSection main(xml, "Main");
            settings.SerializeXml(xml);
        } else {
            CKeyStore store("");
            std::unique_ptr<CViewerDoc> doc = MakeViewerDoc(kViewerDocKinds[section - 1], store, nullptr);
            doc->Initialise(&project);
            doc->SerializeXml(xml);
            doc->StoreArchive(legacy);
        }
        const std::string text = xml.Text();
        // Named by what they hold: the settings, or the viewer document's kind.
        const std::string name =
            dir + (section == 0 ? std::string("/settings") : "/viewer" + std::to_string(kViewerDocKinds[section - 1]));
        WriteSeed(name + "-xml", static_cast<std::uint8_t>(section * 2), {text.begin(), text.end()});
        if (section != 0) WriteSeed(name + "-binary", static_cast<std::uint8_t>(section * 2 + 1), legacy.Bytes());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("QV_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(dir);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int section = data[0] / 2 % kSections;
    if (data[0] % 2 == 0) {
        CConfigArchive archive(CConfigArchive::LOAD);
        if (!archive.LoadText(data + 1, size - 1)) return 0;
        CConfigArchive out(CConfigArchive::STORE);
        RoundTripXml(section, archive, out);
    } else {
        CLegacyArchiveReader archive(std::vector<std::uint8_t>(data + 1, data + size));
        CLegacyArchiveWriter out;
        RoundTripLegacy(section, archive, out);
    }
    return 0;
}
