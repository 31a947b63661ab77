#pragma once
// What a project keeps of its session besides the loggers' histories: the
// timeline, fed through one tap by every source; every poll of the engine's
// lists while the session holds its polls (a recording, the timeline's viewer,
// quorvel-cli's statistics), with the clock that asks for them every second; the
// user's mixer changes; and the connection's markers (connected, lost,
// reconnected). Nothing here calls the engine or waits on it: polls are only
// asked for, and the commanders run them on the engine-call thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/ModuleCatalogue.h"
#include "live/AtomicLoadingCommander.h"
#include "live/ObjectCommander.h"
#include "live/VoiceListCommander.h"
#include "shell/MixerChanges.h"
#include "shell/SessionPolls.h"
#include "shell/SessionTap.h"
#include "timeline/SessionTimeline.h"

// What the session asks of the project it belongs to.
struct ISessionHost {
    // Whether the engine is connected now (any thread).
    virtual bool SessionEngineLinked() const = 0;
    // The project's commander of the key, or none (any thread, while the project is open).
    virtual CEngineCommander* SessionCommander(ECommanderKey key) const = 0;
    // Whether the user wants the commander on: switched on, or a viewer open that
    // polls it (the user's thread).
    virtual bool UserWantsCommander(ECommanderKey key) const = 0;

protected:
    ~ISessionHost() = default;
};

class CProjectSession {
public:
    explicit CProjectSession(ISessionHost& host) : m_host(host) {}
    CProjectSession(const CProjectSession&) = delete;
    CProjectSession& operator=(const CProjectSession&) = delete;

    CSessionTimeline& Timeline() { return m_timeline; }
    // The sources' tap, and where any other record of the session is handed in.
    CSessionTap& Tap() { return m_tap; }

    // Every poll of these, whoever asked for it, is kept while the polls are held.
    void ObservePolls(CVoiceListCommander& voices, CObjectCommander& objects, CAtomicLoadingCommander& loaded);
    // Counted, on the user's thread: while held and the engine is connected, the
    // lists are polled every second off the user's thread. A list the polls switched
    // on is switched off again when the last hold goes, unless the user wants it.
    void HoldPolls(bool hold);
    bool PollsHeld() const { return m_polls.Held(); }

    // The user's pushes about to go to the engine, recorded as what they change.
    void NoteMixerPushes(const std::vector<SMixerPushState>& states,
                         const std::function<std::string(std::uint32_t)>& presetName);

    // The link is up: the next reading of the engine's version marks it.
    void NoteConnected() { m_bConnectMarkerDue = true; }
    // Whether a connection waits for its marker; taken once.
    bool TakeConnectMarkerDue() { return m_bConnectMarkerDue.exchange(false); }
    // Marks the connection as connected, or reconnected after a loss in this project.
    void MarkConnected(const std::string& address, std::uint32_t port, const std::string& engineVersion);
    // The link reported a loss (the worker's thread); marked once per connection.
    void NoteConnectionLost();
    // The user disconnects: no loss to mark.
    void NoteDisconnected() {
        m_bMarkedConnected = false;
        m_bConnectMarkerDue = false;
    }

    // The project closes: no more polls (whatever holds them), and nothing of its
    // session is kept. Before its commanders go.
    void StopPolls();
    void Clear();

private:
    // On the clock's thread: switches on what is off and asks the others for a poll.
    void PollTick();
    // On the thread that polled: a poll's table kept when the session holds its polls.
    void KeepTable(RpcResult result, std::uint8_t table, std::vector<SCaptureRow> rows);
    // The last hold went: off again what only the session's polls switched on.
    void ReleaseCommanders();

    ISessionHost& m_host;
    CSessionTimeline m_timeline;
    CSessionTap m_tap{m_timeline};
    CMixerChangeLog m_mixerChanges;  // the user's thread
    // The commanders the polls switched on (by key), written by the clock's thread.
    std::array<std::atomic<bool>, COMMANDER_VOICES + 1> m_switched{};
    // The engine marked connected (and not yet lost or disconnected); a marker due
    // when the engine's version comes; a loss in this project.
    std::atomic<bool> m_bMarkedConnected{false};
    std::atomic<bool> m_bConnectMarkerDue{false};
    std::atomic<bool> m_bLostInProject{false};
    std::mutex m_markerLock;
    SCaptureRecord m_connectedMarker;  // the engine as marked connected
    // Last: its thread goes first, before anything it polls or feeds.
    CSessionPolls m_polls{[this] { PollTick(); }};
};
