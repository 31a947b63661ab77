/*
 * Links a list view's rows to a CSubjectChoice. One path follows the current row as it changes.
 * The other adds an "Inspect" entry to a row menu. Both turn a model row into a subject through
 * the caller's SubjectAtRow.
 */
#include "viewers/views/InspectAction.h"

#include <QItemSelectionModel>

// The connection's context is the view, so it ends when the view is destroyed. choice is captured
// by reference and must outlive the view. An invalid index, meaning no current row, chooses
// nothing.
void ChooseCurrentRow(QAbstractItemView& view, const CSubjectChoice& choice, SubjectAtRow subjectAt) {
    QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, &view,
                     [&choice, subjectAt = std::move(subjectAt)](const QModelIndex& current) {
                         if (current.isValid() && choice.Heard())
                             choice.Choose(subjectAt(current.row()), ESubjectIntent::Selected);
                     });
}

void AddInspectAction(QMenu& menu, const CSubjectChoice& choice, std::optional<SChosenSubject> subject) {
    if (!choice.Heard()) return;
    menu.addSeparator();
    QAction* inspect = menu.addAction("Inspect");
    inspect->setObjectName("inspectRow");
    inspect->setEnabled(subject.has_value());
    // subject is copied when the menu is built, so the action inspects the row that was current
    // then.
    QObject::connect(inspect, &QAction::triggered, &menu,
                     [&choice, subject] { choice.Choose(subject, ESubjectIntent::Inspect); });
}

void AddInspectAction(QMenu& menu, const CSubjectChoice& choice, const QAbstractItemView& view,
                      const SubjectAtRow& subjectAt) {
    const QModelIndex current = view.currentIndex();
    // With no current row the subject is empty and the action is greyed out.
    AddInspectAction(menu, choice, current.isValid() ? subjectAt(current.row()) : std::nullopt);
}
