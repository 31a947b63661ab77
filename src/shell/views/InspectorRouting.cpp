/*
 * Ties the viewers to the sound inspector pane in both directions. Each widget the main view makes
 * goes through Route, which hooks the widgets that choose subjects. A chosen subject goes to the
 * pane, and an object is first replaced by the newest event the event logger lists for it. The
 * pane's step buttons come back to OpenEvidence, which opens the viewer for that step at the
 * subject's row. Misses are reported in the status line through Said.
 */
#include "shell/views/InspectorRouting.h"

#include "inspector/InspectSteps.h"
#include "inspector/SoundFacts.h"
#include "live/views/AtomicLoadingViewer.h"
#include "live/views/ObjectViewer.h"
#include "live/views/VoiceListView.h"
#include "loggers/views/LoggerViews.h"
#include "mixer/views/ResourceMixerView.h"
#include "shell/views/ViewerCatalogue.h"

CInspectorRouting::CInspectorRouting(CQuorvelDoc& document, CQuorvelView& view, CSoundInspectorPane& pane,
                                     QDockWidget& dock, QObject* parent)
    : QObject(parent), m_document(document), m_view(view), m_pane(pane), m_dock(dock) {
    // The callbacks capture this, so this object has to outlive the view and the pane that hold
    // them.
    m_view.SetWidgetMade([this](QWidget* widget) { Route(widget); });
    m_pane.SetOpenEvidence([this](EInspectStep step) { OpenEvidence(step); });
}

void CInspectorRouting::Route(QWidget* widget) {
    if (auto* source = dynamic_cast<ISubjectSource*>(widget))
        source->SubjectChoice().SetHandler(
            [this](const SChosenSubject& chosen, ESubjectIntent intent) { OnChosen(chosen, intent); });
}

void CInspectorRouting::ShowPane() {
    m_dock.show();
    m_dock.raise();
}

void CInspectorRouting::OnChosen(const SChosenSubject& chosen, ESubjectIntent intent) {
    std::optional<SChosenSubject> subject = chosen;
    if (chosen.eKind == ESubjectKind::Object) subject = EventFiredBy(chosen.ulId);
    // The pane is raised for Inspect before the lookup is known, so it shows even when only a
    // status message follows. For other intents a miss is not reported.
    if (intent == ESubjectIntent::Inspect) ShowPane();
    if (subject) m_pane.Inspect(*subject);
    else if (intent == ESubjectIntent::Inspect)
        m_document.SetStatusMessage("Object " + std::to_string(chosen.ulId) + " fired no event the event logger shows");
}

std::optional<SChosenSubject> CInspectorRouting::EventFiredBy(std::uint32_t objectId) const {
    auto* events = qobject_cast<CEventLoggerView*>(m_view.FindViewerWidget("CEventLoggerView"));
    if (!events) return std::nullopt;
    // Newest first: the sound it fired last.
    for (int row = 0; row < events->Model()->rowCount(); ++row) {
        const TInfoPtr<CInfoContainer> record = events->Model()->RecordAt(row);
        if (auto* event = dynamic_cast<const CEventInfoContainer*>(record.get());
            event && static_cast<std::uint32_t>(event->ObjectId()) == objectId)
            return SChosenSubject{ESubjectKind::Event, event->EventId(), event->Name()};
    }
    return std::nullopt;
}

template <class View>
View* CInspectorRouting::Open(const char* viewClass) {
    // Opening first creates the viewer if it is not open yet. The cast gives null when no widget
    // of that class exists or when it is of another type.
    m_view.OpenViewer(viewClass);
    return qobject_cast<View*>(m_view.FindViewerWidget(viewClass));
}

bool CInspectorRouting::Said(bool shown, const std::string& missing) {
    // Returns its argument so a step can report and return in one expression.
    if (!shown) m_document.SetStatusMessage(missing);
    return shown;
}

bool CInspectorRouting::ShowNewestRecord(const char* loggerClass, std::uint32_t key) {
    auto* view = Open<CLoggerListView>(loggerClass);
    return view && view->SelectNewestWithKey(key);
}

bool CInspectorRouting::OpenEvidence(EInspectStep step) {
    const std::optional<SInspectSubject>& subject = m_pane.Subject();
    if (!subject) return false;
    const SInspectStepResult& result = m_pane.Shown().steps[static_cast<std::size_t>(step)];
    const auto logger = [&](const char* viewClass, const std::optional<std::uint32_t>& id, const char* what) {
        // The newest record of the id is tried first. Failing that, the logger opened anyway is
        // scrolled to when the step was last seen, and that still counts as shown.
        if (id && ShowNewestRecord(viewClass, *id)) return true;
        auto* view = Open<CLoggerListView>(viewClass);
        // Its rows may have been emptied or filtered: the loggers show when it was last seen.
        if (view && result.seenMs) {
            m_document.TimeLink().ScrollTo(*result.seenMs);
            return true;
        }
        return Said(false, std::string("No record of the ") + what + " in the list");
    };
    switch (step) {
    case EInspectStep::Event: return logger("CEventLoggerView", subject->eventId, "event");
    case EInspectStep::Resource: return logger("CResourceLoggerView", subject->resourceId, "resource");
    case EInspectStep::Data: {
        auto* view = Open<CAtomicLoadingViewer>("CAtomicLoadingViewer");
        // Needs the viewer, an object id taken from the subject and a successful selection; any
        // miss gives the same message.
        const std::optional<std::uint32_t> object = DataObjectId(*subject);
        return Said(view && object && view->SelectObject(*object), "The loaded set shows no data of it");
    }
    case EInspectStep::Voice: {
        // Selected now, or by a list just opened at its first poll.
        auto* view = Open<CVoiceListView>("CVoiceListView");
        if (!view || !subject->resourceId) return Said(false, "No resource to find a voice of");
        // SelectVoiceOf returns nothing, so the step counts as shown once the list is open.
        view->SelectVoiceOf(*subject->resourceId);
        return true;
    }
    case EInspectStep::Mix: {
        auto* view = Open<CResourceMixerView>("CResourceMixerView");
        return Said(view && subject->resourceId && view->ShowResource(*subject->resourceId),
                    "The mixer's current preset has no strip of it");
    }
    case EInspectStep::Scene: {
        const SSceneObjectFact* shown = nullptr;
        if (const auto& scene = m_pane.Facts().scene)
            for (const SSceneObjectFact& object : scene->objects)
                if (!shown || (BeyondHearing(object) && !BeyondHearing(*shown))) shown = &object;
        if (!shown) {
            const SViewerWidgets* gl = FindViewerWidgets(VIEWER_PROPAGATION);
            // The propagation viewer opens when it is registered and gives no reason, or an empty
            // one, for being unavailable. Otherwise the object viewer opens. Either way the step
            // reports that no object is known.
            const bool drawable = gl && (!gl->whyUnavailable || gl->whyUnavailable().empty());
            m_view.OpenViewer(drawable ? "CPROPViewer" : "CObjectViewer");
            return Said(false, "No object is known to play it");
        }
        // Selected now, or by a viewer just opened at its first poll.
        auto* view = Open<CObjectViewer>("CObjectViewer");
        if (!view) return false;
        view->SelectObject(shown->ulObjectId);
        return true;
    }
    }
    return false;
}
