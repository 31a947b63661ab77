#pragma once
// A list whose selected rows Edit > Copy puts on the clipboard. The main window
// looks for it around the focused widget, enables Copy while the list has a
// selection and asks it for the text.

#include <QAbstractItemView>
#include <QString>

struct ICopyableList {
    // The list whose selection is copied.
    virtual QAbstractItemView* CopyView() const = 0;
    // The selected rows as shown: a line of column titles, then a line per row,
    // cells separated by tabs, columns in their order on screen.
    virtual QString SelectionText() const = 0;

protected:
    ~ICopyableList() = default;
};

// The text of the view's selected rows, as SelectionText describes it. Tabs and line
// breaks inside cells become spaces, so that every row stays one line.
QString SelectedRowsAsText(const QAbstractItemView& view, const class QHeaderView& header);
