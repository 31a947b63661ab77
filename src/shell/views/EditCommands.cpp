/*
 * Routes the Edit menu's commands to the focused widget and keeps those actions enabled only when
 * they would act. The free functions dispatch on the focused widget's type. Line edits and plain
 * text edits do their own cut, copy, paste and undo; Copy alone falls back to a copyable list
 * found among the focus's ancestors. CEditActionsState works out the three actions' state again
 * whenever the focus, the clipboard or a watched selection changes.
 */
#include "shell/views/EditCommands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "viewers/views/CopyableList.h"

namespace {

// The list around the focused widget whose rows Edit > Copy copies, if any.
ICopyableList* CopyableListAround(QWidget* widget) {
    // Walks up from the focused widget through its parents, so focus on a part inside a list still
    // finds the list. The nearest list wins, and a null widget gives none.
    for (; widget; widget = widget->parentWidget())
        if (auto* list = dynamic_cast<ICopyableList*>(widget)) return list;
    return nullptr;
}

}  // namespace

void CutInFocus() {
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->cut();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->cut();
}

void CopyInFocus() {
    // Fields come first: a list's rows are copied only when the focus is neither kind of field.
    // With no focus at all, nothing happens.
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->copy();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->copy();
    else if (ICopyableList* list = CopyableListAround(QApplication::focusWidget()))
        QApplication::clipboard()->setText(list->SelectionText());
}

void PasteInFocus() {
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->paste();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->paste();
}

void UndoInFocus() {
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->undo();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->undo();
}

CEditActionsState::CEditActionsState(QAction& cut, QAction& copy, QAction& paste)
    : m_cut(cut), m_copy(copy), m_paste(paste) {
    connect(qApp, &QApplication::focusChanged, this, [this] { Update(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { Update(); });
    // Run once here so the actions start in the right state before any signal arrives.
    Update();
}

void CEditActionsState::Update() {
    QWidget* focus = QApplication::focusWidget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* text = qobject_cast<QPlainTextEdit*>(focus);
    const bool field = line || text;
    // When the focus is a line edit, the plain text edit is never consulted. With neither kind of
    // field, both flags are false.
    const bool selection = line ? line->hasSelectedText() : text && text->textCursor().hasSelection();
    const bool writable = line ? !line->isReadOnly() : text && !text->isReadOnly();
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    // A list is looked for only outside fields, in the same order CopyInFocus uses.
    ICopyableList* list = field ? nullptr : CopyableListAround(focus);
    const bool rows = list && list->CopyView()->selectionModel() && list->CopyView()->selectionModel()->hasSelection();
    m_copy.setEnabled((field && selection) || rows);
    m_cut.setEnabled(field && selection && writable);
    m_paste.setEnabled(field && writable && clipboardText);
    // Each field is watched once for its selection.
    if (field && !focus->property("quorvelEditWatched").toBool()) {
        // The mark is stored on the widget itself, so focusing it again adds no second connection.
        // Each connection ends when either this object or the widget is destroyed.
        focus->setProperty("quorvelEditWatched", true);
        if (line) connect(line, &QLineEdit::selectionChanged, this, [this] { Update(); });
        if (text) connect(text, &QPlainTextEdit::selectionChanged, this, [this] { Update(); });
    }
    QAbstractItemView* listView = list ? list->CopyView() : nullptr;
    if (listView && listView->selectionModel() && !listView->property("quorvelEditWatched").toBool()) {
        listView->setProperty("quorvelEditWatched", true);
        connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Update(); });
    }
}
