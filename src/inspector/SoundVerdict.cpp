#include "inspector/SoundVerdict.h"

#include <algorithm>

#include "inspector/InspectSteps.h"
#include "inspector/InspectText.h"

const char* InspectStepName(EInspectStep step) {
    static const char* const kNames[] = {"event", "resource", "data", "voice", "mix", "scene"};
    return kNames[static_cast<int>(step)];
}

const char* InspectStateName(EInspectState state) {
    static const char* const kNames[] = {"ok", "warn", "fail", "unknown"};
    return kNames[static_cast<int>(state)];
}

const char* VerdictKindName(EVerdictKind kind) {
    static const char* const kNames[] = {"audible", "silent", "not-playing", "unknown"};
    return kNames[static_cast<int>(kind)];
}

namespace {

SSoundVerdict Verdict(EVerdictKind kind, std::string reason, std::optional<EInspectStep> step) {
    return {kind, std::move(reason), step};
}

bool NoVoicePlaysIt(const SInspectionFacts& facts) { return facts.voices && facts.voices->voices.empty(); }

// A start of it refused for want of its data in the last 10 s: something asked for it.
bool LoadFailedLately(const SInspectionFacts& facts) {
    return facts.data && facts.data->lastFailureMs && facts.llNowMs - *facts.data->lastFailureMs < 10000 + 1000;
}

// A step the subject does not reach: a resource the editor ties to no play event has
// no event records (nor objects that fire them), and an event that starts no known
// resource has no resource records, voices or module. The step then says that
// instead of blaming a list that may well be on.
void NoteUnreachedSteps(const SInspectSubject& subject, SInspection& inspection) {
    const auto note = [&](EInspectStep step, const char* text) {
        SInspectStepResult& result = inspection.steps[static_cast<std::size_t>(step)];
        result.eState = EInspectState::Unknown;
        result.csText = text;
        result.seenMs.reset();
    };
    if (!subject.eventId) {
        note(EInspectStep::Event, "no event known to start it (the editor project names its play events)");
        note(EInspectStep::Scene, "its objects are known from its events, and no event of it is known");
    }
    if (!subject.resourceId)
        for (const EInspectStep step : {EInspectStep::Resource, EInspectStep::Voice, EInspectStep::Mix})
            note(step, "no resource known for this event (the editor project names the resource it plays)");
}

// The object nearest to a microphone among those out of hearing: the one the
// designer moves or whose roll-off they widen first.
const SSceneObjectFact* NearestBeyond(const SSceneFacts& scene) {
    const SSceneObjectFact* nearest = nullptr;
    for (const SSceneObjectFact& object : scene.objects)
        if (BeyondHearing(object) && (!nearest || *object.distanceToMicro < *nearest->distanceToMicro)) nearest = &object;
    return nearest;
}

bool AllBeyondHearing(const SSceneFacts& scene) {
    return !scene.objects.empty() && std::all_of(scene.objects.begin(), scene.objects.end(), BeyondHearing);
}

std::optional<SSoundVerdict> DataReason(const SDataFacts& data) {
    const auto at = [&](EDataChange change) {
        const bool known = data.lastChange && data.lastChange->eChange == change;
        return known ? " at " + LocalClockText(data.lastChange->llTimeMs, false) : std::string();
    };
    switch (data.eState) {
    case EDataLoadState::Loaded: return std::nullopt;
    case EDataLoadState::Loading: return Verdict(EVerdictKind::Silent, "silent: data still loading", EInspectStep::Data);
    case EDataLoadState::Unloaded:
        return Verdict(EVerdictKind::Silent, "silent: data unloaded" + at(EDataChange::Unload), EInspectStep::Data);
    case EDataLoadState::Failed:
        return Verdict(EVerdictKind::Silent, "silent: data failed to load" + at(EDataChange::Failure),
                       EInspectStep::Data);
    }
    return std::nullopt;
}

std::optional<SSoundVerdict> VirtualReason(const SVoicesFacts& voices) {
    if (voices.voices.empty()) return std::nullopt;
    std::uint32_t highest = 0;
    for (const SVoiceFact& voice : voices.voices) {
        if (voice.bAudible) return std::nullopt;
        highest = std::max(highest, voice.ulPriority);
    }
    return Verdict(EVerdictKind::Silent,
                   "silent: voice virtual (priority " + InspectPriority(highest) + ", " +
                       std::to_string(voices.ulAudibleInAll) + " voices audible)",
                   EInspectStep::Voice);
}

// The reasons in the order they are looked for; the first that holds is the verdict.
// It is not the chain's order, but the order in which a sound designer acts on them:
//  1. Nothing asked for the sound (no event in 10 s and no voice playing it, say a
//     loop): whatever stands downstream, the answer lies in the game's code.
//  2. Its data is not loaded: nothing can start without it, and it explains the
//     missing voices and starts that would otherwise be reported.
//  3. Muted, then another resource soloed: settings in the designer's own hands and
//     most often left on by mistake; they are checked before the engine's own
//     decisions because they silence it whatever those are.
//  4. Every object playing it beyond the inaudible distance, before its voices being
//     virtual: the engine makes a voice virtual when it is out of hearing, so the
//     distance is the cause and virtual the symptom; the distance says what to move.
//  5. Virtual with an object in hearing: it lost to the other voices, named with its
//     priority and how many voices it competes with.
//  6. Asked for but nothing plays it now (a one-shot that ended, or a start refused).
// A missing fact never hides a later reason that is known: a muted preset silences
// the sound whatever the unpolled voice list would show. Only "audible" needs the
// voices and the mix to be known.
SSoundVerdict Weigh(const SInspectionFacts& facts) {
    if (facts.events && facts.events->ulCountLast10s == 0 && NoVoicePlaysIt(facts))
        return Verdict(EVerdictKind::NotPlaying, "not playing: no event for it in 10 s", EInspectStep::Event);
    // Without its events (no editor project to tie them), a resource nobody started,
    // with no voice and no load of it failing, was not asked for either: its data
    // being unloaded then is the engine's housekeeping, not the reason.
    if (!facts.events && facts.resource && facts.resource->ulStartsLast10s == 0 && NoVoicePlaysIt(facts) &&
        !LoadFailedLately(facts))
        return Verdict(EVerdictKind::NotPlaying, "not playing: not started in 10 s", EInspectStep::Resource);
    if (facts.data)
        if (auto reason = DataReason(*facts.data)) return *reason;
    const bool mixed = facts.mix && facts.mix->bInPreset && facts.mix->bSent;
    if (mixed && facts.mix->bMuted)
        return Verdict(EVerdictKind::Silent, "silent: muted in preset '" + facts.mix->csPreset + "'", EInspectStep::Mix);
    if (mixed && facts.mix->soloedOther)
        return Verdict(EVerdictKind::Silent, "silent: '" + *facts.mix->soloedOther + "' is soloed", EInspectStep::Mix);
    if (facts.scene && AllBeyondHearing(*facts.scene)) {
        const SSceneObjectFact& nearest = *NearestBeyond(*facts.scene);
        return Verdict(EVerdictKind::Silent,
                       "silent: beyond the inaudible distance (" + InspectMetres(*nearest.distanceToMicro) + " > " +
                           InspectMetres(*InaudibleDistance(nearest)) + ")",
                       EInspectStep::Scene);
    }
    if (facts.voices)
        if (auto reason = VirtualReason(*facts.voices)) return *reason;
    if (NoVoicePlaysIt(facts)) {
        if (facts.resource && facts.resource->ulStartsLast10s == 0)
            return Verdict(EVerdictKind::NotPlaying, "not playing: not started in 10 s", EInspectStep::Resource);
        return Verdict(EVerdictKind::NotPlaying, "not playing: no voice plays it", EInspectStep::Voice);
    }
    return Verdict(EVerdictKind::Audible, "audible", std::nullopt);
}

}  // namespace

SInspection Judge(const SInspectionFacts& facts) {
    SInspection inspection;
    inspection.steps = {JudgeEvent(facts.events), JudgeResource(facts.resource), JudgeData(facts.data),
                        JudgeVoice(facts.voices), JudgeMix(facts.mix, facts.llNowMs), JudgeScene(facts.scene)};
    NoteUnreachedSteps(facts.subject, inspection);
    SSoundVerdict verdict = Weigh(facts);
    if (verdict.eKind == EVerdictKind::Audible) {
        // Audible only when the voices and the mix say so; anything missing there is
        // named rather than guessed.
        for (const EInspectStep step : {EInspectStep::Voice, EInspectStep::Mix}) {
            const SInspectStepResult& result = inspection.steps[static_cast<std::size_t>(step)];
            if (result.eState != EInspectState::Unknown) continue;
            if (verdict.eKind != EVerdictKind::Unknown)
                verdict = Verdict(EVerdictKind::Unknown, "unknown: " + result.csText, step);
            else
                verdict.csReason += "; " + result.csText;
        }
    }
    if (verdict.step && verdict.eKind != EVerdictKind::Unknown)
        inspection.steps[static_cast<std::size_t>(*verdict.step)].eState = EInspectState::Fail;
    inspection.verdict = std::move(verdict);
    return inspection;
}
