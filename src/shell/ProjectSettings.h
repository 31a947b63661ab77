#pragma once
// The settings of one project: the port on which Quorvel listens for the engine's
// calls, the editor project with its language, whether records take their names
// from it and volumes are written back to it, the sound budget the session is
// held to, and the memory each logger's history may take. A change made through a setter marks
// the project modified, so that a changed setting is never lost silently; reading a
// project file does not. The project file keeps them under these member names.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ConfigArchive.h"
#include "base/LegacyArchive.h"
#include "base/ProjectDocument.h"

inline constexpr std::int32_t QV_DEFAULT_LOCAL_PORT = 12988;
// The history memory setting of a project that names none: the machine's share.
inline constexpr std::int32_t QV_HISTORY_BUDGET_DEFAULT = -1;
// The least a bounded history may take: two of its 1 MiB blocks.
inline constexpr std::int32_t QV_HISTORY_BUDGET_LEAST_MIB = 2;

// A quarter of the machine's physical memory shared by the three loggers'
// histories (events, resources, atomic loading), in bytes for each.
std::size_t DefaultHistoryBudgetBytes();

class CProjectSettings {
public:
    explicit CProjectSettings(IModifiable& project) : m_project(project) {}
    CProjectSettings(const CProjectSettings&) = delete;
    CProjectSettings& operator=(const CProjectSettings&) = delete;

    std::int32_t LocalPort() const { return m_lLocalQuorvelTCPPort; }
    const std::string& LCBProjectFile() const { return m_csLCBProjectFile; }
    const std::string& ProjectLanguage() const { return m_csProjectLanguage; }
    std::int32_t ReadFromCueforge() const { return m_bReadFromCueforge; }
    std::int32_t WriteToCueforge() const { return m_bWriteToCueforge; }
    // Who besides the engine may connect to the callback port: empty for nobody
    // (a project file without the entry), "any", or one dotted IPv4 address.
    const std::string& AcceptCallbacksFrom() const { return m_csAcceptCallbacksFrom; }
    // The sound budget's file (docs/budgets.md); empty for none (a project file without the entry).
    const std::string& BudgetFile() const { return m_csBudgetFile; }
    // The memory each logger's history may take, in MiB: QV_HISTORY_BUDGET_DEFAULT
    // for the machine's share (a project file without the entry), 0 for no bound,
    // else at least QV_HISTORY_BUDGET_LEAST_MIB.
    std::int32_t HistoryBudgetMiB() const { return m_lHistoryBudgetMiB; }
    // The same in bytes as the sources take it (0: no bound).
    std::size_t HistoryBudgetBytes() const;

    // Each marks the project modified when the value changes.
    void SetLocalPort(std::int32_t port) { Set(m_lLocalQuorvelTCPPort, port); }
    void SetLCBProjectFile(const std::string& path) { Set(m_csLCBProjectFile, path); }
    void SetProjectLanguage(const std::string& language) { Set(m_csProjectLanguage, language); }
    void SetReadFromCueforge(std::int32_t on) { Set(m_bReadFromCueforge, on); }
    void SetWriteToCueforge(std::int32_t on) { Set(m_bWriteToCueforge, on); }
    void SetBudgetFile(const std::string& path) { Set(m_csBudgetFile, path); }
    // False, and nothing changed, for a value that is none of the above.
    bool SetHistoryBudgetMiB(std::int32_t mib);
    // False, and nothing changed, for a text the link does not take.
    bool SetAcceptCallbacksFrom(const std::string& setting);

    // Puts back the port of the project before a file that was refused: no change of
    // the user's, so the modified state stays as it is.
    void RestoreLocalPort(std::int32_t port) { m_lLocalQuorvelTCPPort = port; }

    // What a cleared project forgets: the editor settings, whoever besides the engine
    // was let call back (a new project is closed to them), the budget and the
    // history memory (a new project takes the machine's share). The port
    // stays: a new project keeps the port of the one before.
    void ClearEditorSettings();

    // The entries of the project file's "Main" section, either way.
    void SerializeXml(CConfigArchive& archive);
    // The settings at the head of an earlier binary file; false when it ends first.
    bool ReadLegacy(CLegacyArchiveReader& archive);

private:
    template <class T>
    void Set(T& member, const T& value) {
        if (member == value) return;
        member = value;
        m_project.SetModifiedFlag(true);
    }

    IModifiable& m_project;
    std::int32_t m_lLocalQuorvelTCPPort = QV_DEFAULT_LOCAL_PORT;
    std::string m_csLCBProjectFile;
    std::string m_csProjectLanguage;
    std::int32_t m_bReadFromCueforge = 0;
    std::int32_t m_bWriteToCueforge = 0;
    std::string m_csAcceptCallbacksFrom;
    std::string m_csBudgetFile;
    std::int32_t m_lHistoryBudgetMiB = QV_HISTORY_BUDGET_DEFAULT;
};
