#pragma once
// One finding per kind of fact (the event, the resource, its data, its voices, the
// mix, the scene), each judged on its own: ok, warn, fail or unknown, the evidence,
// and when it was last seen true. SoundVerdict weighs the findings together.

#include <optional>

#include "inspector/SoundVerdict.h"

SInspectStepResult JudgeEvent(const std::optional<SEventFacts>& events);
SInspectStepResult JudgeResource(const std::optional<SResourceFacts>& resource);
SInspectStepResult JudgeData(const std::optional<SDataFacts>& data);
SInspectStepResult JudgeVoice(const std::optional<SVoicesFacts>& voices);
SInspectStepResult JudgeMix(const std::optional<SMixFacts>& mix, std::int64_t nowMs);
SInspectStepResult JudgeScene(const std::optional<SSceneFacts>& scene);

// The distance at which an object's voice becomes inaudible: its largest roll-off
// distance in use; empty when it uses none.
std::optional<double> InaudibleDistance(const SSceneObjectFact& object);
// Whether it is known to be out of hearing: a microphone's distance beyond its
// inaudible distance.
bool BeyondHearing(const SSceneObjectFact& object);
