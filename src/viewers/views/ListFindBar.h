#pragma once
// Ctrl+F in a list: a bar under the list that finds a text in the cells shown (the
// columns on screen, every row), without hiding a row. Typing finds from the
// current row on; Next (Enter, F3) and Previous (Shift+Enter, Shift+F3) move to
// the following or preceding row that holds the text, wrapping around at the ends;
// the row found becomes the current, selected row, scrolled into view, and every
// cell holding the text is highlighted. Escape closes the bar and the highlight.
// Every list (the loggers', the polled ones) attaches the same bar.

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

class CListFindBar final : public QWidget {
    Q_OBJECT
public:
    // A bar under the view, added to the layout; Ctrl+F anywhere in host opens it.
    static CListFindBar* Attach(QAbstractItemView& view, const QHeaderView& header, QWidget& host,
                                QBoxLayout& layout);
    // The bar attached somewhere under the widget (its list's own), or none.
    static CListFindBar* Of(const QWidget& widget);

    // Shows the bar with its text selected, the focus in it.
    void Open();
    // Hides the bar and the highlight; the focus goes back to the list.
    void Close();
    void SetText(const QString& text) { m_edit->setText(text); }
    QString Text() const { return m_edit->text(); }
    // Moves to the next or the previous row holding the text; false when none does.
    bool FindNext() { return Find(+1, false); }
    bool FindPrevious() { return Find(-1, false); }
    // "" after a plain find, "Wrapped around ...", or "No match for ...".
    QString Status() const { return m_status->text(); }
    QLineEdit* Edit() const { return m_edit; }
    // Whether the cell holds the text the bar looks for (while open).
    bool Highlights(const QModelIndex& index) const;

private:
    CListFindBar(QAbstractItemView& view, const QHeaderView& header, QWidget* parent);
    // From the current row (the next one, or itself when the text was just typed),
    // in the direction given, once around the list.
    bool Find(int direction, bool includeCurrent);
    bool RowHolds(int row, int* column) const;

    QAbstractItemView& m_view;
    const QHeaderView& m_header;
    QLineEdit* m_edit;
    QLabel* m_status;
    QShortcut* m_escape = nullptr;
};
