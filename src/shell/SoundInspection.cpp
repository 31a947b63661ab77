/*
 * Resolves what the user typed into an inspection subject, using the names read from the editor,
 * and judges that subject from the document's state. Read fills the resource and event lists. Find
 * parses an id or matches a name, then hands the result to Complete, which adds the other id and a
 * name from those lists. InspectSound picks the moment with InspectionMoment, and
 * GatherDocumentFacts collects loggers, polled lists, mixer, editor volume and scene paths into
 * facts that Judge turns into the verdict.
 */
#include "shell/SoundInspection.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "base/ModuleCatalogue.h"
#include "inspector/SoundFacts.h"
#include "live/AtomicLoadingCommander.h"
#include "live/ObjectCommander.h"
#include "live/VoiceListCommander.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "propagation/PropSceneSource.h"
#include "shell/QuorvelDoc.h"

namespace {

// Lengths are compared first, so std::equal never reads past b. Casting to unsigned char keeps
// tolower defined for bytes above 127.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "65537" or "0x10001", nothing else: a name that starts with a digit stays a name.
// Decimal even with a leading zero: an id is never written in octal.
std::optional<std::uint32_t> IdOf(const std::string& text) {
    // Requiring a leading digit sends text like "Door" to name matching; "7door" passes here but
    // fails at the *end check.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // Hex needs a hex digit after the prefix: "0x" alone parses as decimal "0", stops at 'x' and
    // is rejected.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                     std::isxdigit(static_cast<unsigned char>(text[2]));
    char* end = nullptr;
    // Cleared so that an ERANGE seen afterwards can only come from this strtoull.
    errno = 0;
    // Base 10 makes "010" read as 10, not 8; "0x10001" skips its two prefix characters and parses
    // "10001" in base 16 as 65537.
    const unsigned long long value = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // Trailing characters, overflow of unsigned long long, or a value past 32 bits all reject the
    // text; "4294967296" fails on the last test.
    if (*end != '\0' || errno == ERANGE || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The first of the entries whose name matches: exactly, or with ignoringCase, ignoring case.
template <class Entries, class NameOf>
auto FindByName(const Entries& entries, const std::string& name, bool ignoringCase, NameOf nameOf) {
    // Yields entries.end() when nothing matches, which each caller compares against.
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
        return ignoringCase ? SameIgnoringCase(nameOf(e), name) : nameOf(e) == name;
    });
}

template <class Commander>
bool HasState(const Commander* commander) {
    // A null commander has no state; otherwise the list counts when it shows a capture, or when it
    // is enabled and has been polled at least once.
    return commander && (commander->ShowsCapture() || (commander->IsEnabled() && commander->PollCount() > 0));
}

}  // namespace

void CInspectSubjects::Read(CEditorLink& link, const EditorGroupTree& groups) {
    // Cleared before the open check, so a closed link leaves empty lists rather than the previous
    // project's names.
    m_resources.clear();
    m_events.clear();
    if (!link.IsOpen()) return;
    // Each resource's id is asked of its group rather than read from the record alone.
    for (const auto& group : groups)
        for (const SEditorResourceRecord& resource : group->resources)
            m_resources.push_back({group->ResourceId(resource), resource.csName});
    m_events = link.ReadEvents();
}

std::optional<SInspectSubject> CInspectSubjects::Find(EInspectKind kind, const std::string& text,
                                                      std::string* error) const {
    const auto resourceName = [](const SResource& r) -> const std::string& { return r.csName; };
    const auto eventName = [](const SEditorEventRecord& e) -> const std::string& { return e.csName; };
    SInspectSubject subject;
    // Text that parses as an id never reaches name matching, even when a resource is literally
    // named "42".
    if (const std::optional<std::uint32_t> id = IdOf(text)) {
        const bool knownResource = std::any_of(m_resources.begin(), m_resources.end(),
                                               [&](const SResource& r) { return r.ulId == *id; });
        const bool knownEvent = std::any_of(m_events.begin(), m_events.end(),
                                            [&](const SEditorEventRecord& e) { return e.ulId == *id; });
        // With Any, an id goes to the event side only when events know it and resources do not; an
        // id both know, or neither, becomes a resource id.
        const bool event = kind == EInspectKind::Event || (kind == EInspectKind::Any && knownEvent && !knownResource);
        (event ? subject.eventId : subject.resourceId) = *id;
        return Complete(std::move(subject));
    }
    // An exact name of either kind before one that differs in case.
    for (const bool ignoringCase : {false, true}) {
        if (kind != EInspectKind::Event)
            if (const auto r = FindByName(m_resources, text, ignoringCase, resourceName); r != m_resources.end()) {
                subject.resourceId = r->ulId;
                return Complete(std::move(subject));
            }
        if (kind != EInspectKind::Resource)
            if (const auto e = FindByName(m_events, text, ignoringCase, eventName); e != m_events.end()) {
                subject.eventId = e->ulId;
                return Complete(std::move(subject));
            }
    }
    // With Any, both kinds are named in the message, e.g. "no resource or event named "x" in the
    // editor project".
    const std::string what = kind == EInspectKind::Resource ? "resource"
                             : kind == EInspectKind::Event  ? "event"
                                                            : "resource or event";
    const std::string whats = kind == EInspectKind::Any ? "resources or events" : what + "s";
    // With no names read at all, the message says the text is not an id; otherwise it says the
    // name is missing.
    if (error)
        *error = Empty() ? "\"" + text + "\" is not an id, and no editor project names " + whats
                         : "no " + what + " named \"" + text + "\" in the editor project";
    return std::nullopt;
}

SInspectSubject CInspectSubjects::Complete(SInspectSubject subject) const {
    // Only a subject with exactly one id gets the other; one with both, or neither, keeps its ids
    // and may only gain a name below.
    if (subject.eventId && !subject.resourceId) {
        for (const SEditorEventRecord& event : m_events)
            if (event.ulId == *subject.eventId) {
                // A stop or a volume change acts on its resource without playing it.
                if (event.ulResourceId != 0 && event.lType == QV_EDITOR_EVENT_PLAY)
                    subject.resourceId = event.ulResourceId;
                // A name already set is kept; otherwise the event's name is used.
                if (subject.csName.empty()) subject.csName = event.csName;
                // Only the first event with that id is used.
                break;
            }
    } else if (subject.resourceId && !subject.eventId) {
        // Its first play event: the one the game most likely fires to start it.
        for (const SEditorEventRecord& event : m_events)
            if (event.ulResourceId == *subject.resourceId && event.lType == QV_EDITOR_EVENT_PLAY) {
                // The first play event in m_events order wins when several play the same resource.
                subject.eventId = event.ulId;
                break;
            }
    }
    // The resource's name is used only when no event supplied one.
    if (subject.csName.empty() && subject.resourceId)
        for (const SResource& resource : m_resources)
            if (resource.ulId == *subject.resourceId) {
                subject.csName = resource.csName;
                break;
            }
    return subject;
}

std::vector<std::string> CInspectSubjects::Names(EInspectKind kind) const {
    std::vector<std::string> names;
    // The reserve covers the largest result (both lists, for Any).
    names.reserve(m_resources.size() + m_events.size());
    if (kind != EInspectKind::Event)
        for (const SResource& resource : m_resources) names.push_back(resource.csName);
    if (kind != EInspectKind::Resource)
        for (const SEditorEventRecord& event : m_events) names.push_back(event.csName);
    return names;
}

std::int64_t InspectionMoment(CQuorvelDoc& document) {
    // Live, or with a capture that has neither a cursor nor any record, the wall clock in
    // milliseconds since the Unix epoch is used.
    if (document.Capture()) {
        if (const auto& cursor = document.TimeLink().CursorTime()) return *cursor;
        const STimelineExtent extent = document.Timeline().Extent();
        if (!extent.bEmpty) return extent.llLastMs;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

SInspectionFacts GatherDocumentFacts(CQuorvelDoc& document, const SInspectSubject& subject, std::int64_t nowMs) {
    SFactSources sources;
    sources.events = document.GetLoggerSource(SOURCE_EVENTS);
    sources.resources = document.GetLoggerSource(SOURCE_RESOURCES);
    sources.loading = document.GetLoggerSource(SOURCE_ATOMIC_LOADING);
    sources.mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    // The mixer counts as linked only while the connection is established.
    sources.bMixerLinked = document.ConnectionState() == CONNECTION_ESTABLISHED;
    // An open capture's histories run to its last record, past the cursor.
    if (document.Capture())
        if (const STimelineExtent extent = document.Timeline().Extent(); !extent.bEmpty)
            sources.historyEndMs = extent.llLastMs;

    // The lists are read as they stand: the last poll, or the capture at its cursor.
    // A list neither polled nor showing a capture leaves its facts unknown.
    std::shared_ptr<const CLoadedSet> loaded;
    // The shared_ptr in loaded keeps the set alive while sources.loaded points into it, until
    // GatherFacts returns.
    if (auto* commander = document.GetCommanderOf<CAtomicLoadingCommander>(COMMANDER_ATOMIC_LOADING);
        HasState(commander)) {
        loaded = commander->Loaded();
        sources.loaded = loaded.get();
    }
    // voices and objects live in this frame so that the pointers stored in sources stay valid;
    // each copy is stamped with nowMs, not with its poll's time.
    SVoicePoll voices;
    if (auto* commander = document.GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES); HasState(commander)) {
        voices = {nowMs, commander->CopyVoiceList()};
        sources.voices = &voices;
    }
    SObjectPoll objects;
    if (auto* commander = document.GetCommanderOf<CObjectCommander>(COMMANDER_OBJECTS); HasState(commander)) {
        objects = {nowMs, commander->CopyMicroList(), commander->CopyObjectList()};
        sources.objects = &objects;
    }
    SInspectionFacts facts = GatherFacts(subject, sources, nowMs);

    // The editor volume is filled only when the link is open and ReadVolume returns 0; otherwise
    // it stays as GatherFacts left it.
    if (facts.resource && subject.resourceId) {
        std::int32_t volume = 0;
        if (CEditorLink* editor = document.EditorLink(); editor->IsOpen() && editor->ReadVolume(*subject.resourceId, &volume) == 0)
            facts.resource->editorVolume = volume;
    }
    // The paths the propagation scene found for each object that plays it, while the
    // scene is followed (an object it does not hold has none); else not known.
    auto* scene = dynamic_cast<CPROPSceneSource*>(document.GetLoggerSource(SOURCE_SCENE));
    // Paths are filled only while the scene is enabled or replaying; otherwise each object's
    // pathsFound keeps GatherFacts' value.
    if (facts.scene && scene && (scene->IsEnabled() || scene->IsReplaying())) {
        const CPROPSceneSnapshot snapshot = scene->TakeSnapshot();
        for (SSceneObjectFact& object : facts.scene->objects) {
            // Reset to 0 first, so an object missing from the snapshot reports no paths instead of
            // an earlier value.
            object.pathsFound = 0;
            for (const CPROPObject& drawn : snapshot.Objects())
                if (static_cast<std::uint32_t>(drawn.m_lObjectId) == object.ulObjectId) {
                    object.pathsFound = drawn.m_ulPathCount;
                    break;
                }
        }
    }
    return facts;
}

SInspection InspectSound(CQuorvelDoc& document, const SInspectSubject& subject) {
    // Gathers the facts at the document's own moment, then has Judge produce the chain and
    // verdict.
    return Judge(GatherDocumentFacts(document, subject, InspectionMoment(document)));
}
