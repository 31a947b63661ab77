#pragma once
// The project document: everything one project holds. The link with the engine
// (worker, state, engine information object), the project's settings, the logger
// sources, the commanders and the viewer documents that hold every viewer's saved
// state, the status line and the output text. New, Open and Save clear and fill it;
// its project file (CProjectFile) does the reading and writing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/IntTable.h"
#include "base/ViewerDoc.h"
#include "base/ViewerTabs.h"
#include "base/WindowMessages.h"
#include "connection/ConnectionDocument.h"
#include "connection/ConnectionViewDoc.h"
#include "connection/ConnectionWorker.h"
#include "live/CommanderHost.h"
#include "live/EngineCommander.h"
#include "loggers/LoggerSource.h"
#include "editor/EditorLink.h"
#include "guard/Budget.h"
#include "mixer/MixerHost.h"
#include "mixer/MixerPush.h"
#include "remote/NorvInterfaces.h"
#include "shell/BudgetWatch.h"
#include "shell/CaptureCursor.h"
#include "shell/CaptureLoader.h"
#include "shell/CaptureRecorder.h"
#include "shell/FrameRelay.h"
#include "shell/LastMinutes.h"
#include "shell/ProjectFile.h"
#include "shell/ProjectSettings.h"
#include "shell/ProjectSession.h"
#include "viewers/TimeLink.h"

struct IDocumentView {
    virtual void OnUpdate(int hint) = 0;

protected:
    ~IDocumentView() = default;
};

class CQuorvelDoc final : public IConnectionDocument,
                          public IEngineInfoProvider,
                          public ICommanderHost,
                          public IMixerHost,
                          private ISessionHost {
public:
    explicit CQuorvelDoc(CKeyStore& store = CKeyStore::User(), IPrompt* prompt = nullptr);
    ~CQuorvelDoc();

    // The main frame: receives UM_STATUS_REFRESH, UM_CONNECTION_LOST and
    // UM_CALLBACK_REFUSED. Once none is set, no thread posts to the old one.
    void SetFrame(IMessageTarget* frame) {
        m_pFrame = frame;
        m_frameRelay.Set(frame);
    }
    // The main view's tabs; the document keeps headless ones until it is given these.
    void SetTabs(IViewerTabs* tabs) { m_pTabs = tabs ? tabs : &m_headlessTabs; }
    IViewerTabs& Tabs() { return *m_pTabs; }
    void AddView(IDocumentView* view) { m_views.push_back(view); }
    void RemoveView(IDocumentView* view);

    // ---- document operations --------------------------------------------------------
    bool OnNewDocument();
    // False when the file could not be opened, and the user was told why. A file that
    // cannot be read or is no project leaves the open project and its connection as
    // they were; one that fails part-way leaves a new empty project.
    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    void DeleteContents();
    bool IsModified() const { return m_bModified; }
    // A change of the flag refreshes the frame, whose title shows it.
    void SetModifiedFlag(bool modified = true) override;
    const std::string& PathName() const { return m_csPathName; }

    void SetStatusMessage(const std::string& text) override;
    const std::string& StatusText() const { return m_csStatusText; }
    void AppendOutput(const std::string& text, bool show) override;
    void ClearOutput();
    const std::string& OutputText() const { return m_csOutputText; }

    CViewerDoc* GetViewerDoc(int kind) const { return m_viewerDocs.Get(kind); }
    CLoggerSource* GetLoggerSource(int kind) const { return m_sources.Get(kind); }
    CEngineCommander* GetCommander(int key) const { return m_commanders.Get(key); }
    // The source that registers as the engine's listener of this kind, or none.
    CLoggerSource* SourceListeningTo(std::uint32_t listenerKind) const;
    std::vector<int> ViewerDocKinds() const { return m_viewerDocs.Keys(); }
    // The connection records (viewer kind 9); none before New or Open.
    CConnectionViewDoc* Connections() const override;
    template <class Doc>
    Doc* ViewerDoc(int kind) const {
        return dynamic_cast<Doc*>(GetViewerDoc(kind));
    }
    template <class Commander>
    Commander* GetCommanderOf(int key) const {
        return dynamic_cast<Commander*>(GetCommander(key));
    }

    // ---- what the user switched on -----------------------------------------------------
    // The switchable source or the commander behind a navigator item, or none.
    IEngineModule* EngineModuleOf(int viewerKind) const;
    // Switches the item's module on or off and remembers the wish with the project,
    // which switches it on again after every connect; the engine's result.
    RpcResult SwitchModule(int viewerKind, bool on);
    // After a connect: switches on again what the project has on. Failures go to the
    // Output viewer.
    void SwitchOnAgain();
    const std::set<int>& SwitchedOn() const { return m_switchedOn; }
    // The mixer's engine object, only while the engine is linked.
    CResMixerCommander* MixerCommander() const override;
    // Asks the frame for a flush of the mixer's waiting pushes after this turn.
    void SchedulePushFlush() override;
    void RunEngineCalls(const std::function<void()>& job) override { m_callThread.Run(job); }
    // The waiting pushes go to the engine on the engine-call thread (the window goes
    // on); the frame then hears UM_MIXER_PUSHES_DONE and calls ApplyMixerPushOutcomes.
    void FlushMixerPushes();
    void ApplyMixerPushOutcomes();
    // Pushes about to go to the engine by another way than FlushMixerPushes (a preset
    // sent whole): the session records what they change.
    void NoteMixerPushes(const std::vector<SMixerPushState>& states);

    // ---- captures -----------------------------------------------------------------------
    // Records every notification from now on into a new capture file, through
    // reconnections, until StopRecording or the project closes; false, with the
    // reason, when the file cannot be made or a recording runs.
    bool StartRecording(const std::string& path, std::string* error);
    // The recording, its file written out and closed, for its figures; none when none ran.
    std::unique_ptr<CCaptureRecorder> StopRecording();
    const CCaptureRecorder* Recording() const { return m_recorder.get(); }
    // Opens a capture in place of the engine (not while connected or recording): the loggers'
    // histories are emptied and fill from the file in the background; the frame
    // hears UM_CAPTURE_LOADED at its end. False, with the reason, when it is refused.
    bool OpenCapture(const std::string& path, std::string* error);
    // Stops reading it; what was read stays in the histories.
    void CloseCapture();
    const CCaptureLoader* Capture() const { return m_capture.get(); }
    // A capture's header for this session now: this Quorvel, the time, and the engine
    // while one is connected.
    SCaptureHeader SessionHeader() const;

    // ---- the last minutes ---------------------------------------------------------------
    // Keeps the session's last minutes in memory from now on, fed at the session's tap
    // through every project (the application does; quorvel-cli keeps its own).
    void KeepLastMinutes(int minutes = QV_LAST_MINUTES);
    // None until kept.
    CLastMinutes* LastMinutes() const { return m_lastMinutes.get(); }

    // What ties the viewers together in time (the timeline's range, cursor and scroll); the user's thread only.
    CTimeLink& TimeLink() { return m_timeLink; }

    // ---- the session ----------------------------------------------------------------------
    // Everything this project's session brought, live or from the capture opened: fed
    // always, emptied by New, Open and opening a capture.
    CSessionTimeline& Timeline() { return m_session.Timeline(); }
    // Where the session's records meet (the timeline, the capture, one more listener).
    CSessionTap& SessionTap() { return m_session.Tap(); }
    // Counted, on the user's thread: while held (the timeline's viewer is open, or a
    // capture is recorded, which holds them itself) and the engine is connected, the
    // voices, the objects and microphones and the loaded set are polled every second
    // off the user's thread, and every poll of them (a viewer's too) goes to the
    // timeline and the capture. A list the polls switched on is switched off again
    // when the last hold goes, unless the user wants it on (switched on, or its
    // viewer open).
    void HoldSessionPolls(bool hold) { m_session.HoldPolls(hold); }
    bool SessionPollsHeld() const { return m_session.PollsHeld(); }

    // ---- project settings ---------------------------------------------------------
    CProjectSettings& Settings() { return m_settings; }
    const CProjectSettings& Settings() const { return m_settings; }
    void ApplyProjectSettings();
    // From now on (the application; quorvel-cli's sources keep no history) the event,
    // resource and atomic loading histories are held to the settings' memory budget,
    // given to them as a project is made or opened and when the settings change.
    void BoundHistories();
    // The settings' history memory to the three sources again, once bounded (Apply in the settings).
    void ApplyHistoryBudget();

    bool ReadsFromEditor() const override { return m_settings.ReadFromCueforge() != 0; }
    // The editor project's look-ups: none while no editor project is open (a test
    // may give its own).
    INameResolver* NameResolver() override;
    void SetNameResolver(INameResolver* resolver) { m_pNameResolver = resolver; }
    CEditorLink* EditorLink() override { return &m_editorLink; }
    bool EditorReadAccess() const override { return m_settings.ReadFromCueforge() != 0; }
    bool EditorWriteAccess() const override { return m_settings.WriteToCueforge() != 0; }
    const EditorGroupTree& EditorGroups() const { return m_editorGroups; }
    // Opens the project's LCB file when the settings allow reading or writing and the
    // file exists, and reads its group tree; with log, the Output viewer follows it.
    // A file that cannot be opened is said there with its reason.
    void OpenEditorLink(bool log);
    // The settings' LCB file, a relative path taken from the project file's folder.
    std::string LcbPath() const;

    // ---- the sound budget -------------------------------------------------------------
    // Reads the settings' budget file again and resolves its names against the editor
    // project (open it first). A fault is said, with its place, in the Output viewer and
    // the status bar, and no budget is checked then; none set, none is checked.
    void ApplyBudget();
    // The budget the session is held to; none when none is set or it was refused.
    const SBudget* Budget() const { return m_budget ? &*m_budget : nullptr; }
    // The settings' budget file, a relative path taken from the project file's folder.
    std::string BudgetPath() const;
    // From now on (the application; quorvel-cli holds a session to its own --budget),
    // every record and poll of the session goes to the budget's check, live through
    // the session's tap and from a capture as it is read; a budget of voices or bytes
    // loaded holds the session's polls.
    void CheckProjectBudget();
    // Time passes for the check with the live clock's second (the frame's; not while
    // a capture is open, whose own times it follows), so that a rate's breach ends
    // when no record comes.
    void AdvanceBudgetClock();
    // On UM_BUDGET_BREACHES (the user's thread): each breach told since becomes a
    // marker on the timeline and a line in the Output viewer.
    void ShowBudgetBreaches();
    // The status bar's editor pane: "LCB NOT OPEN", or the open LCB file and the
    // access the settings give ("R", "W", "RW").
    std::string EditorPaneText() const;

    // ---- connection -------------------------------------------------------------------
    // On the user's thread (the one that made the document) both return at once:
    // what waits on the engine (the worker, the engine-call thread) is let go on a
    // thread of the link's teardown. Elsewhere (the connect procedure's thread)
    // StopLink waits for it. StartLink and Connect wait for a teardown under way;
    // they never run on the user's thread.
    RpcResult StartLink() override;
    void StopLink() override;
    // Waits until the link taken down last is gone (tests, and before the sources go).
    void WaitForLinkTeardown() { m_teardown.Drain(); }
    RpcResult AttachCallingThread() override { return m_worker.AttachCallingThread(); }
    void DetachCallingThread() override { m_worker.DetachCallingThread(); }
    RpcResult Connect(const std::string& address, std::int32_t port, const std::string& name,
                      const std::atomic<bool>* cancel = nullptr) override;
    void Disconnect() override;
    RpcResult GetEngineVersion(std::string* version) override;
    EConnectionState ConnectionState() const override { return m_eConnectionState; }
    void UpdateViews(int hint) override;
    // On the engine-call thread, which registers with the link on its first open.
    RpcResult CreateRemoteObject(const GUID& classId, const GUID& interfaceId, void** out) override;
    CEngineCallThread* EngineCallThread() override { return &m_callThread; }

    // Says in the Output viewer whom the callback port refused since the last call
    // (the frame calls it on UM_CALLBACK_REFUSED); the addresses.
    std::vector<std::string> ReportRefusedCallbacks();

    RpcResult GetEngineInfo(RpcPtr<INorvMonitorManager>* out) override;
    void ReleaseEngineInfo() { m_engineInfo.Reset(); }

    // Set by the connect procedure's thread, read by the user's: a copy, under a lock.
    std::string ConnectionName() const override;
    std::int32_t LocalPort() const override { return m_settings.LocalPort(); }
    CConnectionWorker& Worker() { return m_worker; }
    const CConnectionWorker& Worker() const { return m_worker; }

private:
    friend class CProjectFile;  // fills the tables and the settings of a cleared project

    bool CreateViewerDocs();
    void AddViewerDoc(std::unique_ptr<CViewerDoc> doc) {
        const int kind = doc->ViewerKind();
        m_viewerDocs.Set(kind, std::move(doc));
    }
    void CreateSourcesAndCommanders();
    void ShowLoadFailure(int code);
    // A file of the settings: a relative path taken from the project file's folder.
    std::string ProjectRelative(const std::string& file) const;
    RpcResult CreateEngineInfo(bool* created);
    void RefreshStatus();
    // What the session asks of its project.
    bool SessionEngineLinked() const override { return m_eConnectionState == CONNECTION_ESTABLISHED; }
    CEngineCommander* SessionCommander(ECommanderKey key) const override { return GetCommander(key); }
    bool UserWantsCommander(ECommanderKey key) const override;

    CKeyStore& m_store;
    IPrompt* m_pPrompt;
    CProjectSettings m_settings{*this};
    CConnectionWorker m_worker;
    CEngineCallThread m_callThread;  // before the commanders, which it calls: it goes after them
    IMessageTarget* m_pFrame = nullptr;
    CFrameRelay m_frameRelay;  // what the link's threads post to
    // Takes the link down in the order it was let go, after the two above it uses.
    CEngineCallThread m_teardown;
    const std::thread::id m_userThread = std::this_thread::get_id();
    std::atomic<EConnectionState> m_eConnectionState{CONNECTION_NONE};  // read by the UI from any thread
    mutable std::mutex m_nameLock;
    std::string m_csConnectionName;
    TIntTable<CLoggerSource> m_sources;
    TIntTable<CEngineCommander> m_commanders;
    TIntTable<CViewerDoc> m_viewerDocs;
    RpcPtr<INorvMonitorManager> m_engineInfo;
    INameResolver* m_pNameResolver = nullptr;
    CEditorLink m_editorLink;
    EditorGroupTree m_editorGroups;
    std::string m_csStatusText = "Ready";
    std::string m_csOutputText;
    std::set<int> m_switchedOn;  // viewer kinds
    std::string m_csPathName;
    std::optional<SBudget> m_budget;
    bool m_bModified = false;
    CHeadlessTabs m_headlessTabs;
    IViewerTabs* m_pTabs = &m_headlessTabs;
    std::vector<IDocumentView*> m_views;
    std::mutex m_outcomeLock;
    std::vector<SMixerPushOutcome> m_pushOutcomes;  // answered, not yet told to the modules
    std::string m_csEngineVersion;  // read at connection, under m_nameLock; for a capture's header
    std::unique_ptr<CCaptureRecorder> m_recorder;  // tapped into the sources while set
    std::unique_ptr<CCaptureLoader> m_capture;     // feeding the sources while set
    CTimeLink m_timeLink;
    // The lists at the time link's cursor while a capture is open; it goes before the loader.
    std::unique_ptr<CCaptureCursor> m_captureCursor;
    // Tapped into the session's records, as the watch below: they go after the session.
    std::unique_ptr<CLastMinutes> m_lastMinutes;
    CBudgetWatch m_budgetWatch{[this] { m_frameRelay.PostMessage(UM_BUDGET_BREACHES, 0, 0); }};
    bool m_bChecksBudget = false;
    bool m_bBoundsHistories = false;
    bool m_bBudgetHoldsPolls = false;
    const SBudget* WatchedBudget() const { return m_bChecksBudget ? Budget() : nullptr; }
    // Last: the clock of its polls goes first, before anything it polls.
    CProjectSession m_session{*this};
};
