/*
 * Keeps the resource mixer's presets as owned objects, tracks the current one and the menu's zone
 * flags, and moves each module's mix to the engine through a queue of push requests. Modules queue
 * requests with QueuePush, and the host schedules a flush. FlushPushes runs the waiting requests
 * through the host's engine calls and hands the outcomes to ApplyPushOutcomes, which updates
 * m_engineHas, the record of what the engine is known to hold. PushCurrentPreset checks that
 * record to skip mixes already held, and QueueEngineRelease turns it into removals before the link
 * goes. Loading and saving hand the whole document to CMixerSection.
 */
#include "mixer/ResourceMixerViewerDoc.h"

#include <cstdio>
#include <set>
#include <unordered_map>

#include "base/StringTable.h"
#include "mixer/MixerMessages.h"
#include "mixer/MixerSection.h"
#include "mixer/MixerUserSettings.h"

namespace {
// Base of every new preset's name; NewPreset adds a number in parentheses when the name is taken.
constexpr const char* kNewPresetName = "New Mixer";
}  // namespace

CResourceMixerViewerDoc::~CResourceMixerViewerDoc() {
    DeleteAllPresets();
    // The presets' resources leave the engine's control now: no flush comes later.
    FlushPushes();
}

// When the base initialisation fails, 0 is returned and no preset is made; otherwise the one new
// preset becomes current and gets a first line.
int CResourceMixerViewerDoc::Initialise(IProjectDocument* owner) {
    if (!CViewerDoc::Initialise(owner)) return 0;
    CResourceMixerPreset* preset = NewPreset();
    SetCurrentPreset(preset);
    preset->AddLine();
    return 1;
}

// Drops every preset, clears the current one and detaches the owner; no flush runs here, so
// requests already queued stay in the queue.
void CResourceMixerViewerDoc::Reset() {
    DeleteAllPresets();
    SetOwner(nullptr);
}

int CResourceMixerViewerDoc::LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) {
    // A null owner fails before anything changes, so the presets in memory survive a refused load.
    if (!owner) return LOAD_FAILED;
    SetOwner(owner);
    // The old presets go before the section reads, so loaded presets never sit beside stale ones;
    // they are gone even if the section's load then fails.
    DeleteAllPresets();
    return CMixerSection(*this).Load(archive);
}

void CResourceMixerViewerDoc::StoreArchive(CLegacyArchiveWriter& archive) const {
    CMixerSection(const_cast<CResourceMixerViewerDoc&>(*this)).Store(archive);
}

int CResourceMixerViewerDoc::SerializeXml(CConfigArchive& archive) {
    // Presets are cleared only when reading; when writing, the same call stores the presets
    // unchanged.
    if (archive.IsLoading()) DeleteAllPresets();
    return CMixerSection(*this).Serialize(archive);
}

CResourceMixerPreset* CResourceMixerViewerDoc::NewPreset() {
    // The document is marked modified here even though the new preset is not made current.
    MarkModified();
    std::string name = kNewPresetName;
    // Tries numbers from 2 upward until the name is free: with "New Mixer" and "New Mixer (2)"
    // taken, n=2 gives a taken name and n=3 gives "New Mixer (3)".
    for (int n = 2; FindPresetIndex(name) >= 0; ++n) {
        char text[128];
        std::snprintf(text, sizeof text, "%s (%d)", kNewPresetName, n);
        name = text;
    }
    auto preset = std::make_unique<CResourceMixerPreset>(this);
    // The preset gets the window the document holds now; SetWindow later passes a new one to every
    // preset.
    preset->SetWindow(m_pWindow);
    preset->SetName(name);
    m_presets.push_back(std::move(preset));
    return m_presets.back().get();
}

// Exact, case-sensitive comparison; the first match wins, and -1 means none.
int CResourceMixerViewerDoc::FindPresetIndex(const std::string& name) const {
    for (std::size_t i = 0; i < m_presets.size(); ++i)
        if (m_presets[i]->Name() == name) return static_cast<int>(i);
    return -1;
}

// Linear search by id; null when no preset carries it, as for a preset deleted after one of its
// requests was queued.
CResourceMixerPreset* CResourceMixerViewerDoc::FindPresetById(std::uint32_t id) const {
    for (const auto& preset : m_presets)
        if (preset->Id() == id) return preset.get();
    return nullptr;
}

void CResourceMixerViewerDoc::DeletePresetAt(std::size_t index) {
    // An out-of-range index is ignored without marking the document modified.
    if (index >= m_presets.size()) return;
    MarkModified();
    // Out of the list before it goes: its modules ask the other presets whether
    // their resources stay under control.
    std::unique_ptr<CResourceMixerPreset> preset = std::move(m_presets[index]);
    m_presets.erase(m_presets.begin() + static_cast<std::ptrdiff_t>(index));
    // Only the current pointer is cleared; choosing another current preset is left to the caller,
    // as DeleteCurrentPreset does. The preset itself is destroyed when the function returns, after
    // it has left the list.
    if (m_pCurrentPreset == preset.get()) m_pCurrentPreset = nullptr;
}

// A pointer not in the list leaves everything unchanged; the return stops the loop right after the
// erase has shifted the later entries.
void CResourceMixerViewerDoc::DeletePreset(CResourceMixerPreset* preset) {
    for (std::size_t i = 0; i < m_presets.size(); ++i)
        if (m_presets[i].get() == preset) return DeletePresetAt(i);
}

// Cleared first so the current pointer never points at a destroyed preset.
void CResourceMixerViewerDoc::DeleteAllPresets() {
    m_pCurrentPreset = nullptr;
    while (!m_presets.empty()) {
        // Each preset, last first, leaves the list before it is destroyed at the end of the
        // iteration, for the same reason as in DeletePresetAt: its modules then see only the
        // presets still held.
        std::unique_ptr<CResourceMixerPreset> preset = std::move(m_presets.back());
        m_presets.pop_back();
    }
}

// Any change of the current preset, including to null, marks the document modified; no message is
// posted here.
void CResourceMixerViewerDoc::SetCurrentPreset(CResourceMixerPreset* preset) {
    MarkModified();
    m_pCurrentPreset = preset;
}

std::size_t CResourceMixerViewerDoc::TotalLineCount() const {
    std::size_t count = 0;
    for (const auto& preset : m_presets) count += preset->LineCount();
    return count;
}

EDisplayMode CResourceMixerViewerDoc::DisplayMode() {
    // The mixer zone adds 2 and the properties zone 1: both checked gives 3, the mixer zone alone
    // gives 2.
    const std::uint32_t mode = (m_bIsMixerZoneCheckedInMenu ? 2u : 0u) | (m_bIsPropZoneCheckedInMenu ? 1u : 0u);
    if (mode != 0) return static_cast<EDisplayMode>(mode);
    // With neither checked, the properties flag is set as a side effect, so the menu state matches
    // the returned mode.
    m_bIsPropZoneCheckedInMenu = 1;
    return DISPLAY_MODE_PROPERTIES;
}

void CResourceMixerViewerDoc::TogglePropertiesZone() {
    // Traced: checked with the mixer zone on goes to 0; checked with the mixer zone off stays 1;
    // unchecked goes to 1.
    bool checked = m_bIsPropZoneCheckedInMenu != 0;
    if (checked && !m_bIsMixerZoneCheckedInMenu) checked = false;  // it cannot go while the mixer zone is off
    m_bIsPropZoneCheckedInMenu = checked ? 0 : 1;
    MarkModified();
    ReapplyDisplayMode();
}

void CResourceMixerViewerDoc::ToggleMixerZone() {
    m_bIsMixerZoneCheckedInMenu = m_bIsMixerZoneCheckedInMenu ? 0 : 1;
    MarkModified();
    // Switching the mixer zone off while the properties zone is also off hands over to
    // TogglePropertiesZone. That call checks the properties zone and reapplies the mode, so a
    // toggle never leaves both zones off.
    if (!m_bIsMixerZoneCheckedInMenu && !m_bIsPropZoneCheckedInMenu) return TogglePropertiesZone();
    ReapplyDisplayMode();
}

void CResourceMixerViewerDoc::ToggleButtonZone() {
    // Only the flag changes: the button zone is not part of the display mode, so no module is
    // updated.
    m_bIsBtnZoneCheckedInMenu = m_bIsBtnZoneCheckedInMenu ? 0 : 1;
    MarkModified();
}

void CResourceMixerViewerDoc::ReapplyDisplayMode() {
    // Without a current preset nothing is updated, not even the properties flag that DisplayMode
    // may set.
    if (!m_pCurrentPreset) return;
    // Read once for all modules; DisplayMode may check the properties zone when both zones are
    // off.
    const EDisplayMode mode = DisplayMode();
    for (std::size_t i = 0; i < m_pCurrentPreset->ModuleCount(); ++i) m_pCurrentPreset->ModuleAt(i)->SetDisplayMode(mode);
}

namespace {

// Fills the string table's message with the name, cut to fit 512 bytes, and shows it as a warning
// when there is a prompt. It always returns false, so callers can return its result directly.
bool RefuseName(const std::string& name, IPrompt* prompt) {
    char text[512];
    std::snprintf(text, sizeof text, QvString(IDS_NAME_ALREADY_EXISTS), name.c_str());
    if (prompt) prompt->Show(PROMPT_WARNING, text);
    return false;
}

}  // namespace

bool CResourceMixerViewerDoc::RenamePreset(CResourceMixerPreset& preset, const std::string& name, IPrompt* prompt) {
    // Renaming to the present name succeeds at once; otherwise the search below would find the
    // preset itself and refuse.
    if (name == preset.Name()) return true;
    if (FindPresetIndex(name) >= 0) return RefuseName(name, prompt);
    preset.SetName(name);
    return true;
}

bool CResourceMixerViewerDoc::RenameLine(CMixerLineDoc& line, const std::string& name, IPrompt* prompt) {
    // Line names are checked only within the line's own preset, so another preset may use the same
    // name.
    CMixerLineDoc* holder = line.Preset()->FindLineByName(name);
    // Finding the line itself is no clash, so renaming a line to its own name passes and still
    // posts the renamed message.
    if (holder && holder != &line) return RefuseName(name, prompt);
    line.SetName(name);
    line.Preset()->PostToWindow(WM_MIXER_LINE_EDITED, line.Id(), MIXER_LINE_RENAMED);
    return true;
}

void CResourceMixerViewerDoc::ShowLine(CMixerLineDoc& line, bool visible) {
    line.SetVisible(visible);
    line.Preset()->PostToWindow(WM_MIXER_LINE_EDITED, line.Id(), MIXER_LINE_VISIBILITY);
}

void CResourceMixerViewerDoc::DeleteCurrentPreset() {
    if (!m_pCurrentPreset) return;
    // The scan keeps the last match; each preset sits in the list once, so that is its only
    // position.
    int index = -1;
    for (std::size_t i = 0; i < m_presets.size(); ++i)
        if (m_presets[i].get() == m_pCurrentPreset) index = static_cast<int>(i);
    // A current pointer that is not in the list is left untouched.
    if (index < 0) return;
    DeletePresetAt(static_cast<std::size_t>(index));
    // The preset that moved into the deleted slot becomes current, else the new last one. With A,
    // B, C and B current, C follows; with C current, B follows; deleting the only preset leaves
    // none.
    CResourceMixerPreset* next = m_presets.empty() ? nullptr
                                 : static_cast<std::size_t>(index) < m_presets.size()
                                     ? m_presets[static_cast<std::size_t>(index)].get()
                                     : m_presets.back().get();
    SetCurrentPreset(next);
    // Id 0 tells the window that no preset is current.
    if (m_pWindow) m_pWindow->PostMessage(WM_MIXER_PRESET_CHANGED, next ? next->Id() : 0, 0);
}

void CResourceMixerViewerDoc::Output(const std::string& text, bool show) const {
    if (m_pHost) m_pHost->AppendOutput(text, show);
}

int CResourceMixerViewerDoc::CheckCoherence() {
    Output("------ Check coherence started : All Mixer Resource Presets ------\r\n", false);
    Output("Checking...\r\n", false);
    // Holds the first module met for each resource id, going through the presets in order; later
    // modules are compared with it, not with each other.
    std::unordered_map<std::uint32_t, const CMixerModuleDoc*> first;
    int errors = 0;
    for (const auto& preset : m_presets)
        for (std::size_t i = 0; i < preset->ModuleCount(); ++i) {
            const CMixerModuleDoc* module = preset->ModuleAt(i);
            const auto [seen, added] = first.emplace(module->ResourceId(), module);
            // Traced: a resource at volumes 1.0, 0.5, 0.5 in three presets gives 2 errors, one for
            // each module that differs from the first; volumes are compared with ==.
            if (added || seen->second->Volume() == module->Volume()) continue;
            std::string text = "Error: Multiple volume value for resource : " + std::to_string(module->ResourceId()) + " (" +
                               module->Resource().csResourceName + ") Preset : " + preset->Name() + "\r\n";
            Output(text, true);
            ++errors;
        }
    Output(std::string(QvString(IDS_OUTPUT_DONE)), false);
    Output(errors == 0 ? std::string("Check coherence succeeded (0 Errors)\r\n\r\n")
                       : "Check coherence failed (" + std::to_string(errors) + " Errors)\r\n\r\n",
           false);
    // Only the report is written; nothing in the presets changes.
    return errors;
}

// Asks every module of every preset, in preset order, to request its push; nothing runs until a
// flush.
void CResourceMixerViewerDoc::RequestAllPushes() {
    for (const auto& preset : m_presets)
        for (std::size_t i = 0; i < preset->ModuleCount(); ++i) preset->ModuleAt(i)->RequestPush();
}

bool CResourceMixerViewerDoc::SendAllToEngine() {
    RequestAllPushes();
    bool all = true;
    // Every outcome is checked even after a failure; with nothing queued the result is true.
    for (const SMixerPushOutcome& outcome : FlushPushes()) all = outcome.bTook && all;
    return all;
}

std::size_t CResourceMixerViewerDoc::PushCurrentPreset(bool askAgain) {
    // Without a current preset nothing is queued and 0 is returned.
    if (!m_pCurrentPreset) return 0;
    std::size_t queued = 0;
    for (std::size_t i = 0; i < m_pCurrentPreset->ModuleCount(); ++i) {
        CMixerModuleDoc& module = *m_pCurrentPreset->ModuleAt(i);
        SMixerPushState state = module.PushState();
        const auto held = m_engineHas.find(state.ulResourceId);
        // A push is needed when the engine is not known to hold the resource, or when it holds a
        // mix that SameMix finds different.
        const bool push = held == m_engineHas.end() || !held->second.SameMix(state);
        // With askAgain every strip is asked; otherwise only strips whose flag ForgetEngineState
        // has cleared since their last question.
        const bool ask = askAgain || !module.PlayingAsked();
        // Traced: a mix held and unchanged, with the strip already asked and no askAgain, is
        // skipped. The same case with askAgain queues a query-only request.
        if (!push && !ask) continue;
        module.SetPlayingAsked(true);
        if (push) {
            module.NoteInEngine(true);  // under control from its first push, as RequestPush
            // The playing question rides on the push only when one is due.
            state.bQueryPlaying = ask;
        } else {
            // The held mix is unchanged, so only the playing question goes; ApplyPushOutcomes
            // leaves the held record alone for such requests.
            state.bQueryOnly = true;
        }
        QueuePush(state);
        ++queued;
    }
    return queued;
}

// Covers every preset, not just the current one, so after a switch the next PushCurrentPreset asks
// again.
void CResourceMixerViewerDoc::ForgetEngineState() {
    m_engineHas.clear();
    for (const auto& preset : m_presets)
        for (std::size_t i = 0; i < preset->ModuleCount(); ++i) preset->ModuleAt(i)->SetPlayingAsked(false);
}

bool CResourceMixerViewerDoc::QueueEngineRelease() {
    // Nothing is released when the desk never asked for a release or the user keeps the mix in the
    // game; false is returned and the held records stay.
    if (!m_bReleasedAtDisconnect || KeepsMixInGame(m_pStore)) return false;
    std::set<std::uint32_t> held;
    // Ids come from both the engine's answers and the modules' own flags; the set merges
    // duplicates and sends the removals in ascending id order.
    for (const auto& [id, state] : m_engineHas) held.insert(id);
    for (const auto& preset : m_presets)
        for (std::size_t i = 0; i < preset->ModuleCount(); ++i) {
            CMixerModuleDoc& module = *preset->ModuleAt(i);
            if (module.InEngine()) held.insert(module.ResourceId());
            // Each module's flag is cleared, whether or not it was in the engine.
            module.NoteInEngine(false);
        }
    ForgetEngineState();
    for (std::uint32_t id : held) {
        SMixerPushState removal;
        removal.ulResourceId = id;
        removal.bRemove = true;
        m_pushes.Post(removal);  // in place of a push still waiting for the resource
    }
    return !held.empty();
}

void CResourceMixerViewerDoc::QueuePush(const SMixerPushState& state) {
    // The host is asked to schedule a flush only when Post returns true, so the requests of one
    // turn share a single flush.
    if (m_pushes.Post(state) && m_pHost) m_pHost->SchedulePushFlush();
}

std::vector<SMixerPushOutcome> CResourceMixerViewerDoc::FlushPushes() {
    const std::vector<SMixerPushState> states = m_pushes.Take();
    // An empty queue returns at once without any engine call, as in the destructor when nothing
    // waits.
    if (states.empty()) return {};
    std::vector<SMixerPushOutcome> outcomes;
    // With no host, the same push run happens directly with a null commander.
    CResMixerCommander* commander = m_pHost ? m_pHost->MixerCommander() : nullptr;
    if (m_pHost) m_pHost->RunEngineCalls([&] { outcomes = RunMixerPushes(commander, states); });
    else outcomes = RunMixerPushes(nullptr, states);
    // The held record and the modules are updated before the caller sees the outcomes.
    ApplyPushOutcomes(outcomes);
    return outcomes;
}

void CResourceMixerViewerDoc::ApplyPushOutcomes(const std::vector<SMixerPushOutcome>& outcomes) {
    bool answered = false;
    for (const SMixerPushOutcome& outcome : outcomes) {
        const SMixerPushState& request = outcome.request;
        if (request.bRemove) {
            // A removal the engine refused keeps its record, so later pushes still compare against
            // the old mix as held.
            if (outcome.bTook) m_engineHas.erase(request.ulResourceId);
            continue;
        }
        if (!request.bQueryOnly) {
            // Held only when the engine took the resource and every value: anything
            // less goes again with the next push of the preset.
            if (outcome.bTook && outcome.bInEngine) m_engineHas[request.ulResourceId] = request;
            else m_engineHas.erase(request.ulResourceId);
        }
        // Modules are found by preset id and resource id. A request whose preset or module has
        // gone still updates the held record above, but reaches no module.
        const CResourceMixerPreset* preset = FindPresetById(request.ulPresetId);
        CMixerModuleDoc* module = preset ? preset->FindModuleByResourceId(request.ulResourceId) : nullptr;
        if (!module) continue;
        // Query-only outcomes leave the module's in-engine flag as it was.
        if (!request.bQueryOnly) module->NoteInEngine(outcome.bInEngine);
        if (outcome.ePlaying != PLAYING_UNKNOWN) {
            module->NotePlayingAnswer(outcome.ePlaying);
            answered = true;
        }
    }
    // One message for the whole batch, and only when some playing answer arrived.
    if (answered && m_pWindow) m_pWindow->PostMessage(WM_MIXER_PLAYING_ANSWERED, 0, 0);
}

bool CResourceMixerViewerDoc::SaveAllInEditor() {
    // The coherence report is written first, but conflicts do not stop the save.
    CheckCoherence();
    bool all = true;
    // The preset's call stands before &&, so every preset is saved even after one fails.
    for (const auto& preset : m_presets) all = preset->SaveInEditor() && all;
    return all;
}

bool CResourceMixerViewerDoc::RestoreAllFromEditor() {
    CheckCoherence();
    bool all = true;
    for (const auto& preset : m_presets) all = preset->RestoreFromEditor() && all;
    return all;
}

bool CResourceMixerViewerDoc::ResourceInEngine(std::uint32_t resourceId) const {
    // Through the presets' indexes: removing a preset of thousands of modules stays linear.
    for (const auto& preset : m_presets)
        if (const CMixerModuleDoc* module = preset->FindModuleByResourceId(resourceId); module && module->InEngine())
            return true;
    return false;
}

void CResourceMixerViewerDoc::SetWindow(IMessageTarget* window) {
    // The document keeps the window for presets made later, since NewPreset hands it on, and
    // passes it to every existing preset now.
    m_pWindow = window;
    for (const auto& preset : m_presets) preset->SetWindow(window);
}
