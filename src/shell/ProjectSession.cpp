/*
 * Keeps the engine's polled lists and the connection's markers in the session tap. Each
 * commander's poll observer keeps its tables only while polls are held. The clock's PollTick asks
 * each enabled commander for a poll and switches on each disabled one, marking it in m_switched.
 * When the hold is released, ReleaseCommanders switches off only the commanders marked there.
 * MarkConnected stores its marker under m_markerLock, and NoteConnectionLost reuses that marker to
 * mark the loss.
 */
#include "shell/ProjectSession.h"

#include "shell/CaptureRecords.h"
#include "shell/PolledRows.h"

namespace {
// The lists the session polls, by commander key.
constexpr ECommanderKey kSessionPolled[] = {COMMANDER_VOICES, COMMANDER_OBJECTS, COMMANDER_ATOMIC_LOADING};
}  // namespace

void CProjectSession::ObservePolls(CVoiceListCommander& voices, CObjectCommander& objects,
                                   CAtomicLoadingCommander& loaded) {
    voices.SetPollObserver([this, &voices](RpcResult result) {
        // Runs on whichever thread ran the poll, so polls someone else asked for are kept too
        // while held.
        if (PollsHeld()) KeepTable(result, CAPTURE_TABLE_VOICES, RowsOf(voices.CopyVoiceList()));
    });
    objects.SetPollObserver([this, &objects](RpcResult result) {
        if (!PollsHeld()) return;
        // A single objects poll yields two tables, objects and microphones, under the same result.
        KeepTable(result, CAPTURE_TABLE_OBJECTS, RowsOf(objects.CopyObjectList()));
        KeepTable(result, CAPTURE_TABLE_MICROPHONES, RowsOf(objects.CopyMicroList()));
    });
    loaded.SetPollObserver([this, &loaded](RpcResult result) {
        if (PollsHeld()) KeepTable(result, CAPTURE_TABLE_LOADED, RowsOf(LoadedRecordsOf(*loaded.Loaded())));
    });
}

void CProjectSession::KeepTable(RpcResult result, std::uint8_t table, std::vector<SCaptureRow> rows) {
    if (RpcSucceeded(result)) m_tap.AddTable(table, WallClockMs(), std::move(rows));
}

void CProjectSession::HoldPolls(bool hold) {
    if (m_polls.Hold(hold) && !hold) ReleaseCommanders();
}

void CProjectSession::PollTick() {
    // Only asks: the engine is called on the engine-call thread.
    if (!m_host.SessionEngineLinked()) return;
    for (ECommanderKey key : kSessionPolled) {
        CEngineCommander* commander = m_host.SessionCommander(key);
        auto* polled = dynamic_cast<IPolledCommander*>(commander);
        if (!polled) continue;
        if (commander->IsEnabled()) {
            polled->RequestPollAsPrepared();
        } else {
            // Marked before asking, so a later release knows the session turned it on; its poll
            // comes on a later tick once enabled.
            m_switched[key] = true;
            polled->RequestEnable(true);
        }
    }
}

void CProjectSession::ReleaseCommanders() {
    for (ECommanderKey key : kSessionPolled) {
        // The exchange clears the mark as it reads it, so each commander is released at most once
        // per switch-on.
        if (!m_switched[key].exchange(false)) continue;
        auto* polled = dynamic_cast<IPolledCommander*>(m_host.SessionCommander(key));
        // A commander the user still wants stays on even though the session switched it on.
        if (polled && !m_host.UserWantsCommander(key)) polled->RequestEnable(false);
    }
}

void CProjectSession::NoteMixerPushes(const std::vector<SMixerPushState>& states,
                                      const std::function<std::string(std::uint32_t)>& presetName) {
    for (const SCaptureRecord& record : m_mixerChanges.Changes(states, presetName, WallClockMs())) m_tap.Add(record);
}

void CProjectSession::MarkConnected(const std::string& address, std::uint32_t port, const std::string& engineVersion) {
    const SCaptureRecord marker = CaptureOfConnection(m_bLostInProject ? CAPTURE_RECONNECTED : CAPTURE_CONNECTED,
                                                      address, port, engineVersion, WallClockMs());
    {
        std::lock_guard lock(m_markerLock);
        m_connectedMarker = marker;
    }
    m_bMarkedConnected = true;
    m_tap.Add(marker);
}

void CProjectSession::NoteConnectionLost() {
    // The link says so every probe until the link goes: once is enough.
    if (!m_bMarkedConnected.exchange(false)) return;
    // Makes the next MarkConnected in this project record a reconnection.
    m_bLostInProject = true;
    SCaptureRecord marker;
    {
        std::lock_guard lock(m_markerLock);
        marker = m_connectedMarker;
    }
    // The address, port and version stay those of the connected marker; only the kind and time
    // change.
    marker.values[0] = CAPTURE_LOST;
    marker.llTimeMs = WallClockMs();
    m_tap.Add(marker);
}

void CProjectSession::StopPolls() {
    m_polls.Stop();
    // Marks are dropped without switching anything off, since the commanders are about to go.
    for (auto& switched : m_switched) switched = false;
}

void CProjectSession::Clear() {
    m_timeline.Clear();
    m_mixerChanges.Clear();
    m_bLostInProject = false;
}
