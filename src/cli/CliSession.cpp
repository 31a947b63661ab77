/*
 * Runs one connect session in a fixed order. Open checks files, opens the project and editor link,
 * reads a budget and picks the connection record. Connect installs the interrupt handlers and
 * watchdog, connects and starts a capture. Start builds the budget check and statistics, then
 * subscribes and switches on the loggers. Run loops on polls, flushes and frame messages until the
 * status changes, an interrupt comes or time runs out, and Close takes everything down. Records
 * arrive through the session tap (SSessionRecords), queues posted to the frame and the scene tap,
 * and fan out to statistics, budget check, ring and capture file, with the check under
 * m_budgetLock and closed statistics buckets under m_statsLock.
 */
#include "cli/CliSession.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "base/StringTable.h"
#include "base/Version.h"
#include "capture/CaptureRing.h"
#include "cli/BreachSaver.h"
#include "cli/CliBudget.h"
#include "cli/CliCommands.h"
#include "cli/CliInterrupt.h"
#include "cli/CliMixer.h"
#include "cli/CliOutput.h"
#include "cli/FileProblem.h"
#include "connection/ConnectProcedure.h"
#include "live/AtomicLoadingCommander.h"
#include "live/ObjectCommander.h"
#include "live/VoiceListCommander.h"
#include "loggers/QueueDrain.h"
#include "mixer/ResMixerSource.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "propagation/PropSceneNotices.h"
#include "shell/CaptureRecords.h"
#include "shell/MixerChanges.h"

namespace {
// Records waiting to be printed, per logger: a few megabytes at most.
constexpr std::size_t kQueuedRecords = 16384;
}  // namespace

CCliSession::CCliSession(ConnectOptions options)
    : m_options(std::move(options)), m_prompt(m_options.bAcceptMismatch), m_document(CKeyStore::User(), &m_prompt) {
    // Whatever the document posts to its window lands in m_frame's queue, which Run drains on the
    // main thread.
    m_document.SetFrame(&m_frame);
}

CCliSession::~CCliSession() {
    // Whichever way this ends, the scene source lets go of the tap before it goes,
    // and the project's session of the listener.
    if (m_pSceneSource) m_pSceneSource->SetTap(nullptr);
    m_document.SessionTap().SetListener(nullptr);
}

// Returns the first refusal as an exit code; nothing connects here, and the files to be written
// are checked for writability before the project is even opened.
int CCliSession::Open() {
    // Every file named is looked at before anything opens or connects.
    for (const std::string* file : {&m_options.csProject, &m_options.csLcb})
        if (!file->empty())
            if (const std::string problem = ReadProblem(*file); !problem.empty())
                return CliFileRefused(*file, problem);
    for (const std::string* file : {&m_options.csSaveProject, &m_options.csCapture})
        if (!file->empty())
            if (const std::string problem = WriteProblem(*file); !problem.empty())
                return CliFileRefused(*file, problem);
    if (m_options.csProject.empty()) {
        m_document.OnNewDocument();
    } else if (!m_document.OnOpenDocument(m_options.csProject)) {
        return CliFileRefused(m_options.csProject, "not a project file");
    }
    CProjectSettings& settings = m_document.Settings();
    // A negative local port means the option was not given, so the project's own port stays.
    if (m_options.lLocalPort >= 0) settings.SetLocalPort(m_options.lLocalPort);
    if (m_options.csCallbacksFrom) settings.SetAcceptCallbacksFrom(*m_options.csCallbacksFrom);
    // --lcb replaces the project's editor file and turns on reading from it before the link is
    // opened.
    if (!m_options.csLcb.empty()) {
        settings.SetLCBProjectFile(m_options.csLcb);
        settings.SetReadFromCueforge(1);
        m_document.OpenEditorLink(false);
    }
    // When the project names an editor file that cannot be opened, this is only reported and the
    // session goes on; only a file given with --lcb turns the failure into CLI_FILE_FAILED.
    if (!settings.LCBProjectFile().empty() && (settings.ReadFromCueforge() || settings.WriteToCueforge()) &&
        !m_document.EditorLink()->IsOpen()) {
        const std::string reason = m_document.EditorLink()->LastError();
        std::fprintf(stderr, "quorvel-cli: cannot open the LCB file: %s\n",
                     reason.empty() ? (settings.LCBProjectFile() + ": no such file").c_str() : reason.c_str());
        if (!m_options.csLcb.empty()) return CLI_FILE_FAILED;
    }
    // A faulty budget, or one naming what the editor project lacks, is refused before
    // anything connects.
    if (!m_options.csBudget.empty())
        if (const int bad = ReadCliBudget(m_options.csBudget, m_document, &m_budget); bad != CLI_OK) return bad;
    CConnectionViewDoc& records = *m_document.Connections();
    // The record is chosen by precedence: an address on the command line first, then a named
    // record, then the first stored record or a default one.
    if (!m_options.csAddress.empty()) {
        // A record made on the spot from the command line, with an empty comment.
        m_record = {"Command line", m_options.csAddress, "", m_options.csPort};
    } else if (!m_options.csRecord.empty()) {
        const int index = records.FindByName(m_options.csRecord);
        if (index < 0) {
            std::fprintf(stderr, "quorvel-cli: no connection record named \"%s\"\n", m_options.csRecord.c_str());
            return CLI_NO_SUCH_RECORD;
        }
        m_record = *records.GetRecord(static_cast<std::size_t>(index));
    } else {
        m_record = records.GetRecordOrDefault(0);
    }
    // Names come from the editor's project, as in the loggers' lists.
    m_pNames = m_document.ReadsFromEditor() ? m_document.NameResolver() : nullptr;
    m_printer = std::make_unique<CRecordPrinter>(m_document, m_options.bJson);
    m_noticePrinter = std::make_unique<CPrintingSource>(m_options.bJson, m_pNames);
    m_scenePrinter = std::make_unique<CPrintingSource>(m_options.bJson, m_pNames);
    // The scene lines print through the scene printer and call back into the session so that each
    // notice is also captured.
    m_sceneLines = std::make_unique<SSceneLines>(*m_scenePrinter, *this);
    // With --save-on-breach a ring keeps the last nRingMinutes of records, e.g. 5 minutes is
    // 300000 ms, and the saver writes that ring out when a breach starts.
    if (!m_options.csSaveOnBreach.empty()) {
        m_ring = std::make_unique<CCaptureRing>(m_options.nRingMinutes * 60'000LL);
        m_breachSaver = std::make_unique<CBreachSaver>(*m_ring, m_options.csSaveOnBreach, m_options.bJson);
        AddBreachListener([saver = m_breachSaver.get()](const SBreach& breach) {
            // Only a breach's start (no end time yet) asks the saver to write; the report of its
            // end does not.
            if (!breach.llEndMs) saver->Breached(breach.csRule, breach.llStartMs);
        });
    }
    return CLI_OK;
}

int CCliSession::Connect() {
    // Interrupts are caught from here on, and the watchdog then ends the process within about a
    // second of one, even if the connection hangs.
    CatchInterrupts();
    m_watchdog = std::make_unique<CInterruptWatchdog>();
    m_document.Worker().SetConnectTimeout(m_options.ulConnectTimeoutMs);
    // An interrupt cancels a connection under way.
    const ConnectOutcome outcome = RunConnectProcedure(m_document, m_record, Interrupted());
    // A cancelled attempt is reported as a failed connection, with the address that never
    // answered.
    if (outcome.bCancelled) {
        std::fprintf(stderr, "quorvel-cli: interrupted before the engine at %s:%s answered\n",
                     m_record.csAddress.c_str(), m_record.csPort.c_str());
        return CLI_CANNOT_CONNECT;
    }
    if (outcome.nErrorText) {
        // Time-outs get their own message naming the configured wait, e.g. 5000 ms prints as 5 s
        // through %.3g.
        const bool noAnswer = outcome.lResult == RPC_E_CONNECT_TIMEOUT || outcome.lResult == RPC_E_OPEN_TIMEOUT;
        if (noAnswer)
            std::fprintf(stderr, "quorvel-cli: %s: the engine at %s:%s did not answer within %.3g s\n",
                         QvString(outcome.nErrorText), m_record.csAddress.c_str(), m_record.csPort.c_str(),
                         m_options.ulConnectTimeoutMs / 1000.0);
        else
            std::fprintf(stderr, "quorvel-cli: %s (%s, 0x%08X)\n", QvString(outcome.nErrorText),
                         outcome.csDetail.c_str(), static_cast<unsigned>(outcome.lResult));
        // Only an RPC layer that could not start maps to CLI_CANNOT_START_LINK; every other error
        // text maps to CLI_CANNOT_CONNECT.
        return outcome.nErrorText == IDS_CANNOT_INITIALIZE_RPC ? CLI_CANNOT_START_LINK : CLI_CANNOT_CONNECT;
    }
    // A false result here becomes the version refusal; the prompt was built to answer yes only
    // when a mismatch was accepted on the command line.
    if (!CompleteConnection(m_document, m_prompt)) return CLI_VERSION_REFUSED;
    // From here on Close has a connection to take down; before this it returns the status
    // untouched.
    m_bConnected = true;
    std::string version;
    m_document.GetEngineVersion(&version);
    std::fprintf(stderr, "quorvel-cli: connected to \"%s\" (%s:%d), engine version %s\n", m_record.csName.c_str(),
                 m_document.Worker().EngineAddress().c_str(), m_document.Worker().EnginePort(), version.c_str());
    // The capture header carries the engine's version, so the capture can only start once that is
    // known.
    StartCapture(version);
    return CLI_OK;
}

void CCliSession::StartCapture(const std::string& version) {
    // The capture records what is printed, as it arrives; a failed write ends the
    // capture, not the session. The breaches' captures name the same engine.
    const SCaptureHeader header{WallClockMs(), version, m_document.Worker().EngineAddress(),
                                static_cast<std::uint32_t>(m_document.Worker().EnginePort()), QUORVEL_VERSION};
    // The breach saver gets the same header even when no capture file was asked for, so its files
    // name this engine.
    if (m_breachSaver) m_breachSaver->SetHeader(header);
    if (m_options.csCapture.empty()) return;
    std::string error;
    m_capture = CCaptureWriter::Create(m_options.csCapture, header, &error);
    // A capture file that cannot be created is reported and the session continues without one.
    if (!m_capture) std::fprintf(stderr, "quorvel-cli: %s\n", error.c_str());
}

// Each captured record goes to the ring first, then to the capture file. A write failure is told
// on stderr once; the flag stops repeats, and Close checks it too.
void CCliSession::Captured(const SCaptureRecord& record) {
    if (m_ring) m_ring->Add(record);
    if (!m_capture) return;
    m_capture->Add(record);
    if (m_capture->Failed() && !m_bCaptureFailureSaid) {
        std::fprintf(stderr, "quorvel-cli: %s\n", m_capture->Error().c_str());
        m_bCaptureFailureSaid = true;
    }
}

// Does nothing until Start builds the check. The lock keeps steps from the main loop apart from
// SSessionRecords, which takes the same lock for arriving records.
void CCliSession::CheckBudget(const std::function<void(CBudgetCheck&)>& step) {
    if (!m_budgetCheck) return;
    std::lock_guard lock(m_budgetLock);
    step(*m_budgetCheck);
}

// Records from the session tap. Statistics and budget see each one, but only mixer changes and
// connection notices are captured here, because other kinds are captured where they are printed.
void CCliSession::SSessionRecords::Add(const SCaptureRecord& record) {
    if (session.m_stats) session.m_stats->Add(record);
    if (session.m_budgetCheck) {
        std::lock_guard lock(session.m_budgetLock);
        session.m_budgetCheck->Add(record);
    }
    // The notifications are captured as printed, by the session itself.
    if (record.eKind == CAPTURE_MIXER_CHANGE || record.eKind == CAPTURE_CONNECTION) session.Captured(record);
}

void CCliSession::SSessionRecords::AddTable(std::uint8_t table, std::int64_t timeMs,
                                            const std::vector<SCaptureRow>& rows) {
    if (session.m_stats) session.m_stats->AddTable(table, timeMs, rows);
    // Into the ring before the check, so that a breach's capture holds the poll that broke it.
    if (session.m_ring) session.m_ring->AddTable(table, timeMs, rows);
    if (session.m_budgetCheck) {
        std::lock_guard lock(session.m_budgetLock);
        session.m_budgetCheck->AddTable(table, timeMs, rows);
    }
    if (session.m_capture) session.m_capture->AddTable(table, timeMs, rows);
}

// Gives the document the push states of the pushed preset's modules; nothing happens when the
// preset cannot be found.
void CCliSession::NoteMixPushed() {
    if (const CResourceMixerPreset* preset = FindMixerPreset(m_document, m_options.csMixPreset))
        m_document.NoteMixerPushes(PresetPushStates(*preset));
}

// Closes buckets up to now, or all of them on the last call, then prints the closed ones outside
// the lock. The bucket callback appends under m_statsLock, so swapping the list out keeps printing
// from holding that lock.
void CCliSession::PrintStats(bool last) {
    if (!m_stats) return;
    if (last) m_stats->Finish();
    else m_stats->AdvanceTo(WallClockMs());
    std::vector<STimelineStatsBucket> closed;
    {
        std::lock_guard lock(m_statsLock);
        closed.swap(m_closedBuckets);
    }
    for (const STimelineStatsBucket& bucket : closed) PrintStatsBucket(*m_statsLines, bucket);
}

void CCliSession::SSceneLines::OnSceneNotice(std::uint8_t notice, const std::string& arguments) {
    // One time for the line and the record, so that an export prints the same.
    const std::int64_t now = WallClockMs();
    // The stamp is set back to 0 after the replay, so later lines are not stamped with this
    // notice's time.
    printer.StampWith(now);
    ReplaySceneNotice(printer, notice, arguments);
    printer.StampWith(0);
    // The notice becomes a capture record only when a capture file or a ring is there to take it.
    if (session.m_capture || session.m_ring) session.Captured(CaptureOfSceneNotice(notice, arguments, now));
}

// Sorts each asked-for logger kind into one way of hearing it: kept history (why), the scene tap,
// a queue to the frame, or the notice printer when no source listens to that kind. Only the first
// three are added to m_subscribed, which SwitchOn enables.
void CCliSession::Subscribe() {
    m_pSceneSource = m_document.GetLoggerSource(SOURCE_SCENE);
    for (std::uint32_t kind : m_options.logKinds) {
        // With a mixer here, its notices come through the mixer's own source.
        if (kind == NORV_LISTENER_MIXER && m_options.bMix) continue;
        // The mixer kind never gets a source here; without --mix it falls to the notice printer
        // below.
        CLoggerSource* source = kind == NORV_LISTENER_MIXER ? nullptr : m_document.SourceListeningTo(kind);
        // In why mode no printing is set up: the source keeps its history and is only switched on.
        if (source && m_options.bWhy) {
            // Watching: the records stay in the source's history, for the judgement.
        } else if (source && kind == NORV_LISTENER_SCENE) {
            source->SetTap(m_sceneLines.get());
        } else if (source) {
            // Records are printed once and never shown again: no history, so that a
            // run of any length holds only what waits to be printed. Printing slower
            // than the engine sends slows the engine down rather than letting the
            // queue grow.
            source->SetHistoryLimit(0);
            // Each source gets its own queue, and Handle tells the queues apart by the Id in the
            // WM_INFO_QUEUE message's wParam.
            auto queue = source->AddQueue(&m_frame, WM_INFO_QUEUE);
            queue->SetCapacity(kQueuedRecords);
            m_queues.emplace_back(source, std::move(queue));
        } else {
            // Kinds without a source are heard through the engine manager with a cookie; they are
            // added in SwitchOn, not enabled here.
            m_listening.emplace_back(kind, m_noticePrinter->Register(kind));
            continue;
        }
        m_subscribed.push_back(source);
    }
    m_pVoices = m_document.GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES);
    m_pObjects = m_document.GetCommanderOf<CObjectCommander>(COMMANDER_OBJECTS);
    m_pLoaded = m_document.GetCommanderOf<CAtomicLoadingCommander>(COMMANDER_ATOMIC_LOADING);
    // The mixer source is taken as its concrete type to reach its notice target and TakeNotices.
    m_pMixerNotices = static_cast<CResMixerSource*>(m_document.GetLoggerSource(SOURCE_MIXER));
    // Mixer notices post to the frame only when they are to be printed, which is never in why
    // mode.
    if (m_options.bMix && !m_options.bWhy) m_pMixerNotices->AddTarget(&m_frame, WM_MIXER_RESOURCE_EVENT);
    // The statistics count events, resources and loading whether they are printed or
    // not, and the budget's rules the events and loads they hold to: the loggers not
    // asked for are switched on too, keeping nothing.
    const bool budgetEvents = m_budgetCheck && m_budgetCheck->NeedsEvents();
    const bool budgetLoads = m_budgetCheck && m_budgetCheck->NeedsLoading();
    // Each of these three is switched on, keeping no history, when statistics are asked for;
    // events also when the budget needs events, and loading when it needs loads. A source already
    // subscribed is left as it is.
    for (std::uint32_t kind : {NORV_LISTENER_EVENTS, NORV_LISTENER_RESOURCES, NORV_LISTENER_ATOMIC_LOADING}) {
        const bool needed = m_options.llStatsMs || (kind == NORV_LISTENER_EVENTS && budgetEvents) ||
                            (kind == NORV_LISTENER_ATOMIC_LOADING && budgetLoads);
        if (!needed) continue;
        CLoggerSource* source = m_document.SourceListeningTo(kind);
        if (!source || std::find(m_subscribed.begin(), m_subscribed.end(), source) != m_subscribed.end()) continue;
        source->SetHistoryLimit(0);
        m_subscribed.push_back(source);
    }
}

// Also called after a reconnect, so it first forgets which sources it switched on; each refusal is
// reported and the rest go on.
int CCliSession::SwitchOn() {
    m_switchedOn.clear();
    for (CLoggerSource* source : m_subscribed) {
        const RpcResult r = source->Enable(true);
        if (RpcSucceeded(r)) m_switchedOn.push_back(source);
        else
            std::fprintf(stderr, "quorvel-cli: the engine refused listener kind %u (0x%08X)\n",
                         static_cast<unsigned>(source->ListenerKind()), static_cast<unsigned>(r));
    }
    // The engine manager is fetched only when some kind needs it and none is held; Reconnect
    // clears it, so it is fetched again there.
    if (!m_listening.empty() && !m_manager) m_document.GetEngineInfo(&m_manager);
    for (const auto& [kind, cookie] : m_listening) {
        // Without a manager every such kind is reported as refused with CONN_E_NOT_CONNECTED.
        const RpcResult r = m_manager ? m_manager->AddListener(kind, cookie) : CONN_E_NOT_CONNECTED;
        if (RpcFailed(r))
            std::fprintf(stderr, "quorvel-cli: the engine refused listener kind %u (0x%08X)\n", kind,
                         static_cast<unsigned>(r));
    }
    // Each list poll that was asked for is enabled; a refusal is only reported, and PollNow skips
    // any commander that is not enabled.
    for (auto [wanted, commander] : {std::pair<bool, CEngineCommander*>{m_options.bPollVoices, m_pVoices},
                                     {m_options.bPollObjects, m_pObjects},
                                     {m_options.bPollLoaded, m_pLoaded}}) {
        if (!wanted) continue;
        const RpcResult r = commander->Enable(true);
        if (RpcFailed(r))
            std::fprintf(stderr, "quorvel-cli: cannot enable %s (0X%X)\n", commander->GetName().c_str(), unsigned(r));
    }
    // Without --mix the status is OK whatever was refused above.
    if (!m_options.bMix) return CLI_OK;
    if (m_options.bWhy) {
        // The judgement reads the current preset: the one pushed becomes it.
        if (CResourceMixerPreset* preset = FindMixerPreset(m_document, m_options.csMixPreset))
            m_document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER)->SetCurrentPreset(preset);
    } else if (RpcFailed(m_pMixerNotices->Enable(true))) {
        std::fprintf(stderr, "quorvel-cli: the engine refused the mixer's notices\n");
    }
    // In why mode the push prints nothing (quiet). Pushing also enables the mixer, and its exit
    // code becomes the session's.
    const int pushed = PushMixerPreset(m_document, m_options.csMixPreset, m_options.bJson, m_options.bWhy);
    // Only a push that succeeded is noted to the document.
    if (pushed == CLI_OK) NoteMixPushed();
    return pushed;
}

// The budget check is built before Subscribe because Subscribe asks it which loggers it needs.
// Each breach is printed, then passed to every listener added, the breach saver's among them.
int CCliSession::Start() {
    if (!m_options.csBudget.empty())
        m_budgetCheck = std::make_unique<CBudgetCheck>(m_budget, [this](const SBreach& breach) {
            PrintBreach(breach, m_options.bJson);
            for (const CBudgetCheck::Listener& listener : m_breachListeners) listener(breach);
        });
    Subscribe();
    if (m_options.llStatsMs) {
        // JSON wins over CSV, and text is used otherwise.
        m_statsLines = std::make_unique<CStatsLines>(m_options.bJson ? STATS_JSON : m_options.bCsv ? STATS_CSV : STATS_TEXT);
        m_stats = std::make_unique<CTimelineStats>(m_options.llStatsMs, [this](const STimelineStatsBucket& bucket) {
            std::lock_guard lock(m_statsLock);
            m_closedBuckets.push_back(bucket);
        });
    }
    // From here records reach SSessionRecords; both the destructor and Close clear the listener
    // again.
    m_document.SessionTap().SetListener(&m_sessionRecords);
    // A capture, the statistics and a budget of voices or bytes loaded keep the
    // engine's lists, polled every second.
    if (m_capture || m_ring || m_stats || (m_budgetCheck && (m_budgetCheck->NeedsVoices() || m_budgetCheck->NeedsLoaded()))) {
        m_document.HoldSessionPolls(true);
        m_bHoldsPolls = true;
    }
    int status = SwitchOn();
    // Saving to the editor runs only after a successful switch-on, and its result replaces the
    // status.
    if (status == CLI_OK && m_options.bSaveToEditor) status = SaveMixerPreset(m_document, m_options.csMixPreset);
    // Run's time limit and the first poll both count from here, so the first Poll call polls at
    // once.
    m_start = m_nextPoll = std::chrono::steady_clock::now();
    return status;
}

bool CCliSession::TimeLeft() const {
    // A duration of 0 means no limit.
    return m_options.rSeconds == 0 ||
           std::chrono::steady_clock::now() - m_start < std::chrono::duration<double>(m_options.rSeconds);
}

// Drops the manager and the link, then tries again every 2 s (40 sleeps of 50 ms, cut short by an
// interrupt) until an attempt completes, an interrupt comes or time runs out. On success SwitchOn
// repeats the subscriptions; otherwise m_nStatus ends Run, OK after an interrupt and
// CLI_CONNECTION_LOST when time ran out.
bool CCliSession::Reconnect() {
    m_manager.Reset();
    m_document.Disconnect();
    m_document.StopLink();
    while (!Interrupted() && TimeLeft()) {
        const ConnectOutcome again = RunConnectProcedure(m_document, m_record, Interrupted());
        // An attempt counts only with no error text and no cancel, and the version must be
        // accepted again.
        if (again.nErrorText == 0 && !again.bCancelled && CompleteConnection(m_document, m_prompt)) {
            std::fprintf(stderr, "quorvel-cli: reconnected to %s:%d\n", m_document.Worker().EngineAddress().c_str(),
                         m_document.Worker().EnginePort());
            SwitchOn();
            return true;
        }
        for (int i = 0; i < 40 && !Interrupted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_nStatus = Interrupted() ? CLI_OK : CLI_CONNECTION_LOST;
    return false;
}

// Keeps a fixed cadence: the next poll time advances from the last due time, not from now, e.g.
// with a 1000 ms interval a poll that runs at 1.2 s schedules the next one for 2 s.
void CCliSession::Poll() {
    if (std::chrono::steady_clock::now() < m_nextPoll) return;
    m_nextPoll += std::chrono::milliseconds(m_options.nIntervalMs);
    PollNow();
}

// In why mode the lists are polled into the commanders for the judgement but not printed. Voices
// and loaded resources are printed only after a successful poll, objects after any poll.
void CCliSession::PollNow() {
    const bool print = !m_options.bWhy;
    if (m_options.bPollVoices && m_pVoices->IsEnabled() && RpcSucceeded(m_pVoices->Poll()) && print)
        m_printer->PrintVoices(m_pVoices->CopyVoiceList());
    if (m_options.bPollObjects && m_pObjects->IsEnabled()) {
        m_pObjects->Poll();
        if (print) m_printer->PrintObjects(m_pObjects->CopyMicroList(), m_pObjects->CopyObjectList());
    }
    if (m_options.bPollLoaded && m_pLoaded->IsEnabled() && RpcSucceeded(m_pLoaded->Poll()) && print)
        m_printer->PrintLoaded(*m_pLoaded->Loaded());
}

SInspection CCliSession::Inspect(const SInspectSubject& subject) {
    // The lists as they are now, not as they were up to a second ago; after an
    // interrupt the answer comes from what was seen, without waiting on the engine.
    if (!Interrupted()) PollNow();
    return InspectSound(m_document, subject);
}

// Acts on one frame message; the 0 message of a timed-out wait falls to default and does nothing.
void CCliSession::Handle(const CCliFrame::Message& message) {
    switch (message.ulMessage) {
    case WM_INFO_QUEUE:
        // wParam names the queue that has records. Each record is printed, with names resolved
        // when the editor supplies them, and captured with the time it was printed.
        for (const auto& [source, queue] : m_queues)
            if (queue->Id() == message.wParam)
                DrainQueue(*queue, [&](CInfoContainer* record) {
                    if (m_pNames) record->ResolveNames(m_pNames);
                    m_printer->PrintRecord(*record);
                    Captured(CaptureOf(*record, WallClockMs()));
                });
        return;
    case WM_MIXER_RESOURCE_EVENT:
        // TakeNotices hands over every notice waiting for this frame, and each line shares one
        // time with its capture record.
        for (const CResMixerSource::SNotice& notice : m_pMixerNotices->TakeNotices(&m_frame)) {
            const std::int64_t now = WallClockMs();
            PrintMixerNoticeLine(now, notice.ulCode, notice.ulResourceId, m_options.bJson, m_pNames);
            Captured(CaptureOfMixerNotice(notice.ulCode, notice.ulResourceId, now));
        }
        return;
    case UM_CALLBACK_REFUSED:
        // Each refused caller's address is reported once per report the document hands over.
        for (const std::string& address : m_document.ReportRefusedCallbacks())
            std::fprintf(stderr,
                         "quorvel-cli: refused a connection to the callback port from %s: only the engine may call "
                         "back (--accept-callbacks-from widens it)\n",
                         address.c_str());
        return;
    case UM_CONNECTION_LOST:
        // Without --reconnect a lost link ends Run with CLI_CONNECTION_LOST.
        if (!m_options.bReconnect) {
            std::fprintf(stderr, "quorvel-cli: the connection to the engine was lost\n");
            m_nStatus = CLI_CONNECTION_LOST;
            return;
        }
        std::fprintf(stderr, "quorvel-cli: the connection to the engine was lost; reconnecting every 2 s\n");
        // Reconnect blocks the loop until it succeeds or gives up, and sets m_nStatus itself when
        // it gives up.
        Reconnect();
        return;
    default: return;
    }
}

// Loops until the status is no longer OK, an interrupt comes or --seconds runs out. Each turn
// polls if a poll is due, then waits on the frame no longer than 50 ms or the time to the next
// poll, e.g. 30 ms left gives a 30 ms wait and an overdue poll gives 0.
int CCliSession::Run() {
    const bool polling = m_options.bPollVoices || m_options.bPollObjects || m_options.bPollLoaded;
    m_nStatus = CLI_OK;
    if (m_options.bWhy) std::fprintf(stderr, "quorvel-cli: watching %g s ...\n", m_options.rSeconds);
    while (m_nStatus == CLI_OK && !Interrupted() && TimeLeft()) {
        if (polling) Poll();
        auto wait = std::chrono::milliseconds(50);
        if (polling)
            wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(m_nextPoll -
                                                                                     std::chrono::steady_clock::now()),
                              std::chrono::milliseconds(0), wait);
        // Statistics buckets close on wall-clock time, even when no records arrive.
        PrintStats(false);
        // Time passing ends the breaches of the budget's windows when nothing comes.
        CheckBudget([](CBudgetCheck& check) { check.AdvanceTo(WallClockMs()); });
        CCliOutput::Stdout().FlushIfDue();  // lines printed from the link's thread too
        Handle(m_frame.Wait(wait));
    }
    return m_nStatus;
}

// Returns the status untouched when no connection was made. Otherwise it takes things down in
// order: queues, mixer target, loggers and listeners (only while the engine is there), polls, tap,
// statistics, budget, capture, link, and last the project save.
int CCliSession::Close(int status) {
    if (!m_bConnected) return status;
    // The queues go first: a notification waiting for room in one is let go.
    for (const auto& [source, queue] : m_queues) source->RemoveQueue(&m_frame);
    // After a lost connection nothing is sent to the engine; only local state is undone.
    const bool engineThere = status != CLI_CONNECTION_LOST;
    if (m_pMixerNotices) {
        m_pMixerNotices->RemoveTarget(&m_frame);
        if (engineThere && m_pMixerNotices->IsEnabled()) m_pMixerNotices->Enable(false);
    }
    if (engineThere) {
        for (CLoggerSource* source : m_switchedOn) source->Enable(false);
        // Listeners added through the manager are removed by kind.
        if (m_manager)
            for (const auto& [kind, cookie] : m_listening) m_manager->RemoveListener(kind);
    }
    m_manager.Reset();
    if (m_pSceneSource) m_pSceneSource->SetTap(nullptr);
    // The polls end first (what they switched on goes off, unless the engine is gone
    // and with it everything), then nothing more reaches the capture or the statistics.
    if (m_bHoldsPolls) m_document.HoldSessionPolls(false);
    m_bHoldsPolls = false;
    m_document.SessionTap().SetListener(nullptr);
    // The last statistics buckets, closed by Finish, print now that no more records can arrive.
    PrintStats(true);
    // What is still broken ends with the session.
    CheckBudget([](CBudgetCheck& check) { check.Finish(WallClockMs()); });
    if (m_breachSaver) m_breachSaver->Flush();  // the breaches' captures written
    // A broken budget changes only a clean exit; an earlier failure keeps its own code.
    if (status == CLI_OK && m_budgetCheck && m_budgetCheck->Breaches()) status = CLI_BUDGET_BROKEN;
    if (m_capture) {
        m_capture->Flush();
        // A failure already reported when it happened is not reported again.
        if (m_capture->Failed() && !m_bCaptureFailureSaid) std::fprintf(stderr, "quorvel-cli: %s\n", m_capture->Error().c_str());
        if (m_capture->Dropped())
            std::fprintf(stderr, "quorvel-cli: the capture dropped %llu record(s): the disk did not keep up\n",
                         static_cast<unsigned long long>(m_capture->Dropped()));
    }
    m_document.Disconnect();
    m_document.StopLink();
    // The notice printer's cookies are given back only after the link has stopped.
    for (const auto& [kind, cookie] : m_listening) CSourceCookies::Instance().Unregister(cookie);
    CCliOutput::Stdout().Flush();
    // The project is saved last, with the session's settings. On failure the write problem is
    // reported if one is found, else a general message, and that exit code replaces the session's.
    if (!m_options.csSaveProject.empty() && !m_document.OnSaveDocument(m_options.csSaveProject)) {
        const std::string problem = WriteProblem(m_options.csSaveProject);
        return CliFileRefused(m_options.csSaveProject, problem.empty() ? "the project could not be written" : problem);
    }
    return status;
}
