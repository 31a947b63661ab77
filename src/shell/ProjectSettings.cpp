#include "shell/ProjectSettings.h"

#include "connection/ConnectionWorker.h"

bool CProjectSettings::SetAcceptCallbacksFrom(const std::string& setting) {
    if (!ParseCallbacksFrom(setting, nullptr)) return false;
    Set(m_csAcceptCallbacksFrom, setting);
    return true;
}

void CProjectSettings::ClearEditorSettings() {
    m_csLCBProjectFile.clear();
    m_csProjectLanguage.clear();
    m_bReadFromCueforge = 0;
    m_bWriteToCueforge = 0;
    m_csAcceptCallbacksFrom.clear();
    m_csBudgetFile.clear();
}

void CProjectSettings::SerializeXml(CConfigArchive& archive) {
    if (archive.IsLoading()) {
        m_lLocalQuorvelTCPPort = archive.ReadI4("m_lLocalQuorvelTCPPort", QV_DEFAULT_LOCAL_PORT);
        m_csLCBProjectFile = archive.ReadString("m_csLCBProjectFile", "");
        m_csProjectLanguage = archive.ReadString("m_csProjectLanguage", "");
        m_bReadFromCueforge = archive.ReadI4("m_bReadFromCueforge", 0);
        m_bWriteToCueforge = archive.ReadI4("m_bWriteToCueforge", 0);
        // Older files have no entry: only the engine calls back. A text the link
        // does not take counts as none rather than refusing the project.
        m_csAcceptCallbacksFrom = archive.ReadString("m_csAcceptCallbacksFrom", "");
        if (!ParseCallbacksFrom(m_csAcceptCallbacksFrom, nullptr)) m_csAcceptCallbacksFrom.clear();
        m_csBudgetFile = archive.ReadString("m_csBudgetFile", "");
    } else {
        archive.WriteI4("m_lLocalQuorvelTCPPort", m_lLocalQuorvelTCPPort);
        archive.WriteString("m_csLCBProjectFile", m_csLCBProjectFile);
        archive.WriteString("m_csProjectLanguage", m_csProjectLanguage);
        archive.WriteI4("m_bReadFromCueforge", m_bReadFromCueforge);
        archive.WriteI4("m_bWriteToCueforge", m_bWriteToCueforge);
        // Written only when set, so that a project that never widened it reads the same everywhere.
        if (!m_csAcceptCallbacksFrom.empty()) archive.WriteString("m_csAcceptCallbacksFrom", m_csAcceptCallbacksFrom);
        if (!m_csBudgetFile.empty()) archive.WriteString("m_csBudgetFile", m_csBudgetFile);
    }
}

bool CProjectSettings::ReadLegacy(CLegacyArchiveReader& archive) {
    std::uint32_t port = 0;
    if (!archive.ReadUInt32(&port) || !archive.ReadString(&m_csLCBProjectFile) ||
        !archive.ReadString(&m_csProjectLanguage) || !archive.ReadInt32(&m_bReadFromCueforge) ||
        !archive.ReadInt32(&m_bWriteToCueforge))
        return false;
    m_lLocalQuorvelTCPPort = static_cast<std::int32_t>(port);
    return true;
}
