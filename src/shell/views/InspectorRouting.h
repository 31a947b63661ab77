#pragma once
// The one place that ties the viewers to the sound inspector: the sound of a row
// chosen in any list that names sounds goes to the pane (and "Inspect" shows it),
// and a step of the pane opens the viewer that holds its evidence at its row.
//
// What a step opens:
//  - event: the event logger at the subject's newest record (else the loggers
//    scrolled to when the step was last seen);
//  - resource: the resource logger likewise;
//  - data: the atomic loading viewer at the subject's object;
//  - voice: the voice list at the first voice playing the resource;
//  - mix: the mixer desk with the resource's strip scrolled into view;
//  - scene: the object viewer at an object that played it (one beyond hearing
//    first); the propagation viewer, which cannot point at an object, when
//    no object is known and it can be shown.
// What could not be shown (no such row) is said in the status line.

#include <QDockWidget>
#include <QObject>

#include "shell/QuorvelDoc.h"
#include "shell/views/QuorvelView.h"
#include "shell/views/SoundInspectorPane.h"

class CInspectorRouting final : public QObject {
public:
    CInspectorRouting(CQuorvelDoc& document, CQuorvelView& view, CSoundInspectorPane& pane, QDockWidget& dock,
                      QObject* parent);

    // A widget the main view made: if its rows name sounds, they go to the pane.
    void Route(QWidget* widget);
    // The pane's dock shown and in front.
    void ShowPane();
    // The viewer holding the step's evidence for the pane's subject, in front at its
    // row; false when it could not be shown there (said in the status line).
    bool OpenEvidence(EInspectStep step);
    // The logger (its view class) in front at the newest row of the key (an event's,
    // a resource's or a loading object's id), following the rows that arrive for a
    // moment; false while no row has it.
    bool ShowNewestRecord(const char* loggerClass, std::uint32_t key);

private:
    void OnChosen(const SChosenSubject& chosen, ESubjectIntent intent);
    // An object names no sound: it stands for the event it fired last, as the event
    // logger's rows show; none when it shows none.
    std::optional<SChosenSubject> EventFiredBy(std::uint32_t objectId) const;
    template <class View>
    View* Open(const char* viewClass);
    bool Said(bool shown, const std::string& missing);

    CQuorvelDoc& m_document;
    CQuorvelView& m_view;
    CSoundInspectorPane& m_pane;
    QDockWidget& m_dock;
};
