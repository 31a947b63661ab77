#pragma once
// The file of a project, both forms: the XML archive, read and written, and the
// binary form of earlier versions, read only. It fills a cleared project document
// (its settings, its viewer documents, which viewer tabs are open) and answers with
// a load code; the document shows the code's message.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ConfigArchive.h"
#include "base/LegacyArchive.h"

class CQuorvelDoc;

inline constexpr const char* QV_LEGACY_MAGIC = "QUORVEL PROJECT FILE - 4A9AC1F9-41F4-4462-89FC-4A562E336B18";

// The texts shown when a project cannot be opened, by load code (1 to 3), and ours
// for a file that ends too early.
const char* LoadCodeMessage(int code);
inline constexpr int LOAD_TRUNCATED = 4;

// Reads a project file whole; false with a message that names the file and says
// why ("File not found: ...", a file too large to be a project, the system's reason).
bool ReadProjectBytes(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error);

class CProjectFile {
public:
    explicit CProjectFile(CQuorvelDoc& document) : m_document(document) {}

    // Takes a file's bytes and checks what can be checked before the open project is
    // touched: the XML is well-formed, or the binary form's mark and version are ours.
    // A load code.
    int Parse(std::vector<std::uint8_t> bytes);
    // Fills the cleared document from the parsed file; a load code. On failure the
    // document holds whatever was read before the failing step.
    int Fill();
    // False, with the reason, when the file could not be written.
    bool Write(const std::string& path, std::string* error);
    // After Fill: the view class of the tab the file had in front; empty when none.
    const std::string& ActiveViewer() const { return m_activeViewer; }

private:
    using ViewerFlags = std::vector<std::pair<std::int32_t, std::int32_t>>;

    // One pass over the XML archive, either way; a load code.
    int SerializeXml(CConfigArchive& archive);
    void SerializeViewerFlags(CConfigArchive& archive);
    void SerializeSwitchedOn(CConfigArchive& archive);
    int FillFromLegacy(CLegacyArchiveReader& archive);
    void ApplyViewerFlags(const ViewerFlags& flags);

    CQuorvelDoc& m_document;
    // What Parse found: the XML document, or a binary reader past its version.
    std::unique_ptr<CConfigArchive> m_xml;
    std::unique_ptr<CLegacyArchiveReader> m_legacy;
    std::string m_activeViewer;
};
