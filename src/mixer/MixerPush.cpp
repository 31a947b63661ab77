/*
 * Merges per-resource engine requests under a lock and later turns a taken list of them into
 * commander calls. Every access to the vector and the index map goes through the mutex.
 * RunMixerPushes sends requests in windows, pairs queued calls with the batch's answers, and walks
 * the flat result list with CallCount to give each request its outcome.
 */
#include "mixer/MixerPush.h"

#include <algorithm>
#include <utility>

#include "live/ResMixerCommander.h"

bool CMixerPushQueue::Post(const SMixerPushState& state) {
    std::lock_guard lock(m_lock);
    const bool wasEmpty = m_states.empty();
    // The map stores each resource's index in m_states; a new entry's index is the size before the
    // push_back.
    const auto [it, added] = m_byResource.try_emplace(state.ulResourceId, m_states.size());
    if (added) {
        m_states.push_back(state);
        return wasEmpty;
    }
    SMixerPushState& waiting = m_states[it->second];
    // Example: a waiting query-only request followed by a full state leaves the full state with
    // bQueryPlaying set; a waiting full state followed by a query-only one keeps the state and
    // sets bQueryPlaying; a waiting removal never takes the question.
    const bool ask = waiting.bQueryPlaying || waiting.bQueryOnly || state.bQueryPlaying || state.bQueryOnly;
    if (!state.bQueryOnly) waiting = state;
    if (!waiting.bQueryOnly && !waiting.bRemove) waiting.bQueryPlaying = ask;
    return wasEmpty;
}

std::vector<SMixerPushState> CMixerPushQueue::Take() {
    std::lock_guard lock(m_lock);
    // The map is cleared with the vector so its indexes never point into the emptied list.
    m_byResource.clear();
    return std::exchange(m_states, {});
}

std::size_t CMixerPushQueue::Size() const {
    std::lock_guard lock(m_lock);
    return m_states.size();
}

namespace {

// How many calls a request makes.
std::size_t CallCount(const SMixerPushState& state) {
    if (state.bRemove || state.bQueryOnly) return 1;
    return state.bQueryPlaying ? 5 : 4;
}

// The calls of one request, their results appended in order.
void SendCalls(CResMixerCommander& commander, const SMixerPushState& state, std::vector<RpcResult>& results) {
    const std::uint32_t id = state.ulResourceId;
    if (state.bRemove) {
        results.push_back(commander.RemoveResource(id));
        return;
    }
    if (!state.bQueryOnly) {
        results.push_back(commander.AddResource(id));
        results.push_back(commander.SetResourceVolume(id, ClampFixedDb(state.rVolume)));
        results.push_back(commander.SetResourceMute(id, state.bMute ? 1 : 0));
        results.push_back(commander.SetResourceSolo(id, state.bSolo ? 1 : 0));
    }
    if (state.bQueryOnly || state.bQueryPlaying) results.push_back(commander.IsResourcePlaying(id));
}

}  // namespace

EPlaying PlayingFromAnswer(RpcResult answer) {
    if (RpcFailed(answer)) return PLAYING_UNKNOWN;
    // A failed call gives unknown; a success whose bits under the mask are all zero counts as
    // playing, any other as not playing.
    return (static_cast<std::uint32_t>(answer) & 0x8000FFFFu) == 0 ? PLAYING_YES : PLAYING_NO;
}

std::vector<SMixerPushOutcome> RunMixerPushes(CResMixerCommander* commander, const std::vector<SMixerPushState>& states) {
    std::vector<SMixerPushOutcome> outcomes;
    outcomes.reserve(states.size());
    // Outcomes are filled first, so without a commander each request reports not in engine, not
    // taken and unknown.
    for (const SMixerPushState& state : states) outcomes.push_back({state, false, false, PLAYING_UNKNOWN});
    if (!commander) return outcomes;
    std::vector<RpcResult> results;
    std::vector<RpcResult> answers;
    // With 1100 requests the windows are [0,512), [512,1024) and [1024,1100).
    for (std::size_t first = 0; first < states.size(); first += QV_MIXER_PUSH_WINDOW) {
        const std::size_t end = std::min(states.size(), first + QV_MIXER_PUSH_WINDOW);
        results.clear();
        const bool batched = commander->BeginBatch();
        for (std::size_t i = first; i < end; ++i) SendCalls(*commander, states[i], results);
        if (batched) {
            commander->EndBatch(&answers);
            std::size_t next = 0;
            // Queued calls return RPC_S_CALL_QUEUED and are replaced in order by the batch's
            // answers; when fewer answers arrive, the rest become E_UNEXPECTED.
            for (RpcResult& r : results)
                if (r == RPC_S_CALL_QUEUED) r = next < answers.size() ? answers[next++] : E_UNEXPECTED;
        }
        std::size_t at = 0;
        for (std::size_t i = first; i < end; ++i) {
            SMixerPushOutcome& outcome = outcomes[i];
            const SMixerPushState& state = states[i];
            const RpcResult* r = &results[at];
            // CallCount must match what SendCalls appended: a full request with a lamp question
            // used five results, r[0..3] for the state and the fifth for the question.
            at += CallCount(state);
            if (state.bRemove) {
                outcome.bTook = RpcSucceeded(r[0]);
                continue;
            }
            if (!state.bQueryOnly) {
                outcome.bInEngine = RpcSucceeded(r[0]);
                outcome.bTook = RpcSucceeded(r[1]) && RpcSucceeded(r[2]) && RpcSucceeded(r[3]);
                r += 4;
            }
            if (state.bQueryOnly || state.bQueryPlaying) outcome.ePlaying = PlayingFromAnswer(r[0]);
        }
    }
    return outcomes;
}
