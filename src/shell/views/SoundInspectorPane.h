#pragma once
// The "Sound Inspector" pane: why a sound is heard or not. A search box takes a
// name of the editor project (completed) or an id; the pane shows the subject, the
// verdict in large type in its kind's colour, and the chain's six steps with their
// state, evidence and when each was last seen true. It reads only what the project
// holds (the inspection never calls the engine): while shown it inspects again
// once a second with the engine connected, at once when the subject changes, and
// with a capture open whenever the time link's cursor moves. While shown it holds
// the session's polls, so the voices, objects and loaded set it reads are fresh.

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>

#include "shell/QuorvelDoc.h"
#include "shell/SoundInspection.h"
#include "viewers/SubjectChoice.h"
#include "viewers/TimeLink.h"

class QCompleter;
class QStringListModel;

inline constexpr int QV_INSPECT_INTERVAL_MS = 1000;

class CSoundInspectorPane final : public QWidget, public IDocumentView, private ITimeLinkWatcher {
    Q_OBJECT
public:
    explicit CSoundInspectorPane(CQuorvelDoc& document, QWidget* parent = nullptr);
    ~CSoundInspectorPane() override;

    // What the search box takes: an id or a name. False, said in the pane, when the
    // editor project names no such sound; the subject shown stays.
    bool InspectText(const QString& text);
    // A sound chosen in a list (an object is no subject here: the shell ties it to a sound).
    void Inspect(const SChosenSubject& chosen);
    // Inspected at once when it is another subject than the one shown.
    void Inspect(SInspectSubject subject);
    // The facts gathered again; the widgets change only where the findings did.
    void Reinspect();

    const std::optional<SInspectSubject>& Subject() const { return m_subject; }
    const SInspection& Shown() const { return m_shown; }
    const SInspectionFacts& Facts() const { return m_facts; }
    // How many times the findings shown changed (a re-inspection that found the same
    // changes nothing on screen).
    int ShownChanges() const { return m_nShownChanges; }

    // A double click (or Enter) on a step asks for the viewer holding its evidence.
    using OpenEvidence = std::function<void(EInspectStep step)>;
    void SetOpenEvidence(OpenEvidence open) { m_openEvidence = std::move(open); }
    // The step's line, as the user sees it.
    QTreeWidgetItem* StepItem(EInspectStep step) const;

    QLineEdit* SearchBox() const { return m_search; }
    QLabel* SubjectLabel() const { return m_subjectLabel; }
    QLabel* VerdictLabel() const { return m_verdict; }
    QLabel* MessageLabel() const { return m_message; }
    QTreeWidget* Steps() const { return m_steps; }
    QCompleter* Completer() const { return m_completer; }

    // The project changed: the editor's names are read again when its groups did.
    void OnUpdate(int hint) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnCursorTime(std::int64_t ms) override;
    void ReadNames();
    void Say(const QString& message);
    void ShowSubject();
    void ShowInspection(const SInspection& inspection);
    void FitRows();
    void HoldPolls(bool hold);
    // Inspected again on the clock while the engine is connected or a capture is open.
    void OnTick();

    CQuorvelDoc& m_document;
    CInspectSubjects m_subjects;
    EditorGroupTree m_namedGroups;  // the groups the names were read from
    bool m_bNamesRead = false;
    std::optional<SInspectSubject> m_subject;
    SInspectionFacts m_facts;
    SInspection m_shown;
    bool m_bShownAny = false;
    int m_nShownChanges = 0;
    bool m_bHoldingPolls = false;
    bool m_bFitting = false;
    OpenEvidence m_openEvidence;
    QLineEdit* m_search;
    QCompleter* m_completer;
    QStringListModel* m_names;
    QLabel* m_message;
    QLabel* m_subjectLabel;
    QLabel* m_verdict;
    QTreeWidget* m_steps;
    QTimer m_clock;
};

// The colours and icons the pane gives a verdict and a step's state.
QColor VerdictColour(EVerdictKind kind);
QColor StateColour(EInspectState state);
QIcon StateIcon(EInspectState state);
