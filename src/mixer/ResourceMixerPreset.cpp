/*
 * Manages a preset's lines and modules, each owned through unique_ptr, together with an index of
 * modules by resource id. Each change marks the project modified through the document. Removing a
 * module keeps the index, the engine and the module's line consistent with one another. The preset
 * also sends all its modules to the engine in one flush. It runs the editor save and restore
 * flows, which report each step and any failure to the host's output and status line.
 */
#include "mixer/ResourceMixerPreset.h"

#include <algorithm>

#include "base/StringTable.h"
#include "editor/EditorLink.h"

#include "mixer/MixerMessages.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "viewers/CellText.h"

// Without a document the id is 0, and MarkModified and SendToEngine do nothing.
CResourceMixerPreset::CResourceMixerPreset(CResourceMixerViewerDoc* document)
    : m_pDocument(document), m_ulId(document ? document->NextObjectId() : 0) {}

CResourceMixerPreset::~CResourceMixerPreset() {
    // The modules leave the engine while their lines still lead to the document.
    for (auto& module : m_modules) module->RemoveFromEngine();
}

void CResourceMixerPreset::MarkModified() const {
    if (m_pDocument) m_pDocument->MarkProjectModified();
}

CMixerLineDoc* CResourceMixerPreset::AddLine() {
    auto line = std::make_unique<CMixerLineDoc>(this);
    // A new line gets the preset's current window, just as SetWindow hands it to the lines already
    // present.
    line->SetWindow(m_pWindow);
    std::string name;
    // Counts up from 0 until a name is free: with lines "0" and "2" the new line is "1".
    for (int n = 0;; ++n) {
        name = std::to_string(n);
        if (!FindLineByName(name)) break;
    }
    line->SetName(name);
    m_lines.push_back(std::move(line));
    MarkModified();
    return m_lines.back().get();
}

CMixerModuleDoc* CResourceMixerPreset::NewModule() {
    // Not indexed here, because its resource id is not set yet; IndexModule must follow once it
    // is.
    m_modules.push_back(std::make_unique<CMixerModuleDoc>());
    MarkModified();
    return m_modules.back().get();
}

void CResourceMixerPreset::IndexModule(CMixerModuleDoc* module) {
    m_byResource.emplace(module->ResourceId(), module);  // the first module of an id stays found
}

void CResourceMixerPreset::RemoveLine(CMixerLineDoc* line, bool deleteModules) {
    const auto at = std::find_if(m_lines.begin(), m_lines.end(), [&](const auto& l) { return l.get() == line; });
    if (at == m_lines.end()) return;
    if (deleteModules) {
        // The list is copied before the loop, since each RemoveModule also takes the module out of
        // this line.
        const std::vector<CMixerModuleDoc*> modules = line->Modules();
        for (CMixerModuleDoc* module : modules) RemoveModule(module);
    }
    // Erasing destroys the line; without deleteModules its modules stay owned by the preset.
    m_lines.erase(at);
    MarkModified();
}

void CResourceMixerPreset::RemoveModule(CMixerModuleDoc* module) {
    const auto at = std::find_if(m_modules.begin(), m_modules.end(), [&](const auto& m) { return m.get() == module; });
    if (at == m_modules.end()) return;
    // Ownership is moved out first so the module stays alive until the end of this method, while
    // the index, the engine and its line are updated.
    std::unique_ptr<CMixerModuleDoc> owned = std::move(*at);
    m_modules.erase(at);
    const auto indexed = m_byResource.find(owned->ResourceId());
    // The entry is removed only if the index points at this very module; a duplicate id may be
    // indexed under a different module.
    if (indexed != m_byResource.end() && indexed->second == module) {
        m_byResource.erase(indexed);
        // Another module of the same id (only a file can hold one) is found from now on.
        for (const auto& other : m_modules)
            if (other->ResourceId() == owned->ResourceId()) {
                IndexModule(other.get());
                break;
            }
    }
    // Its line is told only after the module has left the engine; the pointer is still valid
    // because the module is still owned here.
    owned->RemoveFromEngine();
    if (CMixerLineDoc* line = owned->Line()) line->RemoveModule(module);
    MarkModified();
}

CMixerLineDoc* CResourceMixerPreset::FindLineByName(const std::string& name) const {
    for (const auto& line : m_lines)
        if (line->Name() == name) return line.get();
    return nullptr;
}

CMixerLineDoc* CResourceMixerPreset::FindLineById(std::uint32_t id) const {
    for (const auto& line : m_lines)
        if (line->Id() == id) return line.get();
    return nullptr;
}

CMixerModuleDoc* CResourceMixerPreset::FindModuleByResourceId(std::uint32_t resourceId) const {
    const auto at = m_byResource.find(resourceId);
    return at == m_byResource.end() ? nullptr : at->second;
}

CMixerModuleDoc* CResourceMixerPreset::AddResource(CMixerLineDoc* line, const SMixerResource& resource) {
    // Returns null when there is no line, or when the resource is already anywhere in the preset;
    // this keeps one module per id.
    if (!line || FindModuleByResourceId(resource.ulResourceId)) return nullptr;
    CMixerModuleDoc* module = NewModule();
    // The resource is set before indexing because the index is keyed by its id.
    module->Resource() = resource;
    IndexModule(module);
    line->AddModule(module, CMixerLineDoc::kAppend);
    return module;
}

void CResourceMixerPreset::SetName(const std::string& name) {
    m_csMixerPresetName = name;
    MarkModified();
}

bool CResourceMixerPreset::SendToEngine() {
    // Without a document nothing is queued or sent, and the result is false.
    if (!m_pDocument) return false;
    // Each module only queues its push; the document's single flush sends them all.
    for (const auto& module : m_modules) module->RequestPush();
    bool all = true;
    // all stays true only if every outcome of the flush took, including pushes that other code had
    // queued.
    for (const SMixerPushOutcome& outcome : m_pDocument->FlushPushes()) all = outcome.bTook && all;
    return all;
}

namespace {

void Report(IMixerHost& host, const std::string& text, bool show) { host.AppendOutput(text, show); }

// An editor flow's failure: said in the Output viewer and the status line; false.
bool ReportFailure(IMixerHost& host, int stringId, const std::string& details = {}) {
    Report(host, "ERROR!\r\n", true);
    Report(host, QvString(stringId), false);
    Report(host, "\r\n", false);
    if (!details.empty()) Report(host, details, false);
    host.SetStatusMessage("Operation failed!");
    return false;
}

std::string ModuleList(const std::vector<const CMixerModuleDoc*>& modules) {
    std::string text;
    // One line per module: its name (or "(no name)") and its resource id in the ShortHexCell form.
    for (const CMixerModuleDoc* module : modules) {
        text += "  " + (module->Resource().csResourceName.empty() ? std::string("(no name)")
                                                                   : module->Resource().csResourceName) +
                " (" + ShortHexCell(module->ResourceId()) + ")\r\n";
    }
    return text;
}

}  // namespace

CEditorLink* CResourceMixerPreset::BeginEditorFlow(const std::string& title, bool writing) {
    // Without a document or a host the result is null and nothing is reported.
    IMixerHost* host = m_pDocument ? m_pDocument->Host() : nullptr;
    if (!host) return nullptr;
    Report(*host, title, false);
    // A nonzero refusal is reported as a string id, and no link is returned.
    const int refusal = EditorRefusal(*host, writing);
    if (refusal == 0) return host->EditorLink();
    ReportFailure(*host, refusal);
    return nullptr;
}

std::vector<const CMixerModuleDoc*> CResourceMixerPreset::ModulesFailing(
    const std::function<std::int32_t(CMixerModuleDoc&)>& step) const {
    std::vector<const CMixerModuleDoc*> failed;
    // The failing modules are collected in creation order.
    for (const auto& module : m_modules)
        if (step(*module) != 0) failed.push_back(module.get());
    return failed;
}

bool CResourceMixerPreset::SaveInEditor() {
    // The title ends in " ... " so that the later "DONE" or "ERROR!" completes that line of the
    // output.
    CEditorLink* link = BeginEditorFlow("Save Preset (" + m_csMixerPresetName + ") in Cueforge ... ", true);
    if (!link) return false;
    IMixerHost& host = *m_pDocument->Host();
    // Every volume is put before the file is written once: a module the editor does
    // not know is named, and nothing of the preset is saved.
    const std::vector<const CMixerModuleDoc*> failed =
        ModulesFailing([link](CMixerModuleDoc& module) { return module.WriteVolumeToEditor(link, false); });
    // Example: with three modules where only the second is unknown, the first and third were
    // already put. DiscardChanges drops them, and only the second is listed.
    if (!failed.empty()) {
        link->DiscardChanges();
        return ReportFailure(host, IDS_EDITOR_CANNOT_COMPLETE, "Not in the LCB file:\r\n" + ModuleList(failed));
    }
    // A preset with no modules skips the save and still reports DONE.
    if (!m_modules.empty() && link->Save() != 0) {
        const std::string reason = link->LastError();
        link->DiscardChanges();
        // The editor's last error, if it has one, becomes the details of the report.
        return ReportFailure(host, IDS_EDITOR_CANNOT_COMPLETE, reason.empty() ? std::string() : reason + "\r\n");
    }
    Report(host, "DONE\r\n", false);
    return true;
}

bool CResourceMixerPreset::RestoreFromEditor() {
    CEditorLink* link = BeginEditorFlow("Restore Preset (" + m_csMixerPresetName + ") from Cueforge ... ", false);
    if (!link) return false;
    IMixerHost& host = *m_pDocument->Host();
    // Module by module, stopping at the first the editor cannot give: the volumes
    // read before it stay restored, the ones after it keep theirs.
    for (const auto& module : m_modules)
        if (module->ReadVolumeFromEditor(link) != 0)
            return ReportFailure(host, IDS_EDITOR_CANNOT_COMPLETE, "Not in the LCB file:\r\n" + ModuleList({module.get()}));
    Report(host, "DONE\r\n", false);
    return true;
}

void CResourceMixerPreset::PostToWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const {
    // Without a window the message is dropped.
    if (m_pWindow) m_pWindow->PostMessage(message, wParam, lParam);
}

void CResourceMixerPreset::SetWindow(IMessageTarget* window) {
    m_pWindow = window;
    // The lines get the same window; lines added later receive it in AddLine.
    for (const auto& line : m_lines) line->SetWindow(window);
}
