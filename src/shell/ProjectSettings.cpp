#include "shell/ProjectSettings.h"

#include <algorithm>

#include <unistd.h>

#include "connection/ConnectionWorker.h"

namespace {
constexpr std::size_t kMiB = 1024 * 1024;
constexpr int kBoundedHistories = 3;

bool IsHistoryBudget(std::int32_t mib) {
    return mib == QV_HISTORY_BUDGET_DEFAULT || mib == 0 || mib >= QV_HISTORY_BUDGET_LEAST_MIB;
}
}  // namespace

std::size_t DefaultHistoryBudgetBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // A system that will not say gets a bound that still holds a long session.
    const std::size_t memory = pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
                                                         : std::size_t{8} * 1024 * kMiB;
    return std::max(memory / 4 / kBoundedHistories, QV_HISTORY_BUDGET_LEAST_MIB * kMiB);
}

std::size_t CProjectSettings::HistoryBudgetBytes() const {
    if (m_lHistoryBudgetMiB == QV_HISTORY_BUDGET_DEFAULT) return DefaultHistoryBudgetBytes();
    return static_cast<std::size_t>(m_lHistoryBudgetMiB) * kMiB;
}

bool CProjectSettings::SetHistoryBudgetMiB(std::int32_t mib) {
    if (!IsHistoryBudget(mib)) return false;
    Set(m_lHistoryBudgetMiB, mib);
    return true;
}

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
    m_lHistoryBudgetMiB = QV_HISTORY_BUDGET_DEFAULT;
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
        // Older files have no entry: the machine's share, as a new project gets.
        m_lHistoryBudgetMiB = archive.ReadI4("m_lHistoryBudgetMiB", QV_HISTORY_BUDGET_DEFAULT);
        if (!IsHistoryBudget(m_lHistoryBudgetMiB)) m_lHistoryBudgetMiB = QV_HISTORY_BUDGET_DEFAULT;
    } else {
        archive.WriteI4("m_lLocalQuorvelTCPPort", m_lLocalQuorvelTCPPort);
        archive.WriteString("m_csLCBProjectFile", m_csLCBProjectFile);
        archive.WriteString("m_csProjectLanguage", m_csProjectLanguage);
        archive.WriteI4("m_bReadFromCueforge", m_bReadFromCueforge);
        archive.WriteI4("m_bWriteToCueforge", m_bWriteToCueforge);
        // Written only when set, so that a project that never widened it reads the same everywhere.
        if (!m_csAcceptCallbacksFrom.empty()) archive.WriteString("m_csAcceptCallbacksFrom", m_csAcceptCallbacksFrom);
        if (!m_csBudgetFile.empty()) archive.WriteString("m_csBudgetFile", m_csBudgetFile);
        // The machine's share is not written: the project takes the share of the machine that opens it.
        if (m_lHistoryBudgetMiB != QV_HISTORY_BUDGET_DEFAULT) archive.WriteI4("m_lHistoryBudgetMiB", m_lHistoryBudgetMiB);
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
