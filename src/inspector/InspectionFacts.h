#pragma once
// What is known about one subject when asked why it is silent, as gathered from the
// loggers' histories, the last polls and the open viewers. Each part is optional: a
// part left empty was not there to be read (a logger switched off, a list never
// polled, no editor project), and the judgement says so instead of guessing.
// Times are wall-clock ms since 1970; volumes and distances as the engine keeps
// them, volumes in 16.16 fixed-point dB.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A resource or an event, by id or by its name in the editor project.
struct SInspectSubject {
    std::optional<std::uint32_t> resourceId;
    std::optional<std::uint32_t> eventId;
    std::string csName;
};

// The event logger's history of the events that start the subject.
struct SEventFacts {
    std::uint32_t ulCountLast10s = 0;
    std::vector<std::string> objects;  // the objects that fired them in the last 10 s
    std::optional<std::int64_t> lastMs;
};

// The resource logger's history of the subject's starts.
struct SResourceFacts {
    std::uint32_t ulStartsLast10s = 0;
    std::optional<std::int64_t> lastStartMs;
    std::optional<std::int32_t> volume;        // as the last start carried it
    std::optional<std::int32_t> editorVolume;  // empty without an editor project
};

enum class EDataLoadState { Unloaded, Loading, Loaded, Failed };
enum class EDataChange { Load, Unload, Failure };

struct SDataChangeFact {
    EDataChange eChange = EDataChange::Load;
    std::int64_t llTimeMs = 0;
};

// The atomic loading viewer's last poll of the subject's data, and the loading
// logger's last change of it. A load that failed is a start refused, not a change:
// it is kept apart, and is the last change only of data never loaded or unloaded.
struct SDataFacts {
    EDataLoadState eState = EDataLoadState::Loaded;
    std::uint32_t ulReferences = 0;
    std::uint64_t ullMemoryBytes = 0;
    std::optional<SDataChangeFact> lastChange;
    std::optional<std::int64_t> lastFailureMs;
};

struct SVoiceFact {
    bool bAudible = true;  // else virtual
    std::uint32_t ulPriority = 0;
    bool bStreaming = false;
};

// The voice list's last poll: the voices that play the subject, and how many voices
// are audible in all (what a virtual one competes with).
struct SVoicesFacts {
    std::int64_t llPolledMs = 0;
    std::vector<SVoiceFact> voices;
    std::uint32_t ulAudibleInAll = 0;
};

// The mixer's current preset as it touches the subject.
struct SMixFacts {
    bool bInPreset = false;
    std::string csPreset;
    bool bMuted = false;
    std::optional<std::string> soloedOther;  // another resource soloed, by name
    std::int32_t fixedVolume = 0;
    std::int32_t lineDelta = 0;
    // Whether the engine was sent the module: a preset not pushed holds nothing
    // back, whatever it mutes. True when that is not known (no engine linked: a
    // capture, whose mix is the project's as it would be pushed).
    bool bSent = true;
};

// An object that plays the subject in the propagation scene. The roll-off distances
// are those its voice uses (switched-off ones left out); the largest is where it
// becomes inaudible.
struct SSceneObjectFact {
    std::uint32_t ulObjectId = 0;
    std::string csName;
    std::optional<double> distanceToMicro;  // empty without a microphone
    std::vector<double> rollOff;
    std::optional<std::uint32_t> pathsFound;  // none: the propagation scene is not followed
};

struct SSceneFacts {
    std::int64_t llPolledMs = 0;
    std::vector<SSceneObjectFact> objects;
};

struct SInspectionFacts {
    SInspectSubject subject;
    std::int64_t llNowMs = 0;  // when the facts were gathered
    std::optional<SEventFacts> events;
    std::optional<SResourceFacts> resource;
    std::optional<SDataFacts> data;
    std::optional<SVoicesFacts> voices;
    std::optional<SMixFacts> mix;
    std::optional<SSceneFacts> scene;
};
