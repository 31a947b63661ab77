#include "inspector/SoundFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "inspector/KeyRecords.h"
#include "loggers/InfoRecords.h"
#include "loggers/LoggerSource.h"
#include "mixer/ResourceMixerViewerDoc.h"

namespace {

bool Readable(CLoggerSource* source) { return source && (source->IsEnabled() || source->IsReplaying()); }

// Whether the record's second touches the last 10 s (the loggers round a range out
// to whole seconds the same way).
bool Recent(const SDated& dated, std::int64_t nowMs) { return dated.AgeMs(nowMs) < QV_INSPECT_RECENT_MS + 1000; }

std::string ObjectText(std::uint32_t objectId) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", objectId);
    return text;
}

struct SEventHistory {
    SEventFacts facts;
    std::vector<std::uint32_t> recentObjects;  // in the order they last fired, newest first
};

SEventHistory EventsOf(std::uint32_t eventId, CLoggerSource& source, const SHistoryMoment& when) {
    SEventHistory history;
    for (const SDated& dated : CKeyRecords(source, eventId, when)) {
        const auto& event = static_cast<const CEventInfoContainer&>(*dated.record);
        if (!history.facts.lastMs) history.facts.lastMs = dated.llTimeMs;
        if (!Recent(dated, when.llNowMs)) break;
        ++history.facts.ulCountLast10s;
        const auto object = static_cast<std::uint32_t>(event.ObjectId());
        if (std::find(history.recentObjects.begin(), history.recentObjects.end(), object) == history.recentObjects.end())
            history.recentObjects.push_back(object);
    }
    for (std::uint32_t object : history.recentObjects) history.facts.objects.push_back(ObjectText(object));
    return history;
}

SResourceFacts ResourceOf(std::uint32_t resourceId, CLoggerSource& source, const SHistoryMoment& when) {
    SResourceFacts facts;
    for (const SDated& dated : CKeyRecords(source, resourceId, when)) {
        const auto& resource = static_cast<const CResourceInfoContainer&>(*dated.record);
        if (!facts.lastStartMs) {
            facts.lastStartMs = dated.llTimeMs;
            facts.volume = resource.ResourceVolume();
        }
        if (!Recent(dated, when.llNowMs)) break;
        ++facts.ulStartsLast10s;
    }
    // The editor's volume is the caller's to add: the editor's project is the shell's.
    return facts;
}

// The loading logger's event types: 0 to 3 are asked through the engine's interface
// (load, unload, prefetch, reload), 4 to 8 done by the engine (load, unload, soft and
// hard reload, create), 9 a start whose data could not be loaded.
bool IsUnload(std::uint32_t eventType) { return eventType == 1 || eventType == 5; }
bool IsRequest(std::uint32_t eventType) { return eventType <= 3; }
bool IsFailure(std::uint32_t eventType) { return eventType == 9; }

std::optional<SDataFacts> DataOf(std::uint32_t objectId, const CLoadedSet* loaded, CLoggerSource* loading,
                                 const SHistoryMoment& when) {
    if (!loaded) return std::nullopt;
    SDataFacts facts;
    facts.eState = EDataLoadState::Unloaded;  // the loaded set does not hold it
    if (const auto at = loaded->find(objectId); at != loaded->end() && at->second) {
        const CAtomicLoadingInfoContainer::Fields fields = at->second->Get();
        facts.eState = fields.loadState == 0 ? EDataLoadState::Loaded : EDataLoadState::Unloaded;
        facts.ulReferences = fields.referenceCount;
        facts.ullMemoryBytes = fields.objectSize;
    }
    if (!Readable(loading)) return facts;
    bool engineChanged = false;  // the engine loaded or unloaded it within the history
    std::optional<bool> newestIsFailure;
    for (const SDated& dated : CKeyRecords(*loading, objectId, when)) {
        const auto& record = static_cast<const CAtomicLoadingInfoContainer&>(*dated.record);
        if (record.ObjectId() != objectId) continue;
        const std::uint32_t type = record.EventType();
        if (!newestIsFailure) newestIsFailure = IsFailure(type);
        if (IsFailure(type)) {
            if (!facts.lastFailureMs) facts.lastFailureMs = dated.llTimeMs;
            continue;
        }
        if (!facts.lastChange) {
            const EDataChange change = IsUnload(type) ? EDataChange::Unload : EDataChange::Load;
            facts.lastChange = SDataChangeFact{change, dated.llTimeMs};
            // A load asked for since the set was last seen without it, and not failed
            // since: under way, as far as anything here tells.
            const bool failedSince = facts.lastFailureMs.has_value();
            if (facts.eState == EDataLoadState::Unloaded && !IsUnload(type) && IsRequest(type) && !failedSince)
                facts.eState = EDataLoadState::Loading;
        }
        if (!IsRequest(type)) {
            engineChanged = true;
            break;
        }
    }
    // Not held, its newest record a failure and never loaded or unloaded by the engine
    // as far back as the history goes: it failed to load.
    if (facts.eState == EDataLoadState::Unloaded && newestIsFailure.value_or(false) && !engineChanged) {
        facts.eState = EDataLoadState::Failed;
        facts.lastChange = SDataChangeFact{EDataChange::Failure, *facts.lastFailureMs};
    }
    return facts;
}

SVoicesFacts VoicesOf(std::uint32_t resourceId, const SVoicePoll& poll) {
    constexpr std::uint32_t kAudible = 1, kVirtual = 2;
    SVoicesFacts facts;
    facts.llPolledMs = poll.llPolledMs;
    for (const CNorvVoiceRecord& voice : poll.voices) {
        if (voice.m_ulStatus == kAudible) ++facts.ulAudibleInAll;
        if (static_cast<std::uint32_t>(voice.m_lResourceId) != resourceId) continue;
        if (voice.m_ulStatus != kAudible && voice.m_ulStatus != kVirtual) continue;  // not playing
        facts.voices.push_back(
            {voice.m_ulStatus == kAudible, static_cast<std::uint32_t>(voice.m_lPriority), voice.m_ulStreaming != 0});
    }
    return facts;
}

std::string ModuleName(const CMixerModuleDoc& module) {
    const std::string& name = module.Resource().csResourceName;
    return name.empty() ? ObjectText(module.ResourceId()) : name;
}

SMixFacts MixOf(std::uint32_t resourceId, const CResourceMixerViewerDoc& mixer, bool linked) {
    SMixFacts facts;
    const CResourceMixerPreset* preset = mixer.CurrentPreset();
    if (!preset) return facts;  // no preset: the mixer holds nothing back
    facts.csPreset = preset->Name();
    const CMixerModuleDoc* module = preset->FindModuleByResourceId(resourceId);
    if (!module) return facts;
    facts.bInPreset = true;
    const auto held = [linked](const CMixerModuleDoc& m) { return !linked || m.InEngine(); };
    facts.bSent = held(*module);
    // What the engine is told to hold: the module's mute or its line's, and its volume
    // clamped. A line's slider moves its modules' own volumes and springs back to
    // rest, so nothing is added on top of the module's volume.
    const SMixerPushState state = module->PushState();
    facts.bMuted = state.bMute;
    facts.fixedVolume = state.rVolume;
    facts.lineDelta = 0;
    if (!module->Solo())
        for (std::size_t i = 0; i < preset->ModuleCount(); ++i)
            if (const CMixerModuleDoc* other = preset->ModuleAt(i); other != module && other->Solo() && held(*other)) {
                facts.soloedOther = ModuleName(*other);
                break;
            }
    return facts;
}

double Distance(const CVec3& a, const CVec3& b) {
    const double dx = double{a.x} - b.x, dy = double{a.y} - b.y, dz = double{a.z} - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// An object's roll-off distances (A, B and D; C is the curve's factor), those switched
// off (-1) left out; none when it uses the default roll-off, whose distances no
// record carries.
std::vector<double> RollOffOf(const CNorvObjectRecord& object) {
    std::vector<double> distances;
    if (object.m_ulRollOffPresent == 0) return distances;
    for (const float value : {object.m_rRollOffA, object.m_rRollOffB, object.m_rRollOffD})
        if (value != -1.0f) distances.push_back(value);
    return distances;
}

SSceneFacts SceneOf(const std::vector<std::uint32_t>& playing, const SObjectPoll& poll) {
    SSceneFacts facts;
    facts.llPolledMs = poll.llPolledMs;
    for (std::uint32_t objectId : playing) {
        const auto object = std::find_if(poll.objects.begin(), poll.objects.end(),
                                         [&](const CNorvObjectRecord& o) { return o.m_ulObjectId == objectId; });
        if (object == poll.objects.end()) continue;  // gone since it fired
        SSceneObjectFact fact;
        fact.ulObjectId = objectId;
        fact.csName = ObjectText(objectId);
        for (const CNorvMicro& micro : poll.micros) {
            const double distance = Distance(object->m_position, micro.m_record.m_position);
            if (!fact.distanceToMicro || distance < *fact.distanceToMicro) fact.distanceToMicro = distance;
        }
        fact.rollOff = RollOffOf(*object);
        // The paths found are the propagation scene's, not the object poll's: the
        // caller that holds the scene adds them.
        facts.objects.push_back(std::move(fact));
    }
    return facts;
}

}  // namespace

std::optional<std::uint32_t> DataObjectId(const SInspectSubject& subject) {
    constexpr std::uint32_t kInner = 0x0FFFFFFFu;
    if (subject.resourceId) return 0x20000000u | (*subject.resourceId & kInner);
    if (subject.eventId) return 0x10000000u | (*subject.eventId & kInner);
    return std::nullopt;
}

SInspectionFacts GatherFacts(const SInspectSubject& subject, const SFactSources& sources, std::int64_t nowMs) {
    SInspectionFacts facts;
    facts.subject = subject;
    facts.llNowMs = nowMs;
    const SHistoryMoment when{nowMs, sources.historyEndMs.value_or(nowMs), sources.historyEndMs.has_value()};
    if (subject.eventId && Readable(sources.events)) {
        SEventHistory history = EventsOf(*subject.eventId, *sources.events, when);
        facts.events = std::move(history.facts);
        if (sources.objects) facts.scene = SceneOf(history.recentObjects, *sources.objects);
    }
    if (subject.resourceId) {
        const std::uint32_t id = *subject.resourceId;
        if (Readable(sources.resources)) facts.resource = ResourceOf(id, *sources.resources, when);
        if (sources.voices) facts.voices = VoicesOf(id, *sources.voices);
        if (sources.mixer) facts.mix = MixOf(id, *sources.mixer, sources.bMixerLinked);
    }
    if (const auto objectId = DataObjectId(subject))
        facts.data = DataOf(*objectId, sources.loaded, sources.loading, when);
    return facts;
}
