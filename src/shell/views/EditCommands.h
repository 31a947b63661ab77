#pragma once
// Edit > Cut, Copy and Paste, and the window-wide Undo: they act on the focused
// text field as the system's own requests would, and Copy also copies the selected
// rows of a list around the focus. Their actions are enabled only when they would
// do something, following the focus, the selections and the clipboard.

#include <QObject>

class QAction;

void CutInFocus();
void CopyInFocus();
void PasteInFocus();
void UndoInFocus();

// Enables Cut, Copy and Paste as the focus, the selections and the clipboard
// change. Its connections end with it: the frame lets it go before its children,
// whose destruction moves the focus.
class CEditActionsState final : public QObject {
public:
    CEditActionsState(QAction& cut, QAction& copy, QAction& paste);
    void Update();

private:
    QAction& m_cut;
    QAction& m_copy;
    QAction& m_paste;
};
