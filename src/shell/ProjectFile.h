#pragma once
// The file of a project, both forms: the XML archive, read and written, and the
// binary form of earlier versions, read only. It fills a cleared project document
// (its settings, its viewer documents, which viewer tabs are open) and answers with
// a load code; the document shows the code's message.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/ConfigArchive.h"

class CQuorvelDoc;

inline constexpr const char* QV_LEGACY_MAGIC = "QUORVEL PROJECT FILE - 4A9AC1F9-41F4-4462-89FC-4A562E336B18";

// The texts shown when a project cannot be opened, by load code (1 to 3), and ours
// for a file that ends too early.
const char* LoadCodeMessage(int code);
inline constexpr int LOAD_TRUNCATED = 4;

class CProjectFile {
public:
    explicit CProjectFile(CQuorvelDoc& document) : m_document(document) {}

    // Fills the cleared document from the file; a load code. On failure the
    // document holds whatever was read before the failing step.
    int Read(const std::string& path);
    // False, with the reason, when the file could not be written.
    bool Write(const std::string& path, std::string* error);

private:
    using ViewerFlags = std::vector<std::pair<std::int32_t, std::int32_t>>;

    // One pass over the XML archive, either way; a load code.
    int SerializeXml(CConfigArchive& archive);
    void SerializeViewerFlags(CConfigArchive& archive);
    int ReadLegacyFile(const std::string& path);
    void ApplyViewerFlags(const ViewerFlags& flags);

    CQuorvelDoc& m_document;
};
