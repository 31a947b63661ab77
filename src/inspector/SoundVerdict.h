#pragma once
// The sound inspector's judgement: from the facts gathered about one subject to the
// chain of steps a sound takes to be heard (event, resource, data, voice, mix,
// scene) and the verdict with its first reason. Pure and without Qt, so the
// application's pane, quorvel-cli and a capture's inspection share it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "inspector/InspectionFacts.h"

// In causal order; the JSON names are "event", "resource", "data", "voice", "mix", "scene".
enum class EInspectStep { Event, Resource, Data, Voice, Mix, Scene };
inline constexpr std::size_t QV_INSPECT_STEPS = 6;

// "ok", "warn", "fail", "unknown".
enum class EInspectState { Ok, Warn, Fail, Unknown };

// "audible", "silent", "not-playing", "unknown".
enum class EVerdictKind { Audible, Silent, NotPlaying, Unknown };

const char* InspectStepName(EInspectStep step);
const char* InspectStateName(EInspectState state);
const char* VerdictKindName(EVerdictKind kind);

struct SInspectStepResult {
    EInspectStep eStep = EInspectStep::Event;
    EInspectState eState = EInspectState::Unknown;
    std::string csText;  // the evidence, or what is missing when unknown
    std::optional<std::int64_t> seenMs;  // when it was last seen true
    bool operator==(const SInspectStepResult&) const = default;
};

struct SSoundVerdict {
    EVerdictKind eKind = EVerdictKind::Unknown;
    std::string csReason;  // "silent: muted in preset 'Ambience'", "audible", ...
    std::optional<EInspectStep> step;  // the step that gave the reason; none when audible
    bool operator==(const SSoundVerdict&) const = default;
};

struct SInspection {
    std::array<SInspectStepResult, QV_INSPECT_STEPS> steps;  // in EInspectStep's order
    SSoundVerdict verdict;
};

SInspection Judge(const SInspectionFacts& facts);
