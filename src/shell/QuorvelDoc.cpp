#include "shell/QuorvelDoc.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <chrono>
#include <future>

#include "base/StringTable.h"
#include "base/Version.h"
#include "live/AtomicLoadingCommander.h"
#include "live/ObjectCommander.h"
#include "live/ResMixerCommander.h"
#include "live/VoiceListCommander.h"
#include "loggers/AtomicLoadingLogger.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "mixer/ResMixerSource.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "propagation/PropSceneSource.h"
#include "shell/BudgetNames.h"
#include "shell/CaptureRecords.h"
#include "shell/PolledRows.h"
#include "shell/ViewerDocFactory.h"

namespace {

// The viewers asked to store their screen state before a save, in this order.
constexpr EViewerKind kScreenStateKinds[] = {
    VIEWER_EVENT_LOGGER, VIEWER_RESOURCE_LOGGER, VIEWER_ATOMIC_LOADING_LOGGER, VIEWER_ATOMIC_LOADING_VIEWER,
    VIEWER_OBJECTS,      VIEWER_VOICE_LIST,      VIEWER_PROPAGATION,
};

}  // namespace

CQuorvelDoc::CQuorvelDoc(CKeyStore& store, IPrompt* prompt) : m_store(store), m_pPrompt(prompt) {
    m_frameRelay.SetWatcher([this](std::uint32_t message) {
        if (message == UM_CONNECTION_LOST) m_session.NoteConnectionLost();
    });
    m_session.Tap().SetListener(&m_budgetWatch, SESSION_LISTENER_BUDGET);
}

CQuorvelDoc::~CQuorvelDoc() { DeleteContents(); }

CConnectionViewDoc* CQuorvelDoc::Connections() const { return ViewerDoc<CConnectionViewDoc>(VIEWER_CONNECTION_RECORDS); }

void CQuorvelDoc::SetModifiedFlag(bool modified) {
    if (m_bModified == modified) return;
    m_bModified = modified;
    RefreshStatus();
}

std::string CQuorvelDoc::ConnectionName() const {
    std::lock_guard lock(m_nameLock);
    return m_csConnectionName;
}

CLoggerSource* CQuorvelDoc::SourceListeningTo(std::uint32_t listenerKind) const {
    CLoggerSource* found = nullptr;
    m_sources.ForEach([&](int, CLoggerSource& source) {
        if (source.ListenerKind() == listenerKind) found = &source;
    });
    return found;
}

void CQuorvelDoc::RemoveView(IDocumentView* view) { std::erase(m_views, view); }

bool CQuorvelDoc::CreateViewerDocs() {
    for (EViewerKind kind : kViewerDocKinds) AddViewerDoc(MakeViewerDoc(kind, m_store, m_pPrompt, this));
    return true;
}

void CQuorvelDoc::CreateSourcesAndCommanders() {
    // The propagation scene's source (4) joins with its viewer.
    m_sources.Set(SOURCE_EVENTS, std::make_unique<CEventLoggerSource>(this));
    m_sources.Set(SOURCE_RESOURCES, std::make_unique<CResourceLoggerSource>(this));
    m_sources.Set(SOURCE_ATOMIC_LOADING, std::make_unique<CAtomicLoadingLoggerSource>(this));
    m_sources.Set(SOURCE_MIXER, std::make_unique<CResMixerSource>(this));
    m_sources.Set(SOURCE_SCENE, std::make_unique<CPROPSceneSource>(this));
    m_commanders.Set(COMMANDER_MIXER, std::make_unique<CResMixerCommander>(this));
    m_commanders.Set(COMMANDER_ATOMIC_LOADING, std::make_unique<CAtomicLoadingCommander>(this));
    m_commanders.Set(COMMANDER_OBJECTS, std::make_unique<CObjectCommander>(this));
    m_commanders.Set(COMMANDER_VOICES, std::make_unique<CVoiceListCommander>(this));
    // The session hears every notification and every poll, whoever asked for it.
    m_sources.ForEach([this](int, CLoggerSource& source) { source.SetTap(&m_session.Tap()); });
    m_session.ObservePolls(*GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES),
                           *GetCommanderOf<CObjectCommander>(COMMANDER_OBJECTS),
                           *GetCommanderOf<CAtomicLoadingCommander>(COMMANDER_ATOMIC_LOADING));
}

bool CQuorvelDoc::UserWantsCommander(ECommanderKey key) const {
    const auto viewOpen = [this](EViewerKind kind) {
        const SModule* module = FindModule(kind);
        return module && module->pszViewClass && m_pTabs->LoadedFlag(module->pszViewClass) != 0;
    };
    // The desk asks the voices whether its resources play.
    if (key == COMMANDER_VOICES && viewOpen(VIEWER_RESOURCE_MIXER)) return true;
    for (const SModule& module : Modules())
        if (module.eCommander == key && (m_switchedOn.count(module.eKind) || viewOpen(module.eKind))) return true;
    return false;
}

INameResolver* CQuorvelDoc::NameResolver() {
    if (m_pNameResolver) return m_pNameResolver;
    return m_editorLink.IsOpen() ? &m_editorLink : nullptr;
}

namespace {

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string CQuorvelDoc::ProjectRelative(const std::string& file) const {
    // A relative path is the project file's neighbour, so that a project and its LCB
    // file or budget can move together (the demo project does).
    const std::filesystem::path path = file;
    if (path.empty() || path.is_absolute() || m_csPathName.empty()) return path.string();
    return (std::filesystem::path(m_csPathName).parent_path() / path).lexically_normal().string();
}

std::string CQuorvelDoc::LcbPath() const { return ProjectRelative(m_settings.LCBProjectFile()); }

std::string CQuorvelDoc::BudgetPath() const { return ProjectRelative(m_settings.BudgetFile()); }

void CQuorvelDoc::ApplyBudget() {
    m_budget.reset();
    if (!m_settings.BudgetFile().empty()) {
        SBudget budget;
        SBudgetError error;
        if (ReadBudgetFile(BudgetPath(), budget, error) &&
            ResolveBudgetNames(budget, EditorBudgetNames(m_editorLink, m_editorGroups), error)) {
            AppendOutput("Budget " + BudgetPath() + " holds the session from now on.\r\n", false);
            m_budget = std::move(budget);
        } else {
            // Said where it is seen, without a dialog: a session may be running.
            AppendOutput("Budget refused, nothing is checked: " + error.Text() + "\r\n", true);
            SetStatusMessage("Budget refused: " + error.Text());
        }
    }
    m_budgetWatch.SetBudget(WatchedBudget());
    const bool hold = m_budgetWatch.NeedsPolls();
    if (hold != m_bBudgetHoldsPolls) HoldSessionPolls(hold);
    m_bBudgetHoldsPolls = hold;
}

void CQuorvelDoc::CheckProjectBudget() {
    if (m_bChecksBudget) return;
    m_bChecksBudget = true;
    m_budgetWatch.SetBudget(WatchedBudget());
    const bool hold = m_budgetWatch.NeedsPolls();
    if (hold != m_bBudgetHoldsPolls) HoldSessionPolls(hold);
    m_bBudgetHoldsPolls = hold;
}

void CQuorvelDoc::AdvanceBudgetClock() {
    if (!m_capture) m_budgetWatch.AdvanceTo(WallClockMs());
}

void CQuorvelDoc::ShowBudgetBreaches() {
    for (const SBreach& breach : m_budgetWatch.TakeBreaches()) {
        m_session.Timeline().AddMarker(BreachTimeMs(breach), TIMELINE_MARKER_BREACH, BreachMarkerText(breach));
        AppendOutput(BreachOutputLine(breach) + "\r\n", false);
    }
}

std::string CQuorvelDoc::EditorPaneText() const {
    if (!m_editorLink.IsOpen()) return "LCB NOT OPEN";
    std::string access;
    if (m_settings.ReadFromCueforge()) access += "R";
    if (m_settings.WriteToCueforge()) access += "W";
    return m_editorLink.ProjectPath() + " (" + access + ")";
}

void CQuorvelDoc::OpenEditorLink(bool log) {
    m_editorLink.Close();
    m_editorGroups.clear();
    const std::string path = LcbPath();
    const bool access = (m_settings.ReadFromCueforge() || m_settings.WriteToCueforge()) && FileExists(path);
    if (!access) return;
    if (log) AppendOutput(QvString(IDS_OUTPUT_OPEN_WITH_CUEFORGE), true);
    if (m_editorLink.Open(path) != 0) {
        // Said, with the reason, rather than a "Done" over nothing.
        AppendOutput("Cannot open the LCB file: " + m_editorLink.LastError() + "\r\n", true);
        SetStatusMessage("Cannot open the LCB file " + path);
        return;
    }
    if (log) AppendOutput(QvString(IDS_OUTPUT_DONE), false);
    m_editorGroups = m_editorLink.ReadGroups(m_settings.ReadFromCueforge() != 0,
                                             [this](const std::string& text, bool show) { AppendOutput(text, show); });
}

void CQuorvelDoc::ApplyProjectSettings() {
    const std::string path = LcbPath();
    const bool access = (m_settings.ReadFromCueforge() || m_settings.WriteToCueforge()) && FileExists(path);
    if (!(access && m_editorLink.IsOpen() && m_editorLink.ProjectPath() == path)) OpenEditorLink(true);
    ApplyBudget();
    ApplyHistoryBudget();
    UpdateViews(0);
}

void CQuorvelDoc::BoundHistories() {
    m_bBoundsHistories = true;
    ApplyHistoryBudget();
}

void CQuorvelDoc::ApplyHistoryBudget() {
    if (!m_bBoundsHistories) return;
    const std::size_t bytes = m_settings.HistoryBudgetBytes();
    for (int key : {SOURCE_EVENTS, SOURCE_RESOURCES, SOURCE_ATOMIC_LOADING})
        if (CLoggerSource* source = m_sources.Get(key)) source->SetMemoryBudget(bytes);
}

CResMixerCommander* CQuorvelDoc::MixerCommander() const {
    // No engine call while the link is down: closing a project whose engine died
    // must not wait a call time-out per module.
    if (m_eConnectionState != CONNECTION_ESTABLISHED) return nullptr;
    return GetCommanderOf<CResMixerCommander>(COMMANDER_MIXER);
}

void CQuorvelDoc::SchedulePushFlush() {
    if (m_pFrame) m_pFrame->PostMessage(UM_MIXER_PUSHES_WAITING, 0, 0);
}

void CQuorvelDoc::FlushMixerPushes() {
    auto* mixer = ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    if (!mixer) return;
    std::vector<SMixerPushState> states = mixer->TakePushes();
    if (states.empty()) return;
    CResMixerCommander* commander = MixerCommander();  // none while the link is down
    if (commander) NoteMixerPushes(states);
    m_callThread.Post([this, commander, states = std::move(states)] {
        std::vector<SMixerPushOutcome> outcomes = RunMixerPushes(commander, states);
        {
            std::lock_guard lock(m_outcomeLock);
            m_pushOutcomes.insert(m_pushOutcomes.end(), outcomes.begin(), outcomes.end());
        }
        m_frameRelay.PostMessage(UM_MIXER_PUSHES_DONE, 0, 0);
    });
    if (!m_pFrame) {  // no frame to tell: wait here
        m_callThread.Drain();
        ApplyMixerPushOutcomes();
    }
}

void CQuorvelDoc::NoteMixerPushes(const std::vector<SMixerPushState>& states) {
    auto* mixer = ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    const auto presetName = [mixer](std::uint32_t id) {
        const CResourceMixerPreset* preset = mixer ? mixer->FindPresetById(id) : nullptr;
        return preset ? preset->Name() : std::string();
    };
    m_session.NoteMixerPushes(states, presetName);
}

void CQuorvelDoc::ApplyMixerPushOutcomes() {
    std::vector<SMixerPushOutcome> outcomes;
    {
        std::lock_guard lock(m_outcomeLock);
        outcomes.swap(m_pushOutcomes);
    }
    if (auto* mixer = ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER)) mixer->ApplyPushOutcomes(outcomes);
}

IEngineModule* CQuorvelDoc::EngineModuleOf(int viewerKind) const {
    const SModule* module = FindModule(viewerKind);
    if (!module) return nullptr;
    switch (module->eNavigator) {
        case NAV_COMMANDER: return GetViewerDoc(module->eKind) ? GetCommander(module->eCommander) : nullptr;
        case NAV_SOURCE: {
            CLoggerSource* source = GetLoggerSource(module->eSource);
            return source && source->IsSwitchable() ? source : nullptr;
        }
        default: return nullptr;
    }
}

RpcResult CQuorvelDoc::SwitchModule(int viewerKind, bool on) {
    IEngineModule* module = EngineModuleOf(viewerKind);
    if (!module) return RPC_E_INVALIDARG;
    const RpcResult result = module->Enable(on);
    if (RpcFailed(result)) return result;
    const bool changed = on ? m_switchedOn.insert(viewerKind).second : m_switchedOn.erase(viewerKind) != 0;
    if (changed) SetModifiedFlag(true);
    return result;
}

void CQuorvelDoc::SwitchOnAgain() {
    for (int kind : m_switchedOn) {
        IEngineModule* module = EngineModuleOf(kind);
        if (!module || module->IsEnabled()) continue;
        const RpcResult result = module->Enable(true);
        if (RpcFailed(result)) {
            char text[256];
            std::snprintf(text, sizeof text, "Cannot switch %s on again (error 0x%08X).\r\n", module->GetName().c_str(),
                          static_cast<unsigned>(result));
            AppendOutput(text, false);
        }
    }
}

bool CQuorvelDoc::OnNewDocument() {
    DeleteContents();
    m_csPathName.clear();
    CreateViewerDocs();
    m_viewerDocs.ForEach([this](int, CViewerDoc& doc) { doc.Initialise(this); });
    CreateSourcesAndCommanders();
    ApplyHistoryBudget();
    OpenEditorLink(false);
    m_bModified = false;
    RefreshStatus();
    return true;
}

void CQuorvelDoc::DeleteContents() {
    StopLink();
    // The sources and commanders below go after the link that feeds and calls them;
    // the teardown cuts every connection first, so this does not wait on the engine.
    m_teardown.Drain();
    // Both go before the sources they are tapped into and feed.
    StopRecording();
    CloseCapture();
    m_pTabs->CloseAll();
    // Whatever still holds them, the session's polls end with the commanders they ask.
    m_session.StopPolls();
    m_bBudgetHoldsPolls = false;
    m_callThread.Drain();  // what the closed views asked of the commanders
    m_sources = TIntTable<CLoggerSource>();
    m_commanders = TIntTable<CEngineCommander>();
    for (int kind : m_viewerDocs.Keys()) {
        std::unique_ptr<CViewerDoc> doc = m_viewerDocs.Remove(kind);
        doc->Reset();
    }
    m_settings.ClearEditorSettings();
    m_switchedOn.clear();
    m_editorLink.Close();
    m_editorGroups.clear();
    m_budget.reset();
    m_budgetWatch.SetBudget(nullptr);
    m_session.Clear();
}

bool CQuorvelDoc::OnOpenDocument(const std::string& path) {
    // A file that cannot be read, or is not a project at all, leaves the open project,
    // its tabs and its connection as they are.
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadProjectBytes(path, &bytes, &error)) {
        if (m_pPrompt) m_pPrompt->Show(PROMPT_ERROR, error);
        return false;
    }
    CProjectFile file(*this);
    int code = file.Parse(std::move(bytes));
    if (code != LOAD_OK) {
        ShowLoadFailure(code);
        return false;
    }
    const std::int32_t port = m_settings.LocalPort();
    DeleteContents();
    m_bModified = true;
    code = file.Fill();
    if (code != LOAD_OK) {
        ShowLoadFailure(code);
        // Whatever was read before the failing step goes: the user gets a new project
        // with the port the previous one had.
        OnNewDocument();
        m_settings.RestoreLocalPort(port);
        return false;
    }
    m_csPathName = path;
    ApplyHistoryBudget();
    OpenEditorLink(false);
    ApplyBudget();
    // Reading the editor project brings the Output viewer forward; the project's own
    // tab is what the user left in front.
    if (!file.ActiveViewer().empty()) m_pTabs->OpenViewer(file.ActiveViewer());
    m_bModified = false;
    return true;
}

bool CQuorvelDoc::OnSaveDocument(const std::string& path) {
    for (int kind : kScreenStateKinds)
        if (GetViewerDoc(kind) && !m_pTabs->StoreScreenState(kind)) break;
    std::string error;
    if (!CProjectFile(*this).Write(path, &error)) {
        if (m_pPrompt) m_pPrompt->Show(PROMPT_ERROR, error);
        return false;
    }
    m_csPathName = path;
    m_bModified = false;
    return true;
}

void CQuorvelDoc::ShowLoadFailure(int code) {
    const char* message = LoadCodeMessage(code);
    if (*message && m_pPrompt) m_pPrompt->Show(PROMPT_ERROR, message);
}

void CQuorvelDoc::SetStatusMessage(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "<%02d:%02d:%02d> ", local.tm_hour, local.tm_min, local.tm_sec);
    m_csStatusText = stamp + (text.empty() ? std::string("Ready") : text);
    RefreshStatus();
}

void CQuorvelDoc::AppendOutput(const std::string& text, bool show) {
    m_csOutputText += text;
    // A newly opened Output viewer shows the whole text; an open one only gets the
    // new text, so that a long output costs no more per line than a short one.
    const bool open = m_pTabs->LoadedFlag(QV_OUTPUT_VIEW_CLASS) != 0;
    if (show) m_pTabs->OpenViewer(QV_OUTPUT_VIEW_CLASS);
    else if (!open) m_pTabs->OpenViewerBehind(QV_OUTPUT_VIEW_CLASS);
    if (open) m_pTabs->AppendOutput(text);
}

void CQuorvelDoc::ClearOutput() {
    m_csOutputText.clear();
    m_pTabs->ShowOutput(m_csOutputText);
}

void CQuorvelDoc::RefreshStatus() {
    if (m_pFrame) m_pFrame->SendMessage(UM_STATUS_REFRESH, 0, 0);
}

RpcResult CQuorvelDoc::StartLink() {
    m_teardown.Drain();
    m_worker.SetCallbacksFrom(m_settings.AcceptCallbacksFrom());
    return m_worker.Start(m_settings.LocalPort(), &m_frameRelay);
}

RpcResult CQuorvelDoc::CreateRemoteObject(const GUID& classId, const GUID& interfaceId, void** out) {
    if (m_callThread.IsCallingThread()) {
        const RpcResult attached = m_worker.AttachCallingThread();
        if (RpcFailed(attached)) return attached;
    }
    return m_worker.CreateRemoteObject(classId, interfaceId, out);
}

void CQuorvelDoc::StopLink() {
    Disconnect();
    // Every connection is cut first, so that the calls under way on the engine-call
    // thread end now rather than at their time-out; the worker's instance is replaced
    // by Stop, so nothing may be calling through it by then.
    m_teardown.Post([this] {
        m_worker.Sever();
        m_callThread.Drain();
        m_worker.Stop();
    });
    if (std::this_thread::get_id() != m_userThread) m_teardown.Drain();
}

RpcResult CQuorvelDoc::Connect(const std::string& address, std::int32_t port, const std::string& name,
                               const std::atomic<bool>* cancel) {
    if (m_eConnectionState != CONNECTION_NONE) return E_FAIL;
    m_teardown.Drain();  // the root of the last connection is let go first
    m_eConnectionState = CONNECTION_PENDING;
    const RpcResult r = m_worker.Connect(address, port, cancel);
    if (RpcFailed(r)) {
        m_eConnectionState = CONNECTION_NONE;
        return r;
    }
    m_eConnectionState = CONNECTION_ESTABLISHED;
    {
        std::lock_guard lock(m_nameLock);
        m_csConnectionName = name;
    }
    // Marked once the engine's version is known (the connection's completion reads it).
    m_session.NoteConnected();
    RefreshStatus();
    return 0;
}

void CQuorvelDoc::Disconnect() {
    if (m_eConnectionState == CONNECTION_NONE) return;
    // The user's disconnection is no loss; a loss reported after it is not marked.
    m_session.NoteDisconnected();
    // The mix the desk put into the engine's mixer leaves it ahead of the link, so that
    // its mutes and solos end with the session; the teardown gives those calls a moment.
    std::shared_future<void> released;
    if (auto* mixer = ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
        mixer && m_eConnectionState == CONNECTION_ESTABLISHED && mixer->QueueEngineRelease()) {
        auto done = std::make_shared<std::promise<void>>();
        released = done->get_future().share();
        const auto release = [commander = MixerCommander(), removals = mixer->TakePushes(), done] {
            RunMixerPushes(commander, removals);
            done->set_value();
        };
        if (!m_callThread.Post(release)) done->set_value();
    }
    // The polled commanders let go of their objects on the engine-call thread, after
    // any poll under way; StopLink waits for them before the link goes.
    m_commanders.ForEach([](int, CEngineCommander& commander) { commander.SwitchOffWithoutWaiting(); });
    // The engine forgets its listeners with the link; so do the sources.
    m_sources.ForEach([](int, CLoggerSource& source) { source.ForgetEngine(); });
    ReleaseEngineInfo();
    DetachCallingThread();
    // The worker's thread may be waiting on an engine stopped at a breakpoint: the
    // window does not wait for it.
    m_teardown.Post([this, released] {
        // Then the cut ends whatever of the release still waits on an engine that does not answer.
        if (released.valid()) released.wait_for(std::chrono::milliseconds(QV_MIXER_RELEASE_MS));
        m_worker.Disconnect();
    });
    m_eConnectionState = CONNECTION_NONE;
    {
        std::lock_guard lock(m_nameLock);
        m_csConnectionName.clear();
        m_csEngineVersion.clear();
    }
    RefreshStatus();
}

std::vector<std::string> CQuorvelDoc::ReportRefusedCallbacks() {
    std::vector<std::string> refused = m_worker.TakeRefusedPeers();
    for (const std::string& address : refused)
        AppendOutput("Refused a connection to the callback port from " + address +
                         ": only the engine may call back (Project Settings, Accept call-backs from, widens it).\r\n",
                     false);
    return refused;
}

void CQuorvelDoc::UpdateViews(int hint) {
    for (IDocumentView* view : m_views) view->OnUpdate(hint);
}

RpcResult CQuorvelDoc::CreateEngineInfo(bool* created) {
    *created = false;
    if (m_eConnectionState != CONNECTION_ESTABLISHED) return CONN_E_NOT_CONNECTED;
    if (m_engineInfo) return 0;
    RpcPtr<INorvMonitorManager> info;
    RpcResult r = m_worker.CreateRemoteObject(INorvMonitorManager::CLSID, INorvMonitorManager::IID, info.PutVoid());
    if (RpcFailed(r)) return r;
    // The port actually listened on: the project's, or the one the system chose for port 0.
    const std::int32_t listening = m_worker.Instance()->ListeningPort();
    const std::uint32_t port = static_cast<std::uint32_t>(listening > 0 ? listening : m_settings.LocalPort());
    r = info->SetQuorvelAddress(m_worker.LocalAddress().c_str(), port);
    if (RpcFailed(r)) return r;
    m_engineInfo = std::move(info);
    *created = true;
    return 0;
}

RpcResult CQuorvelDoc::GetEngineInfo(RpcPtr<INorvMonitorManager>* out) {
    if (!out) return E_POINTER;
    if (m_eConnectionState != CONNECTION_ESTABLISHED) return CONN_E_NOT_CONNECTED;
    bool created;
    const RpcResult r = CreateEngineInfo(&created);
    if (RpcFailed(r)) return r;
    *out = m_engineInfo;
    if (created) m_engineInfo.Reset();  // the caller holds the only reference
    return 0;
}

RpcResult CQuorvelDoc::GetEngineVersion(std::string* version) {
    *version = "INVALID VERSION";
    if (m_eConnectionState != CONNECTION_ESTABLISHED) return CONN_E_NOT_CONNECTED;
    bool created;
    RpcResult r = CreateEngineInfo(&created);
    CRpcFixedText text;
    if (RpcSucceeded(r)) r = m_engineInfo->GetVersion(&text);
    if (RpcSucceeded(r)) *version = text.Get();
    if (RpcSucceeded(r)) {
        std::lock_guard lock(m_nameLock);
        m_csEngineVersion = *version;
    }
    // The first reading after a connect marks it, with the version when the engine gave it.
    if (m_session.TakeConnectMarkerDue())
        m_session.MarkConnected(m_worker.EngineAddress(), static_cast<std::uint32_t>(m_worker.EnginePort()),
                                RpcSucceeded(r) ? *version : std::string());
    return r;
}

SCaptureHeader CQuorvelDoc::SessionHeader() const {
    SCaptureHeader header;
    header.llStartMs = WallClockMs();
    header.csWriterVersion = QUORVEL_VERSION;
    if (m_eConnectionState == CONNECTION_ESTABLISHED) {
        std::lock_guard lock(m_nameLock);
        header.csEngineVersion = m_csEngineVersion;
        header.csEngineAddress = m_worker.EngineAddress();
        header.ulEnginePort = static_cast<std::uint32_t>(m_worker.EnginePort());
    }
    return header;
}

void CQuorvelDoc::KeepLastMinutes(int minutes) {
    if (m_lastMinutes) return;
    m_lastMinutes = std::make_unique<CLastMinutes>(minutes);
    m_session.Tap().SetListener(m_lastMinutes.get(), SESSION_LISTENER_RING);
}

bool CQuorvelDoc::StartRecording(const std::string& path, std::string* error) {
    if (m_recorder) {
        if (error) *error = "A capture is being recorded already (" + m_recorder->Path() + ")";
        return false;
    }
    m_recorder = CCaptureRecorder::Create(path, SessionHeader(), error);
    if (!m_recorder) return false;
    m_session.Tap().SetRecorder(m_recorder.get());
    HoldSessionPolls(true);
    return true;
}

std::unique_ptr<CCaptureRecorder> CQuorvelDoc::StopRecording() {
    if (!m_recorder) return nullptr;
    // Untapped first: a notification being recorded on the worker's thread ends before.
    m_session.Tap().SetRecorder(nullptr);
    HoldSessionPolls(false);
    m_recorder->Flush();
    return std::move(m_recorder);
}

bool CQuorvelDoc::OpenCapture(const std::string& path, std::string* error) {
    if (m_eConnectionState != CONNECTION_NONE) {
        if (error) *error = "Disconnect from the engine before opening a capture";
        return false;
    }
    // A replayed scene would be recorded as if the engine had said it again.
    if (m_recorder) {
        if (error) *error = "Stop recording before opening a capture";
        return false;
    }
    std::unique_ptr<CCaptureLoader> capture = CCaptureLoader::Open(path, error);
    if (!capture) return false;
    CloseCapture();
    m_capture = std::move(capture);
    static constexpr std::pair<ECaptureKind, int> kSources[] = {
        {CAPTURE_EVENT, SOURCE_EVENTS}, {CAPTURE_RESOURCE, SOURCE_RESOURCES}, {CAPTURE_LOADING, SOURCE_ATOMIC_LOADING}};
    for (const auto& [kind, key] : kSources)
        if (CLoggerSource* source = m_sources.Get(key)) {
            source->EmptyHistory();
            source->DropWaiting();
            source->SetReplaying(true);
        }
    // The scene is shown as the capture leaves it; the mixer's notices only had a meaning live.
    auto* scene = dynamic_cast<CPROPSceneSource*>(m_sources.Get(SOURCE_SCENE));
    if (scene) scene->Clear();
    // The timeline shows the capture's session, not what came before it.
    m_session.Timeline().Clear();
    m_capture->FeedTimeline(&m_session.Timeline());
    // Checked afresh: the capture's session, with its own times.
    m_budgetWatch.SetBudget(WatchedBudget());
    m_capture->FeedListener(&m_budgetWatch);
    m_capture->Start(
        [this](ECaptureKind kind) -> CLoggerSource* {
            for (const auto& [k, key] : kSources)
                if (k == kind) return m_sources.Get(key);
            return nullptr;
        },
        [scene](const SCaptureRecord& record) {
            if (record.eKind != CAPTURE_SCENE) return true;
            return scene && ReplaySceneNotice(*scene, static_cast<std::uint8_t>(record.values[0]), record.payload);
        },
        m_pFrame, UM_CAPTURE_LOADED);
    m_captureCursor = std::make_unique<CCaptureCursor>(
        path, [loader = m_capture.get()] { return loader->SyncPoints(); },
        CCaptureCursor::SLists{GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES),
                               GetCommanderOf<CObjectCommander>(COMMANDER_OBJECTS),
                               GetCommanderOf<CAtomicLoadingCommander>(COMMANDER_ATOMIC_LOADING),
                               [this] { return ReadsFromEditor() ? NameResolver() : nullptr; }},
        &m_callThread, m_timeLink);
    return true;
}

void CQuorvelDoc::CloseCapture() {
    m_captureCursor.reset();
    const bool open = m_capture != nullptr;
    m_capture.reset();
    // What comes next is live again: the check starts over.
    if (open) m_budgetWatch.SetBudget(WatchedBudget());
    m_sources.ForEach([](int, CLoggerSource& source) { source.SetReplaying(false); });
}
