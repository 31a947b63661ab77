/*
 * Turns each optional part of the inspection facts into one finding: a state, one line of
 * evidence, and sometimes the time the finding was last seen true. Each Judge function returns
 * Unknown when its part is empty. Otherwise it builds the text from the small helpers below and
 * the InspectText formatters, and picks Ok, Warn or Fail from that one part alone. JudgeScene
 * relies on InaudibleDistance and BeyondHearing, which are also exported.
 */
#include "inspector/InspectSteps.h"

#include <algorithm>
#include <cstdio>

#include "inspector/InspectText.h"

namespace {

// seenMs stays empty when a finding has no time it was seen true, as on most warn and fail paths.
SInspectStepResult Step(EInspectStep step, EInspectState state, std::string text,
                        std::optional<std::int64_t> seenMs = std::nullopt) {
    return {step, state, std::move(text), seenMs};
}

// The singular is used only for exactly one: Count(0, "time", "times") gives "0 times", and
// Count(1, ...) gives "1 time".
std::string Count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// At most three names, then how many more, so that a finding stays one line.
std::string Names(const std::vector<std::string>& names) {
    std::string text;
    // For example, five names a to e give "a, b, c and 2 more", and an empty list gives an empty
    // string.
    const std::size_t shown = std::min<std::size_t>(names.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// Units are binary. Under 1024 the exact byte count is shown, under 1 MiB it is KB with one
// decimal, else MB; 1536 gives "1.5 KB". Thirty-two characters hold any 64-bit count.
std::string Memory(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

// An event seen earlier but not in the last 10 s still warns. Both the warn and the ok paths carry
// the last firing time as seenMs, which is empty when the event was never seen.
SInspectStepResult JudgeEvent(const std::optional<SEventFacts>& events) {
    const EInspectStep step = EInspectStep::Event;
    if (!events) return Step(step, EInspectState::Unknown, "the event logger is not recording");
    const std::string last = events->lastMs ? "last at " + LocalClockText(*events->lastMs, true) : "never seen";
    if (events->ulCountLast10s == 0) return Step(step, EInspectState::Warn, "no event in 10 s, " + last, events->lastMs);
    std::string text = "fired " + Count(events->ulCountLast10s, "time", "times") + " in 10 s";
    if (!events->objects.empty()) text += " by " + Names(events->objects);
    return Step(step, EInspectState::Ok, text + ", " + last, events->lastMs);
}

SInspectStepResult JudgeResource(const std::optional<SResourceFacts>& resource) {
    const EInspectStep step = EInspectStep::Resource;
    if (!resource) return Step(step, EInspectState::Unknown, "the resource logger is not recording");
    // The volume check below can only turn an Ok into a Warn; a resource not started recently
    // stays Warn either way.
    EInspectState state = resource->ulStartsLast10s > 0 ? EInspectState::Ok : EInspectState::Warn;
    std::string text = resource->ulStartsLast10s > 0
                           ? "started " + Count(resource->ulStartsLast10s, "time", "times") + " in 10 s"
                           : std::string("not started in 10 s");
    text += resource->lastStartMs ? ", last at " + LocalClockText(*resource->lastStartMs, true) : ", never seen";
    // The volume part, editor comparison included, is written only when the last start carried a
    // volume.
    if (resource->volume) {
        text += ", volume " + InspectDb(*resource->volume);
        if (!resource->editorVolume) {
            text += " (no editor project)";
        } else {
            text += " (editor " + InspectDb(*resource->editorVolume) + ")";
            // The engine playing another volume than the editor's means a change made
            // at run time and not saved, or a project not rebuilt: worth a look.
            if (*resource->editorVolume != *resource->volume && state == EInspectState::Ok) state = EInspectState::Warn;
        }
    }
    return Step(step, state, text, resource->lastStartMs);
}

SInspectStepResult JudgeData(const std::optional<SDataFacts>& data) {
    const EInspectStep step = EInspectStep::Data;
    if (!data) return Step(step, EInspectState::Unknown, "the atomic loading list is not polled");
    std::string change;
    if (data->lastChange) {
        // This is indexed by EDataChange's order (Load, Unload, Failure), so this table and the
        // enum must stay in step.
        static const char* const kChange[] = {"loaded", "unloaded", "failed to load"};
        change = ", " + std::string(kChange[static_cast<int>(data->lastChange->eChange)]) + " at " +
                 LocalClockText(data->lastChange->llTimeMs, true);
    }
    // A start refused for want of its data, unless that failure is already the change.
    const bool failureIsTheChange = data->lastChange && data->lastChange->eChange == EDataChange::Failure;
    if (data->lastFailureMs && !failureIsTheChange)
        change += ", a load failed at " + LocalClockText(*data->lastFailureMs, true);
    const std::string holding =
        Count(data->ulReferences, "reference", "references") + ", " + Memory(data->ullMemoryBytes);
    // Only Loaded is Ok, and it carries seenMs only when the last change was a load. Unloaded and
    // Failed leave out the references and memory text.
    switch (data->eState) {
    case EDataLoadState::Loaded: {
        std::optional<std::int64_t> seen;
        if (data->lastChange && data->lastChange->eChange == EDataChange::Load) seen = data->lastChange->llTimeMs;
        return Step(step, EInspectState::Ok, "loaded, " + holding + change, seen);
    }
    case EDataLoadState::Loading: return Step(step, EInspectState::Warn, "loading, " + holding + change);
    case EDataLoadState::Unloaded: return Step(step, EInspectState::Fail, "unloaded" + change);
    case EDataLoadState::Failed: return Step(step, EInspectState::Fail, "failed" + change);
    }
    // This is reached only for an eState outside the four enumerators.
    return Step(step, EInspectState::Unknown, "the load state is not known");
}

SInspectStepResult JudgeVoice(const std::optional<SVoicesFacts>& voices) {
    const EInspectStep step = EInspectStep::Voice;
    if (!voices) return Step(step, EInspectState::Unknown, "the voice list is not polled");
    const auto& list = voices->voices;
    if (list.empty()) return Step(step, EInspectState::Warn, "no voice plays it");
    std::size_t audible = 0, streaming = 0;
    // The list is not empty here, so front() is valid as the start of the priority range.
    std::uint32_t lowest = list.front().ulPriority, highest = lowest;
    for (const SVoiceFact& voice : list) {
        audible += voice.bAudible ? 1 : 0;
        streaming += voice.bStreaming ? 1 : 0;
        lowest = std::min(lowest, voice.ulPriority);
        highest = std::max(highest, voice.ulPriority);
    }
    std::string text = Count(list.size(), "voice", "voices") + ": " + std::to_string(audible) + " audible, " +
                       std::to_string(list.size() - audible) + " virtual, priority " + InspectPriority(lowest);
    if (highest != lowest) text += " to " + InspectPriority(highest);
    if (streaming > 0) text += ", " + std::to_string(streaming) + " streaming";
    text += "; " + Count(voices->ulAudibleInAll, "voice", "voices") + " audible in all";
    // It fails when every voice playing the subject is virtual, and no seen time is given.
    if (audible == 0) return Step(step, EInspectState::Fail, text);
    return Step(step, EInspectState::Ok, text, voices->llPolledMs);
}

SInspectStepResult JudgeMix(const std::optional<SMixFacts>& mix, std::int64_t nowMs) {
    const EInspectStep step = EInspectStep::Mix;
    if (!mix) return Step(step, EInspectState::Unknown, "the mixer is not open");
    const std::string preset = "preset '" + mix->csPreset + "'";
    // The mixer acts only on its preset's resources: one outside it is left as the
    // engine plays it, whatever is muted or soloed there.
    if (!mix->bInPreset) return Step(step, EInspectState::Ok, "not in " + preset, nowMs);
    // A preset not sent yet (switched on later, or its push refused) holds nothing back
    // in the engine; what it would do is a warning, not the reason.
    if (!mix->bSent)
        return Step(step, EInspectState::Warn,
                    "in " + preset + ", not sent to the engine" +
                        (mix->bMuted ? std::string(" (it would mute it)")
                                     : mix->soloedOther ? " ('" + *mix->soloedOther + "' soloed there)" : std::string()),
                    nowMs);
    // Once the preset is sent, a mute fails before a solo elsewhere is looked at.
    if (mix->bMuted) return Step(step, EInspectState::Fail, "muted in " + preset);
    if (mix->soloedOther) return Step(step, EInspectState::Fail, "'" + *mix->soloedOther + "' is soloed in " + preset);
    // The sum is widened to 64 bits so that two int32 volumes cannot overflow. For example,
    // -393216 plus 0 gives "-6.0 dB". The mix is current, so Ok carries nowMs.
    const std::int64_t effective = static_cast<std::int64_t>(mix->fixedVolume) + mix->lineDelta;
    return Step(step, EInspectState::Ok,
                "in " + preset + ", " + InspectDb(mix->fixedVolume) + " + line " + InspectDb(mix->lineDelta) + " = " +
                    InspectDb(effective),
                nowMs);
}

std::optional<double> InaudibleDistance(const SSceneObjectFact& object) {
    // The largest distance wins, so roll-off {10, 40, 25} gives 40.
    if (object.rollOff.empty()) return std::nullopt;
    return *std::max_element(object.rollOff.begin(), object.rollOff.end());
}

bool BeyondHearing(const SSceneObjectFact& object) {
    const std::optional<double> inaudible = InaudibleDistance(object);
    // False when either the roll-off or the microphone distance is unknown; a distance equal to
    // the inaudible one is not beyond.
    return inaudible && object.distanceToMicro && *object.distanceToMicro > *inaudible;
}

SInspectStepResult JudgeScene(const std::optional<SSceneFacts>& scene) {
    const EInspectStep step = EInspectStep::Scene;
    if (!scene) return Step(step, EInspectState::Unknown, "the propagation scene is not open");
    if (scene->objects.empty()) return Step(step, EInspectState::Warn, "no object plays it");
    // beyond counts objects known to be out of hearing, and inRange those whose distance and
    // roll-off are both known and within it. An object lacking either is counted in neither.
    std::size_t beyond = 0, inRange = 0;
    std::string text;
    for (std::size_t i = 0; i < scene->objects.size(); ++i) {
        const SSceneObjectFact& object = scene->objects[i];
        const std::optional<double> inaudible = InaudibleDistance(object);
        if (BeyondHearing(object)) ++beyond;
        else if (inaudible && object.distanceToMicro) ++inRange;
        // Every object is counted, but only the first three are described.
        if (i >= 3) continue;
        text += (i ? "; " : "") + object.csName + " ";
        text += object.distanceToMicro ? InspectMetres(*object.distanceToMicro) : std::string("no microphone");
        text += inaudible ? " of " + InspectMetres(*inaudible) : std::string(", no roll-off");
        text += object.pathsFound ? ", " + Count(*object.pathsFound, "path", "paths") : std::string(", paths not known");
    }
    if (scene->objects.size() > 3) text += "; and " + std::to_string(scene->objects.size() - 3) + " more";
    // Ok when any object is known to be in range, and Fail only when every object is beyond.
    // Anything else, such as objects without a microphone, is Unknown.
    if (inRange > 0) return Step(step, EInspectState::Ok, text, scene->llPolledMs);
    if (beyond == scene->objects.size()) return Step(step, EInspectState::Fail, text);
    return Step(step, EInspectState::Unknown, text);
}
