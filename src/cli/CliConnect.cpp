// quorvel-cli connect: connect to an engine the way the status dialog does, check
// its version, optionally log what it reports, and notice when it goes away.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "base/StringTable.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompt.h"
#include "cli/JsonLine.h"
#include "cli/PrintingSource.h"
#include "cli/RecordPrinter.h"
#include "capture/CaptureWriter.h"
#include "connection/ConnectProcedure.h"
#include "live/AtomicLoadingCommander.h"
#include "live/ObjectCommander.h"
#include "live/ResMixerCommander.h"
#include "live/VoiceListCommander.h"
#include "loggers/QueueDrain.h"
#include "mixer/ResMixerSource.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "propagation/PropSceneNotices.h"
#include "shell/CaptureRecords.h"
#include "shell/QuorvelDoc.h"

namespace {

// Records waiting to be printed, per logger: a few megabytes at most.
constexpr std::size_t kQueuedRecords = 16384;

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{0};
void OnSignal(int signal) {
    g_signal = signal;
    g_interrupted = true;
}

// Ends the process within a second of SIGINT or SIGTERM whatever it is waiting for
// (an engine stopped at a breakpoint can hold an orderly stop for seconds).
class CInterruptWatchdog {
public:
    CInterruptWatchdog()
        : m_thread([](std::stop_token stop) {
              using namespace std::chrono;
              std::optional<steady_clock::time_point> deadline;
              while (!stop.stop_requested()) {
                  if (g_interrupted && !deadline) deadline = steady_clock::now() + milliseconds(900);
                  if (deadline && steady_clock::now() >= *deadline) {
                      CCliOutput::Stdout().FlushUnlessBusy();
                      std::_Exit(128 + g_signal.load());
                  }
                  std::this_thread::sleep_for(milliseconds(20));
              }
          }) {}

private:
    std::jthread m_thread;
};

// The main frame's part: messages posted to it are handled on the main thread.
class CCliFrame final : public IMessageTarget {
public:
    void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
        {
            std::lock_guard lock(m_lock);
            m_messages.push_back({message, wParam});
        }
        m_cv.notify_all();
    }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}  // the status bar: nothing to redraw
    struct Message {
        std::uint32_t ulMessage = 0;  // 0 when none came within the time-out
        std::uintptr_t wParam = 0;
    };
    Message Wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_lock);
        if (!m_cv.wait_for(lock, timeout, [this] { return !m_messages.empty(); })) return {};
        const Message message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<Message> m_messages;
};

struct ConnectOptions {
    std::string csRecord;
    std::string csAddress;
    std::string csPort;
    std::int32_t lLocalPort = -1;  // the project's unless given
    bool bAcceptMismatch = false;
    bool bJson = false;
    double rSeconds = 0;
    std::vector<std::uint32_t> logKinds;
    std::string csProject;
    std::string csSaveProject;
    bool bPollVoices = false, bPollObjects = false, bPollLoaded = false;
    int nIntervalMs = 500;
    std::uint32_t ulConnectTimeoutMs = RPC_DEFAULT_CONNECT_TIMEOUT_MS;
    bool bMix = false;
    std::string csMixPreset;  // the current preset when empty
    std::string csLcb;        // an editor project to take names from
    bool bSaveToEditor = false;
    std::string csCapture;  // a capture file to record into
    bool bReconnect = false;  // a lost engine is connected to again, every 2 s
    std::optional<std::string> csCallbacksFrom;  // the project's setting unless given
};

bool ParsePolls(const std::string& text, ConnectOptions* o) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, end - start);
        if (name == "voices") o->bPollVoices = true;
        else if (name == "objects") o->bPollObjects = true;
        else if (name == "loaded") o->bPollLoaded = true;
        else return false;
        start = end + 1;
    }
    return true;
}

bool ParseKinds(const std::string& text, std::vector<std::uint32_t>* kinds) {
    if (text == "all") {
        *kinds = {NORV_LISTENER_EVENTS, NORV_LISTENER_RESOURCES, NORV_LISTENER_ATOMIC_LOADING, NORV_LISTENER_MIXER,
                  NORV_LISTENER_SCENE};
        return true;
    }
    kinds->clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, end - start);
        if (name == "events") kinds->push_back(NORV_LISTENER_EVENTS);
        else if (name == "resources") kinds->push_back(NORV_LISTENER_RESOURCES);
        else if (name == "loading") kinds->push_back(NORV_LISTENER_ATOMIC_LOADING);
        else if (name == "mixer") kinds->push_back(NORV_LISTENER_MIXER);
        else if (name == "scene") kinds->push_back(NORV_LISTENER_SCENE);
        else return false;
        start = end + 1;
    }
    return true;
}

// Pushes every module of the project's current (or named) mixer preset to the
// engine, printing a line for each; an exit code.
int PushMixerPreset(CQuorvelDoc& document, const std::string& name, bool json) {
    auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    CResourceMixerPreset* preset = nullptr;
    if (mixer && name.empty()) {
        preset = mixer->CurrentPreset();
    } else if (mixer) {
        const int index = mixer->FindPresetIndex(name);
        preset = index >= 0 ? mixer->PresetAt(static_cast<std::size_t>(index)) : nullptr;
    }
    if (!preset) {
        std::fprintf(stderr, name.empty() ? "quorvel-cli: the project has no current mixer preset\n"
                                          : "quorvel-cli: the project has no mixer preset named \"%s\"\n",
                     name.c_str());
        return CLI_NO_SUCH_PRESET;
    }
    auto* commander = document.GetCommanderOf<CResMixerCommander>(COMMANDER_MIXER);
    if (const RpcResult r = commander->Enable(true); RpcFailed(r)) {
        std::fprintf(stderr, "quorvel-cli: the engine refused the mixer (0x%08X)\n", static_cast<unsigned>(r));
        return CLI_MIX_FAILED;
    }
    preset->SendToEngine();
    for (std::size_t l = 0; l < preset->LineCount(); ++l) {
        const CMixerLineDoc& line = *preset->LineAt(l);
        for (CMixerModuleDoc* module : line.Modules()) {
            const bool mute = module->Mute() || line.Muted();
            const double db = FromFixedDb(ClampFixedDb(module->Volume()));
            if (json) {
                CJsonLine("mixerModule")
                    .Text("preset", preset->Name())
                    .Text("line", line.Name())
                    .Int("resourceId", module->ResourceId())
                    .Real("volume", db)
                    .Int("mute", mute)
                    .Int("solo", module->Solo())
                    .Int("inEngine", module->InEngine())
                    .Print();
            } else {
                CCliOutput::Stdout().Linef("mixer     %s / %s resource 0X%X %.2f dB%s%s%s", preset->Name().c_str(),
                                           line.Name().c_str(), module->ResourceId(), db, mute ? " muted" : "",
                                           module->Solo() ? " solo" : "", module->InEngine() ? "" : " (not in the engine)");
            }
        }
    }
    return CLI_OK;
}

// The preset's volumes into the project's LCB file, with the flow's report on
// stderr (it is for people); an exit code.
int SaveMixerPreset(CQuorvelDoc& document, const std::string& name) {
    auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    CResourceMixerPreset* preset =
        name.empty() ? mixer->CurrentPreset() : mixer->PresetAt(static_cast<std::size_t>(mixer->FindPresetIndex(name)));
    if (!preset) return CLI_NO_SUCH_PRESET;
    const std::size_t before = document.OutputText().size();
    const bool saved = preset->SaveInEditor();
    std::string report = document.OutputText().substr(before);
    for (std::size_t at; (at = report.find('\r')) != std::string::npos;) report.erase(at, 1);
    std::fputs(report.c_str(), stderr);
    return saved ? CLI_OK : CLI_EDITOR_SAVE_FAILED;
}


int Usage(const std::string& text) {
    std::fprintf(stderr, "quorvel-cli: %s (see --help)\n", text.c_str());
    return CLI_USAGE;
}

int ParseConnect(const std::vector<std::string>& args, ConnectOptions* o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--accept-version-mismatch") {
            o->bAcceptMismatch = true;
        } else if (a == "--json") {
            o->bJson = true;
        } else if (a == "--address" && hasValue) {
            o->csAddress = args[++i];
        } else if (a == "--port" && hasValue) {
            o->csPort = args[++i];
        } else if (a == "--local-port" && hasValue) {
            const std::string& v = args[++i];
            o->lLocalPort = std::atoi(v.c_str());
            if (o->lLocalPort < 0 || o->lLocalPort > 65535 || std::to_string(o->lLocalPort) != v)
                return Usage("not a local port: " + v);
        } else if (a == "--for-seconds" && hasValue) {
            o->rSeconds = std::atof(args[++i].c_str());
            if (o->rSeconds <= 0) return Usage("not a number of seconds: " + args[i]);
        } else if (a == "--project" && hasValue) {
            o->csProject = args[++i];
        } else if (a == "--save-project" && hasValue) {
            o->csSaveProject = args[++i];
        } else if (a == "--poll" && hasValue) {
            if (!ParsePolls(args[++i], o)) return Usage("not a list of voices,objects,loaded: " + args[i]);
        } else if (a == "--interval-ms" && hasValue) {
            const std::string& v = args[++i];
            o->nIntervalMs = std::atoi(v.c_str());
            if (o->nIntervalMs < 10 || o->nIntervalMs > 3600000 || std::to_string(o->nIntervalMs) != v)
                return Usage("not an interval of 10 to 3600000 ms: " + v);
        } else if (a == "--connect-timeout" && hasValue) {
            const double seconds = std::atof(args[++i].c_str());
            if (!(seconds > 0 && seconds <= 3600)) return Usage("not a number of seconds from 0 to 3600: " + args[i]);
            o->ulConnectTimeoutMs = static_cast<std::uint32_t>(seconds * 1000);
        } else if (a == "--save-to-editor") {
            o->bSaveToEditor = true;
        } else if (a == "--lcb" && hasValue) {
            o->csLcb = args[++i];
        } else if (a == "--capture" && hasValue) {
            o->csCapture = args[++i];
        } else if (a == "--accept-callbacks-from" && hasValue) {
            o->csCallbacksFrom = args[++i];
            if (!ParseCallbacksFrom(*o->csCallbacksFrom, nullptr) || o->csCallbacksFrom->empty())
                return Usage("not \"any\" or a dotted IPv4 address: " + *o->csCallbacksFrom);
        } else if (a == "--reconnect") {
            o->bReconnect = true;
        } else if (a == "--mix") {
            o->bMix = true;
            if (hasValue && args[i + 1].rfind("--", 0) != 0) o->csMixPreset = args[++i];
        } else if (a == "--log" && hasValue) {
            if (!ParseKinds(args[++i], &o->logKinds)) return Usage("not a list of events,resources,loading,mixer,scene: " + args[i]);
        } else if (a.rfind("--", 0) != 0 && o->csRecord.empty()) {
            o->csRecord = a;
        } else {
            return Usage("connect: unknown option or missing value: " + a);
        }
    }
    if (!o->csRecord.empty() && !o->csAddress.empty()) return Usage("give a record name or --address, not both");
    if (o->csAddress.empty() != o->csPort.empty()) return Usage("--address and --port go together");
    if (o->bSaveToEditor && !o->bMix) return Usage("--save-to-editor goes with --mix");
    return CLI_OK;
}

}  // namespace

int CliConnect(const std::vector<std::string>& args) {
    ConnectOptions options;
    if (const int bad = ParseConnect(args, &options); bad != CLI_OK) return bad;

    CCliPrompt prompt(options.bAcceptMismatch);
    CCliFrame frame;
    CQuorvelDoc document(CKeyStore::User(), &prompt);
    document.SetFrame(&frame);
    if (options.csProject.empty()) {
        document.OnNewDocument();
    } else if (!document.OnOpenDocument(options.csProject)) {
        std::fprintf(stderr, "quorvel-cli: cannot open the project \"%s\"\n", options.csProject.c_str());
        return CLI_FILE_FAILED;
    }
    if (options.lLocalPort >= 0) document.Settings().SetLocalPort(options.lLocalPort);
    if (options.csCallbacksFrom) document.Settings().SetAcceptCallbacksFrom(*options.csCallbacksFrom);
    if (!options.csLcb.empty()) {
        document.Settings().SetLCBProjectFile(options.csLcb);
        document.Settings().SetReadFromCueforge(1);
        document.OpenEditorLink(false);
    }
    const CProjectSettings& settings = document.Settings();
    if (!settings.LCBProjectFile().empty() && (settings.ReadFromCueforge() || settings.WriteToCueforge()) &&
        !document.EditorLink()->IsOpen()) {
        const std::string reason = document.EditorLink()->LastError();
        std::fprintf(stderr, "quorvel-cli: cannot open the LCB file: %s\n",
                     reason.empty() ? (settings.LCBProjectFile() + ": no such file").c_str() : reason.c_str());
        if (!options.csLcb.empty()) return CLI_FILE_FAILED;
    }
    CConnectionViewDoc& records = *document.Connections();

    CConnectionRecord record;
    if (!options.csAddress.empty()) {
        record = {"Command line", options.csAddress, "", options.csPort};
    } else if (!options.csRecord.empty()) {
        const int index = records.FindByName(options.csRecord);
        if (index < 0) {
            std::fprintf(stderr, "quorvel-cli: no connection record named \"%s\"\n", options.csRecord.c_str());
            return CLI_NO_SUCH_RECORD;
        }
        record = *records.GetRecord(static_cast<std::size_t>(index));
    } else {
        record = records.GetRecordOrDefault(records.Count());
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const CInterruptWatchdog watchdog;
    document.Worker().SetConnectTimeout(options.ulConnectTimeoutMs);
    // An interrupt cancels a connection under way.
    const ConnectOutcome outcome = RunConnectProcedure(document, record, g_interrupted);
    if (outcome.bCancelled) {
        std::fprintf(stderr, "quorvel-cli: interrupted before the engine at %s:%s answered\n",
                     record.csAddress.c_str(), record.csPort.c_str());
        return CLI_CANNOT_CONNECT;
    }
    if (outcome.nErrorText) {
        const bool noAnswer = outcome.lResult == RPC_E_CONNECT_TIMEOUT || outcome.lResult == RPC_E_OPEN_TIMEOUT;
        if (noAnswer)
            std::fprintf(stderr, "quorvel-cli: %s: the engine at %s:%s did not answer within %.3g s\n",
                         QvString(outcome.nErrorText), record.csAddress.c_str(), record.csPort.c_str(),
                         options.ulConnectTimeoutMs / 1000.0);
        else
            std::fprintf(stderr, "quorvel-cli: %s (%s, 0x%08X)\n", QvString(outcome.nErrorText),
                         outcome.csDetail.c_str(), static_cast<unsigned>(outcome.lResult));
        return outcome.nErrorText == IDS_CANNOT_INITIALIZE_RPC ? CLI_CANNOT_START_LINK : CLI_CANNOT_CONNECT;
    }
    if (!CompleteConnection(document, prompt)) return CLI_VERSION_REFUSED;
    std::string version;
    document.GetEngineVersion(&version);
    std::fprintf(stderr, "quorvel-cli: connected to \"%s\" (%s:%d), engine version %s\n", record.csName.c_str(),
                 document.Worker().EngineAddress().c_str(), document.Worker().EnginePort(), version.c_str());

    // Events, resources and loading go through the project's logger sources and a
    // view queue, as in the application; the mixer and scene notices are printed
    // as they come. Polls go through the project's commanders.
    CRecordPrinter recordPrinter(document, options.bJson);
    // The capture records what is printed, as it arrives; a failed write ends the
    // capture, not the session.
    std::unique_ptr<CCaptureWriter> capture;
    if (!options.csCapture.empty()) {
        std::string error;
        capture = CCaptureWriter::Create(options.csCapture,
                                         {WallClockMs(), version, document.Worker().EngineAddress(),
                                          static_cast<std::uint32_t>(document.Worker().EnginePort())},
                                         &error);
        if (!capture) std::fprintf(stderr, "quorvel-cli: %s\n", error.c_str());
    }
    // The writer stays until the end (scene notices reach it from the link's thread);
    // once failed it takes nothing more, and the failure is said once.
    bool captureFailureSaid = false;
    const auto captured = [&](const SCaptureRecord& record) {
        if (!capture) return;
        capture->Add(record);
        if (capture->Failed() && !captureFailureSaid) {
            std::fprintf(stderr, "quorvel-cli: %s\n", capture->Error().c_str());
            captureFailureSaid = true;
        }
    };
    // The engine's mixer notices, when no mixer runs here, come straight to this
    // listener on the link's thread; the scene's changes to the tap below.
    INameResolver* const names = document.ReadsFromEditor() ? document.NameResolver() : nullptr;
    CPrintingSource printer(options.bJson, names);
    CPrintingSource scenePrinter(options.bJson, names);
    // Scene notices reach the project's scene source, which hands each to this tap:
    // printed as a line, and recorded.
    struct SceneLines final : INotificationTap {
        SceneLines(CPrintingSource& p, CCaptureWriter* c) : printer(p), capture(c) {}
        void OnRecord(const CInfoContainer&) override {}
        void OnMixerNotice(std::uint32_t, std::uint32_t) override {}
        void OnSceneNotice(std::uint8_t notice, const std::string& arguments) override {
            // One time for the line and the record, so that an export prints the same.
            const std::int64_t now = WallClockMs();
            printer.StampWith(now);
            ReplaySceneNotice(printer, notice, arguments);
            printer.StampWith(0);
            if (capture) capture->Add(CaptureOfSceneNotice(notice, arguments, now));
        }
        CPrintingSource& printer;
        CCaptureWriter* capture;
    } sceneLines(scenePrinter, capture.get());
    // Whichever way this ends, the scene source lets go of the tap before it goes.
    CLoggerSource* const sceneSource = document.GetLoggerSource(SOURCE_SCENE);
    const std::unique_ptr<CLoggerSource, void (*)(CLoggerSource*)> untapScene(
        sceneSource, [](CLoggerSource* source) { source->SetTap(nullptr); });
    std::vector<CLoggerSource*> switchedOn;
    std::vector<std::pair<CLoggerSource*, std::shared_ptr<CInfoQueue>>> subscriptions;
    std::vector<std::pair<std::uint32_t, RpcCookie>> listening;
    RpcPtr<INorvMonitorManager> manager;
    for (std::uint32_t kind : options.logKinds) {
        // The mixer's source keeps no records to queue: its notices are printed as they
        // come, by the mixer below when it runs.
        if (kind == NORV_LISTENER_MIXER && options.bMix) continue;
        CLoggerSource* source = kind == NORV_LISTENER_MIXER ? nullptr : document.SourceListeningTo(kind);
        RpcResult r;
        if (source && kind == NORV_LISTENER_SCENE) {
            source->SetTap(&sceneLines);
            r = source->Enable(true);
            if (RpcSucceeded(r)) switchedOn.push_back(source);
        } else if (source) {
            // Records are printed once and never shown again: no history, so that a
            // run of any length holds only what waits to be printed.
            // Printing slower than the engine sends slows the engine down rather than
            // letting the queue grow.
            source->SetHistoryLimit(0);
            auto queue = source->AddQueue(&frame, WM_INFO_QUEUE);
            queue->SetCapacity(kQueuedRecords);
            subscriptions.emplace_back(source, std::move(queue));
            r = source->Enable(true);
            if (RpcSucceeded(r)) switchedOn.push_back(source);
        } else {
            if (!manager) document.GetEngineInfo(&manager);
            const RpcCookie cookie = printer.Register(kind);
            listening.emplace_back(kind, cookie);
            r = manager ? manager->AddListener(kind, cookie) : CONN_E_NOT_CONNECTED;
        }
        if (RpcFailed(r)) std::fprintf(stderr, "quorvel-cli: the engine refused listener kind %u (0x%08X)\n", kind, unsigned(r));
    }

    auto* voices = document.GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES);
    auto* objects = document.GetCommanderOf<CObjectCommander>(COMMANDER_OBJECTS);
    auto* loaded = document.GetCommanderOf<CAtomicLoadingCommander>(COMMANDER_ATOMIC_LOADING);
    for (auto [wanted, commander] : {std::pair<bool, CEngineCommander*>{options.bPollVoices, voices},
                                     {options.bPollObjects, objects},
                                     {options.bPollLoaded, loaded}}) {
        if (!wanted) continue;
        const RpcResult r = commander->Enable(true);
        if (RpcFailed(r))
            std::fprintf(stderr, "quorvel-cli: cannot enable %s (0X%X)\n", commander->GetName().c_str(), unsigned(r));
    }
    const bool polling = options.bPollVoices || options.bPollObjects || options.bPollLoaded;
    const auto interval = std::chrono::milliseconds(options.nIntervalMs);
    auto nextPoll = std::chrono::steady_clock::now();

    int status = CLI_OK;
    auto* mixerNotices = static_cast<CResMixerSource*>(document.GetLoggerSource(SOURCE_MIXER));
    if (options.bMix) {
        mixerNotices->AddTarget(&frame, WM_MIXER_RESOURCE_EVENT);
        if (RpcFailed(mixerNotices->Enable(true)))
            std::fprintf(stderr, "quorvel-cli: the engine refused the mixer's notices\n");
        status = PushMixerPreset(document, options.csMixPreset, options.bJson);
        if (status == CLI_OK && options.bSaveToEditor) status = SaveMixerPreset(document, options.csMixPreset);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto timeLeft = [&] {
        return options.rSeconds == 0 ||
               std::chrono::steady_clock::now() - start < std::chrono::duration<double>(options.rSeconds);
    };
    // The link is closed as when the game quit; then the engine is asked again every
    // 2 s, and what was on is switched on again on the new link.
    const auto Reconnect = [&]() -> bool {
        manager.Reset();
        document.Disconnect();
        document.StopLink();
        while (!g_interrupted && timeLeft()) {
            const ConnectOutcome again = RunConnectProcedure(document, record, g_interrupted);
            if (again.nErrorText == 0 && !again.bCancelled && CompleteConnection(document, prompt)) {
                std::fprintf(stderr, "quorvel-cli: reconnected to %s:%d\n", document.Worker().EngineAddress().c_str(),
                             document.Worker().EnginePort());
                for (CLoggerSource* source : switchedOn)
                    if (RpcFailed(source->Enable(true)))
                        std::fprintf(stderr, "quorvel-cli: cannot switch %s on again\n", source->GetName().c_str());
                if (!listening.empty()) document.GetEngineInfo(&manager);
                for (const auto& [kind, cookie] : listening)
                    if (!manager || RpcFailed(manager->AddListener(kind, cookie)))
                        std::fprintf(stderr, "quorvel-cli: the engine refused listener kind %u\n", kind);
                for (auto [wanted, commander] : {std::pair<bool, CEngineCommander*>{options.bPollVoices, voices},
                                                 {options.bPollObjects, objects},
                                                 {options.bPollLoaded, loaded}})
                    if (wanted) commander->Enable(true);
                if (options.bMix) {
                    mixerNotices->Enable(true);
                    PushMixerPreset(document, options.csMixPreset, options.bJson);
                }
                return true;
            }
            for (int i = 0; i < 40 && !g_interrupted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        status = g_interrupted ? CLI_OK : CLI_CONNECTION_LOST;
        return false;
    };
    while (status == CLI_OK && !g_interrupted && (options.rSeconds == 0 || std::chrono::steady_clock::now() - start <
                                                           std::chrono::duration<double>(options.rSeconds))) {
        if (polling && std::chrono::steady_clock::now() >= nextPoll) {
            nextPoll += interval;
            if (options.bPollVoices && voices->IsEnabled() && RpcSucceeded(voices->Poll()))
                recordPrinter.PrintVoices(voices->CopyVoiceList());
            if (options.bPollObjects && objects->IsEnabled()) {
                objects->Poll();
                recordPrinter.PrintObjects(objects->CopyMicroList(), objects->CopyObjectList());
            }
            if (options.bPollLoaded && loaded->IsEnabled() && RpcSucceeded(loaded->Poll()))
                recordPrinter.PrintLoaded(*loaded->Loaded());
        }
        auto wait = std::chrono::milliseconds(50);
        if (polling)
            wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(nextPoll - std::chrono::steady_clock::now()),
                              std::chrono::milliseconds(0), wait);
        CCliOutput::Stdout().FlushIfDue();  // lines printed from the link's thread too
        const CCliFrame::Message message = frame.Wait(wait);
        if (message.ulMessage == WM_INFO_QUEUE) {
            for (const auto& [source, queue] : subscriptions)
                if (queue->Id() == message.wParam)
                    DrainQueue(*queue, frame, WM_INFO_QUEUE, [&](CInfoContainer* record) {
                        // Names come from the editor's project first, as in the loggers' lists.
                        if (document.ReadsFromEditor()) record->ResolveNames(document.NameResolver());
                        recordPrinter.PrintRecord(*record);
                        captured(CaptureOf(*record, WallClockMs()));
                    });
        } else if (message.ulMessage == WM_MIXER_RESOURCE_EVENT) {
            for (const CResMixerSource::SNotice& notice : mixerNotices->TakeNotices(&frame)) {
                const std::int64_t now = WallClockMs();
                PrintMixerNoticeLine(now, notice.ulCode, notice.ulResourceId, options.bJson, names);
                captured(CaptureOfMixerNotice(notice.ulCode, notice.ulResourceId, now));
            }
        } else if (message.ulMessage == UM_CALLBACK_REFUSED) {
            for (const std::string& address : document.ReportRefusedCallbacks())
                std::fprintf(stderr,
                             "quorvel-cli: refused a connection to the callback port from %s: only the engine may call "
                             "back (--accept-callbacks-from widens it)\n",
                             address.c_str());
        } else if (message.ulMessage == UM_CONNECTION_LOST) {
            if (!options.bReconnect) {
                std::fprintf(stderr, "quorvel-cli: the connection to the engine was lost\n");
                status = CLI_CONNECTION_LOST;
                break;
            }
            std::fprintf(stderr, "quorvel-cli: the connection to the engine was lost; reconnecting every 2 s\n");
            if (!Reconnect()) break;  // interrupted, or the time is up
        }
    }
    // The queues go first: a notification waiting for room in one is let go.
    for (const auto& [source, queue] : subscriptions) source->RemoveQueue(&frame);
    mixerNotices->RemoveTarget(&frame);
    if (status != CLI_CONNECTION_LOST && mixerNotices->IsEnabled()) mixerNotices->Enable(false);
    if (status != CLI_CONNECTION_LOST) {
        for (CLoggerSource* source : switchedOn) source->Enable(false);
        if (manager)
            for (const auto& [kind, cookie] : listening) manager->RemoveListener(kind);
    }
    manager.Reset();
    if (sceneSource) sceneSource->SetTap(nullptr);
    if (capture) {
        capture->Flush();
        if (capture->Failed() && !captureFailureSaid) std::fprintf(stderr, "quorvel-cli: %s\n", capture->Error().c_str());
        if (capture->Dropped())
            std::fprintf(stderr, "quorvel-cli: the capture dropped %llu record(s): the disk did not keep up\n",
                         static_cast<unsigned long long>(capture->Dropped()));
    }
    document.Disconnect();
    document.StopLink();
    for (const auto& [kind, cookie] : listening) CSourceCookies::Instance().Unregister(cookie);
    CCliOutput::Stdout().Flush();
    if (!options.csSaveProject.empty() && !document.OnSaveDocument(options.csSaveProject)) {
        std::fprintf(stderr, "quorvel-cli: cannot write the project \"%s\"\n", options.csSaveProject.c_str());
        return CLI_FILE_FAILED;
    }
    return status;
}
