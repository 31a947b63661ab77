#pragma once
// How a list hands its rows' sounds to the inspector: the current row followed, and
// "Inspect" on the rows' menu.

#include <QAbstractItemView>
#include <QMenu>
#include <functional>
#include <optional>

#include "viewers/SubjectChoice.h"

// The sound the model row names; none when it names none.
using SubjectAtRow = std::function<std::optional<SChosenSubject>(int row)>;

// Each time the view's current row changes, its sound is chosen as selected.
void ChooseCurrentRow(QAbstractItemView& view, const CSubjectChoice& choice, SubjectAtRow subjectAt);

// "Inspect" (named "inspectRow") for the view's current row, when the choice is
// heard; greyed when the row names no sound.
void AddInspectAction(QMenu& menu, const CSubjectChoice& choice, std::optional<SChosenSubject> subject);
// The same for the view's current row.
void AddInspectAction(QMenu& menu, const CSubjectChoice& choice, const QAbstractItemView& view,
                      const SubjectAtRow& subjectAt);
