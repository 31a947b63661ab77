#pragma once
// The sound inspector over the project: a subject found from what the user typed
// (an id, or a name of the editor's project), and its chain judged from what the
// document holds: the loggers' histories, the polled lists' last polls, the mixer's
// current preset, the propagation scene's paths and the editor's volumes. Live, the
// moment is the clock's; with a capture open, the time link's cursor, where the
// lists show what the capture held.
//
// Nothing here calls the engine: the lists are read as their last poll left them, so
// an inspection may run on the user's thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorLink.h"
#include "inspector/SoundVerdict.h"

class CQuorvelDoc;

enum class EInspectKind { Any, Resource, Event };

// What the editor's project names, for a search box to complete and a typed subject
// to resolve. The editor ties an event to the resource it plays: a subject found
// either way carries both ids when the editor knows them, so a resource's chain
// shows the events that start it and the objects that fire them.
class CInspectSubjects {
public:
    // Reads the names from the editor (nothing when the link is closed).
    void Read(CEditorLink& link, const EditorGroupTree& groups);

    // An id ("65537", "0x10001"; decimal despite a leading zero) or a name, exact or
    // else ignoring case. An id of no known subject is still a subject: the engine may
    // play what the editor does not name. With EInspectKind::Any an id is a resource's
    // unless only an event has it, and a name an exact one of either kind before one
    // differing in case, a resource's before an event's. None, with the reason, otherwise.
    std::optional<SInspectSubject> Find(EInspectKind kind, const std::string& text, std::string* error) const;
    // The subject with the other id and its name added where the editor knows them;
    // only a play event ties an event and a resource.
    SInspectSubject Complete(SInspectSubject subject) const;
    // The resources' names, then the events' (those of the kind), for completion.
    std::vector<std::string> Names(EInspectKind kind = EInspectKind::Any) const;
    bool Empty() const { return m_resources.empty() && m_events.empty(); }

private:
    struct SResource {
        std::uint32_t ulId;
        std::string csName;
    };
    std::vector<SResource> m_resources;
    std::vector<SEditorEventRecord> m_events;
};

// The moment an inspection of the document is for: the capture's cursor when a
// capture is open (its last record when no cursor was set), else the clock (ms since 1970).
std::int64_t InspectionMoment(CQuorvelDoc& document);

// The facts gathered from the document for the subject at that moment.
SInspectionFacts GatherDocumentFacts(CQuorvelDoc& document, const SInspectSubject& subject, std::int64_t nowMs);

// The chain and the verdict at the document's moment.
SInspection InspectSound(CQuorvelDoc& document, const SInspectSubject& subject);
