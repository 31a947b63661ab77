#pragma once
// Gathers the facts about one subject from what the project already holds: the
// loggers' histories, the commanders' last polls and the mixer's document, each
// handed in by the caller (which knows which of them are on). A piece left null
// leaves its facts unknown, and the judgement names it.
//
// What a subject ties to which record:
//  - An event id finds its records in the event logger; a resource id its records in
//    the resource logger, its voices in the voice list and its module in the mixer.
//    Neither leads to the other (an event's id is not a resource's), so a resource
//    alone leaves the event facts unknown, and an event alone the resource, voice
//    and mix facts.
//  - The objects that play the subject are known only from the event records, which
//    carry the object that fired them; a voice names its resource but not its
//    object. The scene facts are therefore gathered for an event subject only.
//  - The subject's data is its atomic loading unit: the top four bits of the object
//    id name the kind (2 a resource, 1 an event), the rest is the subject's id. A
//    resource's unit is taken when both are named: it is what a voice plays.
//
// Records keep only their local second of the day; a record's time is the start of
// its second on the last day that second was seen before the history's end (now, or
// the newest record of a replayed capture), walking the history from its newest
// record back so that a history longer than a day keeps its order (KeyRecords.h).
// A replayed history runs past the moment asked: what came after it is left out.

#include <cstdint>
#include <optional>
#include <vector>

#include "inspector/InspectionFacts.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "remote/NorvRecords.h"

class CLoggerSource;
class CResourceMixerViewerDoc;

// A copy of the voice list commander's last poll (CopyVoiceList), and when it was taken.
struct SVoicePoll {
    std::int64_t llPolledMs = 0;
    std::vector<CNorvVoiceRecord> voices;
};

// A copy of the object commander's last poll, and when it was taken.
struct SObjectPoll {
    std::int64_t llPolledMs = 0;
    std::vector<CNorvMicro> micros;
    std::vector<CNorvObjectRecord> objects;
};

struct SFactSources {
    // The logger sources; one neither recording nor replaying a capture is not read.
    CLoggerSource* events = nullptr;
    CLoggerSource* resources = nullptr;
    CLoggerSource* loading = nullptr;
    // The atomic loading commander's last loaded set (Loaded()), while it polls.
    const CLoadedSet* loaded = nullptr;
    const SVoicePoll* voices = nullptr;
    const CResourceMixerViewerDoc* mixer = nullptr;
    const SObjectPoll* objects = nullptr;
    // The wall-clock time of the histories' newest record (a capture's last record),
    // when they may hold records after the moment asked: their dating walks back from
    // it, and the records dated after the moment are left out of every fact. None: the
    // histories end now, and a record stamped up to a minute later came meanwhile.
    std::optional<std::int64_t> historyEndMs = std::nullopt;
    // An engine is linked: the mixer's modules know whether it holds them, and one
    // it does not hold mutes or solos nothing there.
    bool bMixerLinked = false;
};

// The window a count of recent records covers, and what "recent" means in the texts.
inline constexpr std::int64_t QV_INSPECT_RECENT_MS = 10000;

// The facts about the subject at nowMs (wall-clock ms since 1970). A logger's history
// is read in place, from the subject's newest record back only as far as a fact
// needs (the last seconds, the newest loading change); the source's notifications
// wait for a few thousand records' reading at a time at most.
SInspectionFacts GatherFacts(const SInspectSubject& subject, const SFactSources& sources, std::int64_t nowMs);

// The atomic loading object id of the subject's data; none without an id.
std::optional<std::uint32_t> DataObjectId(const SInspectSubject& subject);
