#pragma once
// One run of `quorvel-cli connect`: the project and the record chosen, the link to
// the engine, what is switched on there, the loop that prints what arrives and what
// the polls bring, and the orderly end. Every option of the command is a part of
// this one session; a lost engine is connected to again through the same SwitchOn
// that started it.
//
//   CCliSession session(options);
//   int status = session.Open();             // project, editor project, record
//   if (status == CLI_OK) status = session.Connect();
//   if (status == CLI_OK) status = session.Start();   // subscribe, switch on, mix
//   if (status == CLI_OK) status = session.Run();
//   return session.Close(status);
//
// `quorvel-cli why` runs the same session watching (ConnectOptions::bWhy): what
// arrives stays in the loggers' histories and the lists' last polls, nothing of it
// is printed, the mixer's preset is pushed quietly, and after Run, Inspect judges
// the subject from them before Close.

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "capture/CaptureWriter.h"
#include "cli/CliFrame.h"
#include "cli/CliInterrupt.h"
#include "cli/CliPrompt.h"
#include "cli/ConnectOptions.h"
#include "cli/PrintingSource.h"
#include "cli/RecordPrinter.h"
#include "cli/StatsLines.h"
#include "guard/BudgetCheck.h"
#include "connection/ConnectionRecord.h"
#include "loggers/NotificationTap.h"
#include "remote/NorvInterfaces.h"
#include "shell/QuorvelDoc.h"
#include "shell/SoundInspection.h"
#include "timeline/TimelineStats.h"

class CAtomicLoadingCommander;
class CBreachSaver;
class CCaptureRing;
class CEngineCommander;
class CInfoQueue;
class CLoggerSource;
class CObjectCommander;
class CResMixerSource;
class CVoiceListCommander;

class CCliSession {
public:
    explicit CCliSession(ConnectOptions options);
    ~CCliSession();
    CCliSession(const CCliSession&) = delete;
    CCliSession& operator=(const CCliSession&) = delete;

    // The project (or a new one) with the options' settings, the editor's project,
    // and the connection record to use; an exit code.
    int Open();
    // The engine connected to as the status dialog does, its version checked.
    int Connect();
    // Subscribes to every logged kind once, then switches everything on.
    int Start();
    // Prints what arrives until the time is up, an interrupt, or a lost engine.
    int Run();
    // Switches off what it switched on (unless the engine is gone), flushes the
    // capture, closes the link and saves the project when asked; the exit code.
    int Close(int status);

    // why, after Run: polls the lists once more (not after an interrupt) and judges
    // the subject from what the watch kept.
    SInspection Inspect(const SInspectSubject& subject);
    // The project, where the editor's names are read before connecting.
    CQuorvelDoc& Document() { return m_document; }
    // With --budget: called with each breach as it starts and as it ends, on the
    // thread that brought the record (the link's, the polls', or Run's as time
    // passes), under the budget's lock: it must not feed the session. Add before Start.
    void AddBreachListener(CBudgetCheck::Listener listener) { m_breachListeners.push_back(std::move(listener)); }

private:
    // Switches on, on the link as it is now: the subscribed sources, the listeners,
    // the polled lists, the mixer. At the start and after every reconnection.
    int SwitchOn();
    void Subscribe();
    // Polls the lists asked for once the interval is up; printed unless watching.
    void Poll();
    void PollNow();
    void Handle(const CCliFrame::Message& message);
    // The link is closed as when the game quit; then the engine is asked again
    // every 2 s and switched on again. False when the time ran out or interrupted.
    bool Reconnect();
    bool TimeLeft() const;
    void Captured(const SCaptureRecord& record);
    void StartCapture(const std::string& version);
    // The mixer preset just pushed, as the session's mixer changes.
    void NoteMixPushed();
    // The statistics' buckets closed so far, printed (and with last, the open one).
    void PrintStats(bool last);
    // The budget's check, fed under its lock: a record or poll, time passing, the end.
    void CheckBudget(const std::function<void(CBudgetCheck&)>& step);

    // Scene notices reach the project's scene source, which hands each to this tap:
    // printed as a line, and recorded.
    struct SSceneLines final : INotificationTap {
        SSceneLines(CPrintingSource& p, CCliSession& s) : printer(p), session(s) {}
        void OnRecord(const CInfoContainer&) override {}
        void OnMixerNotice(std::uint32_t, std::uint32_t) override {}
        void OnSceneNotice(std::uint8_t notice, const std::string& arguments) override;
        CPrintingSource& printer;
        CCliSession& session;
    };
    // What the project's session brings besides the printed notifications (the
    // polls, the mixer changes, the connection's markers): into the capture; and
    // everything into the statistics. Told on the link's and the polls' threads.
    struct SSessionRecords final : ISessionListener {
        explicit SSessionRecords(CCliSession& s) : session(s) {}
        void Add(const SCaptureRecord& record) override;
        void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) override;
        CCliSession& session;
    };

    const ConnectOptions m_options;
    CCliPrompt m_prompt;
    CCliFrame m_frame;
    CQuorvelDoc m_document;
    CConnectionRecord m_record;
    // The editor project's names, when the project reads them (none otherwise).
    INameResolver* m_pNames = nullptr;
    std::unique_ptr<CRecordPrinter> m_printer;
    std::unique_ptr<CPrintingSource> m_noticePrinter;  // the mixer's notices, straight from the link
    std::unique_ptr<CPrintingSource> m_scenePrinter;
    std::unique_ptr<SSceneLines> m_sceneLines;
    // The writer stays until the end (scene notices reach it from the link's thread);
    // once failed it takes nothing more, and the failure is said once.
    std::unique_ptr<CCaptureWriter> m_capture;
    bool m_bCaptureFailureSaid = false;
    // --save-on-breach: the last minutes, fed where the capture is, and their saver,
    // told as each breach starts (it goes before the ring it saves).
    std::unique_ptr<CCaptureRing> m_ring;
    std::unique_ptr<CBreachSaver> m_breachSaver;
    SSessionRecords m_sessionRecords{*this};
    bool m_bHoldsPolls = false;  // the session's polls, for the capture and the statistics
    std::unique_ptr<CTimelineStats> m_stats;
    std::unique_ptr<CStatsLines> m_statsLines;
    std::mutex m_statsLock;
    std::vector<STimelineStatsBucket> m_closedBuckets;  // under the lock, to be printed
    // --budget: resolved at Open, checked from Start on; every breach is printed and
    // handed to the listeners.
    SBudget m_budget;
    std::unique_ptr<CBudgetCheck> m_budgetCheck;
    std::mutex m_budgetLock;
    std::vector<CBudgetCheck::Listener> m_breachListeners;

    CLoggerSource* m_pSceneSource = nullptr;
    CResMixerSource* m_pMixerNotices = nullptr;
    std::vector<CLoggerSource*> m_subscribed;
    std::vector<CLoggerSource*> m_switchedOn;
    std::vector<std::pair<CLoggerSource*, std::shared_ptr<CInfoQueue>>> m_queues;
    std::vector<std::pair<std::uint32_t, RpcCookie>> m_listening;
    RpcPtr<INorvMonitorManager> m_manager;
    CVoiceListCommander* m_pVoices = nullptr;
    CObjectCommander* m_pObjects = nullptr;
    CAtomicLoadingCommander* m_pLoaded = nullptr;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_nextPoll;
    int m_nStatus = 0;
    bool m_bConnected = false;
    std::unique_ptr<CInterruptWatchdog> m_watchdog;
};
