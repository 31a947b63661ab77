#include "shell/ProjectFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/AtomicFile.h"
#include "shell/QuorvelDoc.h"

namespace {

// A file much larger than any project is refused before it is read.
constexpr std::uintmax_t kMaxProjectFileBytes = 64u << 20;

// The viewers whose tabs are saved (named by their view classes), in the order they
// are written, and in the order they are read back (the same nine, the propagation
// viewer moved up).
constexpr EViewerKind kStoredViewers[] = {
    VIEWER_ATOMIC_LOADING_LOGGER, VIEWER_ATOMIC_LOADING_VIEWER, VIEWER_EVENT_LOGGER,
    VIEWER_RESOURCE_LOGGER,       VIEWER_RESOURCE_MIXER,        VIEWER_OUTPUT,
    VIEWER_OBJECTS,               VIEWER_VOICE_LIST,            VIEWER_PROPAGATION,
};
constexpr EViewerKind kLoadedViewers[] = {
    VIEWER_ATOMIC_LOADING_LOGGER, VIEWER_ATOMIC_LOADING_VIEWER, VIEWER_EVENT_LOGGER,
    VIEWER_RESOURCE_LOGGER,       VIEWER_RESOURCE_MIXER,        VIEWER_PROPAGATION,
    VIEWER_OUTPUT,                VIEWER_OBJECTS,               VIEWER_VOICE_LIST,
};

// Viewers an earlier Quorvel does not know. Their documents' elements and their
// tabs' flags are written after everything such a reader looks for (it finds the
// elements it knows by name and passes over the others); when loading, a document
// is read before the tabs open, so that its tab opens on its saved state.
constexpr EViewerKind kLaterViewers[] = {VIEWER_SESSION_TIMELINE};

bool IsLaterViewer(int kind) {
    return std::find(std::begin(kLaterViewers), std::end(kLaterViewers), kind) != std::end(kLaterViewers);
}

// The viewer of the i-th pair of tab flags read: the nine, then the later ones.
EViewerKind LoadedViewer(std::size_t i) {
    return i < std::size(kLoadedViewers) ? kLoadedViewers[i] : kLaterViewers[i - std::size(kLoadedViewers)];
}

std::string ViewClassOf(EViewerKind kind) { return FindModule(kind)->pszViewClass; }

void WriteViewerFlags(CConfigArchive& archive, IViewerTabs& tabs, EViewerKind kind) {
    const std::string view = ViewClassOf(kind);
    archive.WriteI4("loaded_" + view, tabs.LoadedFlag(view));
    archive.WriteI4("active_" + view, tabs.IsActive(view) ? 1 : 0);
}

}  // namespace

const char* LoadCodeMessage(int code) {
    switch (code) {
        case LOAD_NOT_OURS: return "Invalid Quorvel file. This file was not created by Quorvel and cannot be used.";
        case LOAD_BAD_VERSION: return "Don't support this Quorvel file version.";
        case LOAD_FAILED: return "Unknown error. Cannot load the file. Restart Quorvel and try again.";
        case LOAD_TRUNCATED: return "This Quorvel file is damaged or incomplete and cannot be opened.";
        default: return "";
    }
}

bool ReadProjectBytes(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        *error = errno == ENOENT ? "File not found: " + path : path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        *error = path + ": is a folder, not a Quorvel file.";
        return false;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxProjectFileBytes) {
        *error = path + ": too large to be a Quorvel file (" + std::to_string(status.st_size >> 20) + " MB).";
        return false;
    }
    errno = 0;
    if (!QvReadFile(path, bytes)) {
        *error = path + ": " + (errno ? std::strerror(errno) : "cannot be read");
        return false;
    }
    return true;
}

int CProjectFile::Parse(std::vector<std::uint8_t> bytes) {
    auto xml = std::make_unique<CConfigArchive>(CConfigArchive::LOAD);
    if (xml->LoadText(bytes.data(), bytes.size())) {
        m_xml = std::move(xml);
        return LOAD_OK;
    }
    auto legacy = std::make_unique<CLegacyArchiveReader>(std::move(bytes));
    std::string magic;
    if (!legacy->ReadString(&magic) || magic != QV_LEGACY_MAGIC) return LOAD_NOT_OURS;
    std::int32_t version = 0;
    if (!legacy->ReadInt32(&version)) return LOAD_TRUNCATED;
    if (version != 1) return LOAD_BAD_VERSION;
    m_legacy = std::move(legacy);
    return LOAD_OK;
}

int CProjectFile::Fill() {
    if (m_xml) return SerializeXml(*m_xml);
    if (m_legacy) return FillFromLegacy(*m_legacy);
    return LOAD_FAILED;
}

bool CProjectFile::Write(const std::string& path, std::string* error) {
    CConfigArchive archive(CConfigArchive::STORE);
    SerializeXml(archive);
    return archive.Save(path, error);
}

int CProjectFile::SerializeXml(CConfigArchive& archive) {
    const bool loading = archive.IsLoading();
    if (loading) m_document.CreateSourcesAndCommanders();
    {
        CConfigSection main(archive, "Main");
        m_document.m_settings.SerializeXml(archive);
    }
    { CConfigSection viewerDocs(archive, "ViewerDocs"); }
    if (loading && !m_document.CreateViewerDocs()) return LOAD_FAILED;
    const auto serialize = [&](bool later) {
        int code = LOAD_OK;
        m_document.m_viewerDocs.ForEach([&](int kind, CViewerDoc& doc) {
            if (code != LOAD_OK || IsLaterViewer(kind) != later) return;
            doc.SetOwner(&m_document);
            const int r = doc.SerializeXml(archive);
            if (loading) code = r;
        });
        return code;
    };
    if (const int code = serialize(false); code != LOAD_OK) return code;
    if (loading) {
        if (const int code = serialize(true); code != LOAD_OK) return code;
    }
    SerializeViewerFlags(archive);
    SerializeSwitchedOn(archive);
    if (loading) {
        m_document.RefreshStatus();
        return LOAD_OK;
    }
    serialize(true);
    for (EViewerKind kind : kLaterViewers) WriteViewerFlags(archive, *m_document.m_pTabs, kind);
    return LOAD_OK;
}

void CProjectFile::SerializeViewerFlags(CConfigArchive& archive) {
    if (!archive.IsLoading()) {
        for (EViewerKind kind : kStoredViewers) WriteViewerFlags(archive, *m_document.m_pTabs, kind);
        return;
    }
    ViewerFlags flags;
    for (std::size_t i = 0; i < std::size(kLoadedViewers) + std::size(kLaterViewers); ++i)
        flags.emplace_back(archive.ReadI4("loaded_" + ViewClassOf(LoadedViewer(i)), 0),
                           archive.ReadI4("active_" + ViewClassOf(LoadedViewer(i)), 0));
    ApplyViewerFlags(flags);
}

void CProjectFile::SerializeSwitchedOn(CConfigArchive& archive) {
    // Ours, after everything else: which sources and commanders the project had on.
    // A file without it has none on.
    CConfigSection section(archive, "QuorvelSwitchedOn");
    for (const SModule& module : Modules()) {
        if ((module.eNavigator != NAV_SOURCE && module.eNavigator != NAV_COMMANDER) || !module.pszViewClass) continue;
        std::int32_t on = m_document.m_switchedOn.count(module.eKind) ? 1 : 0;
        archive.SerializeI4(module.pszViewClass, &on);
        if (archive.IsLoading() && on) m_document.m_switchedOn.insert(module.eKind);
    }
}

void CProjectFile::ApplyViewerFlags(const ViewerFlags& flags) {
    m_activeViewer.clear();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i].first) m_document.m_pTabs->OpenViewer(ViewClassOf(LoadedViewer(i)));
        if (flags[i].first && flags[i].second) m_activeViewer = ViewClassOf(LoadedViewer(i));
    }
    // Opened again rather than only selected, so that the panes beside it are its own.
    if (!m_activeViewer.empty()) m_document.m_pTabs->OpenViewer(m_activeViewer);
}

int CProjectFile::FillFromLegacy(CLegacyArchiveReader& archive) {
    std::int32_t count = 0;
    if (!m_document.m_settings.ReadLegacy(archive) || !archive.ReadInt32(&count)) return LOAD_TRUNCATED;
    // Every block takes at least its kind's four bytes.
    if (count < 0 || static_cast<std::uint64_t>(count) * 4 > archive.Remaining()) return LOAD_TRUNCATED;

    if (!m_document.CreateViewerDocs()) return LOAD_FAILED;
    m_document.CreateSourcesAndCommanders();
    std::vector<int> listed;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t kind = 0;
        if (!archive.ReadInt32(&kind)) return LOAD_TRUNCATED;
        CViewerDoc* doc = m_document.GetViewerDoc(kind);
        if (!doc) return LOAD_FAILED;
        const int r = doc->LoadArchive(&m_document, archive);
        if (r != LOAD_OK) return archive.Failed() ? LOAD_TRUNCATED : r;
        listed.push_back(kind);
    }
    // A viewer the file does not list starts as in a new project (its columns
    // defined), except that the connection records are those of any opened
    // project: the store's, without the default record a new project adds.
    m_document.m_viewerDocs.ForEach([&](int kind, CViewerDoc& doc) {
        if (std::find(listed.begin(), listed.end(), kind) != listed.end()) return;
        if (auto* records = dynamic_cast<CConnectionViewDoc*>(&doc))
            records->AttachLoaded(&m_document);
        else
            doc.Initialise(&m_document);
    });
    ViewerFlags flags(std::size(kLoadedViewers));
    for (auto& [loaded, active] : flags)
        if (!archive.ReadInt32(&loaded) || !archive.ReadInt32(&active)) return LOAD_TRUNCATED;
    ApplyViewerFlags(flags);
    m_document.RefreshStatus();
    return LOAD_OK;
}
