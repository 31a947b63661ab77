#pragma once
// What the mixer asks of the engine for one resource, and the queue that gathers
// these requests between two flushes. A slider dragged across a line changes many
// modules many times in one turn of the event loop; the queue keeps one request a
// resource (the latest, in the place of the first), so each resource is pushed once
// when the turn ends. The queue holds values, never modules: a module deleted before
// the flush leaves nothing dangling behind.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "mixer/MixerVolume.h"
#include "transport/RpcResult.h"

class CResMixerCommander;

// What the engine answered when asked whether a resource plays.
enum EPlaying : int { PLAYING_UNKNOWN = 0, PLAYING_NO = 1, PLAYING_YES = 2 };

struct SMixerPushState {
    std::uint32_t ulResourceId = 0;
    // The preset whose module asked; its module hears whether the engine took it.
    std::uint32_t ulPresetId = 0;
    FixedDb rVolume = 0;  // clamped to the engine's range
    bool bMute = false;   // the module's own mute or its line's
    bool bSolo = false;
    // Leave the engine's control instead of taking the state.
    bool bRemove = false;
    // Send nothing of the state; only ask whether the resource plays.
    bool bQueryOnly = false;
    // Ask whether the resource plays after the state went (a strip's first lamp).
    bool bQueryPlaying = false;

    // The same volume, mute and solo: the engine holding one has the other.
    bool SameMix(const SMixerPushState& other) const {
        return rVolume == other.rVolume && bMute == other.bMute && bSolo == other.bSolo;
    }
};

struct SMixerPushOutcome {
    SMixerPushState request;
    // The engine holds the resource under the mixer's control.
    bool bInEngine = false;
    // Every call of the request answered success.
    bool bTook = false;
    // Whether the resource plays, when the request asked.
    EPlaying ePlaying = PLAYING_UNKNOWN;
};

class CMixerPushQueue {
public:
    // A request for a resource already waiting replaces it where it waits (a question
    // whether it plays stays asked, and a mere question leaves the waiting state
    // as it is). True when the queue was empty: the caller arranges one flush.
    bool Post(const SMixerPushState& state);
    // The waiting requests in the order their resources were first posted; the
    // queue is left empty.
    std::vector<SMixerPushState> Take();
    std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::vector<SMixerPushState> m_states;
    std::unordered_map<std::uint32_t, std::size_t> m_byResource;
};

// Each request's calls: add the resource, then its volume, mute and solo; or remove
// it; then, when asked, whether it plays. The calls go in pipelined windows when the engine object offers batches, so
// ten thousand modules do not wait forty thousand round trips. Outcomes in the
// order of the requests; without a commander nothing is called and nothing took.
std::vector<SMixerPushOutcome> RunMixerPushes(CResMixerCommander* commander, const std::vector<SMixerPushState>& states);

// The engine answers a question whether a resource plays with 0 when it plays and
// another success code when it does not; a failure tells nothing.
EPlaying PlayingFromAnswer(RpcResult answer);

// Requests a window holds: enough that a round trip is spread over many calls, few
// enough that the engine's queue of the window's 2048 messages stays under the
// transport's high-water mark of 4096, where reading would pause.
inline constexpr std::size_t QV_MIXER_PUSH_WINDOW = 512;
