/*
 * Builds the find bar that sits under a list, together with the delegate that highlights matching
 * cells. Attach creates the bar and registers its shortcuts on the host. Typing, Enter and the
 * Next and Previous buttons all lead to Find. Find walks the rows with RowHolds and moves the
 * view's current row to the match. The delegate asks Highlights about each cell as it paints, so
 * every change to the text or to the bar's visibility is followed by a viewport repaint.
 */
#include "viewers/views/ListFindBar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// Paints the cells that hold the text looked for on a bright background; the
// rest as the list's own delegate would.
class CFindHighlight final : public QStyledItemDelegate {
public:
    CFindHighlight(const CListFindBar& bar, QObject* parent) : QStyledItemDelegate(parent), m_bar(bar) {}

protected:
    // The base option is filled first, so only the background is replaced. Highlights returns
    // false while the bar is hidden or its text is empty, so a repaint after Close clears the
    // colour.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_bar.Highlights(index)) option->backgroundBrush = QColor(255, 226, 110);
    }

private:
    const CListFindBar& m_bar;
};

QToolButton* Button(QWidget* parent, const QString& text, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

CListFindBar* CListFindBar::Attach(QAbstractItemView& view, const QHeaderView& header, QWidget& host,
                                   QBoxLayout& layout) {
    auto* bar = new CListFindBar(view, header, &host);
    layout.addWidget(bar);
    // The shortcuts belong to host with WidgetWithChildrenShortcut, so they fire only while focus
    // is inside host. Bars attached to different lists therefore do not compete for the same keys.
    auto* open = new QShortcut(QKeySequence::Find, &host, bar, &CListFindBar::Open);
    open->setContext(Qt::WidgetWithChildrenShortcut);
    // A hidden bar is opened first, so F3 searches for the text left in it from last time.
    auto* next = new QShortcut(QKeySequence::FindNext, &host, bar, [bar] {
        if (bar->isHidden()) bar->Open();
        bar->FindNext();
    });
    next->setContext(Qt::WidgetWithChildrenShortcut);
    auto* previous = new QShortcut(QKeySequence::FindPrevious, &host, bar, [bar] {
        if (bar->isHidden()) bar->Open();
        bar->FindPrevious();
    });
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    // Escape closes the bar from the list too, only while it is open.
    bar->m_escape = new QShortcut(Qt::Key_Escape, &host, bar, &CListFindBar::Close);
    bar->m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    // The Escape shortcut stays disabled until Open, so at other times Escape reaches the list
    // itself.
    bar->m_escape->setEnabled(false);
    return bar;
}

CListFindBar* CListFindBar::Of(const QWidget& widget) { return widget.findChild<CListFindBar*>(); }

CListFindBar::CListFindBar(QAbstractItemView& view, const QHeaderView& header, QWidget* parent)
    : QWidget(parent), m_view(view), m_header(header) {
    setObjectName("findBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText("Find in the cells shown");
    m_edit->setClearButtonEnabled(true);
    QToolButton* previous = Button(this, "Previous", "Find the previous row (Shift+Enter, Shift+F3)");
    QToolButton* next = Button(this, "Next", "Find the next row (Enter, F3)");
    QToolButton* close = Button(this, "\u2715", "Close (Escape)");
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(new QLabel("Find:", this));
    layout->addWidget(m_edit, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(m_status);
    layout->addWidget(close);
    connect(previous, &QToolButton::clicked, this, &CListFindBar::FindPrevious);
    connect(next, &QToolButton::clicked, this, &CListFindBar::FindNext);
    connect(close, &QToolButton::clicked, this, &CListFindBar::Close);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            FindPrevious();
        else
            FindNext();
    });
    // textEdited fires only for the user's typing, not for SetText. Each keystroke repaints the
    // highlights and searches from the current row itself, so the selection stays put while that
    // row still matches.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_view.viewport()->update();
        if (m_edit->text().isEmpty())
            m_status->clear();
        else
            Find(+1, true);
    });
    // This delegate replaces the view's own delegate and is owned by the view.
    m_view.setItemDelegate(new CFindHighlight(*this, &m_view));
    hide();
}

void CListFindBar::Open() {
    show();
    m_escape->setEnabled(true);
    m_edit->setFocus(Qt::ShortcutFocusReason);
    // The old text is selected so that typing replaces it.
    m_edit->selectAll();
    m_view.viewport()->update();
}

void CListFindBar::Close() {
    hide();
    m_escape->setEnabled(false);
    m_status->clear();
    m_view.setFocus(Qt::OtherFocusReason);
    m_view.viewport()->update();
}

bool CListFindBar::Highlights(const QModelIndex& index) const {
    if (isHidden() || m_edit->text().isEmpty()) return false;
    return index.data(Qt::DisplayRole).toString().contains(m_edit->text(), Qt::CaseInsensitive);
}

bool CListFindBar::RowHolds(int row, int* column) const {
    const QAbstractItemModel* model = m_view.model();
    const QString& text = m_edit->text();
    // Columns are walked in on-screen order, so the column reported is the leftmost visible match.
    // Hidden sections are skipped. The column is written only on a match.
    for (int visual = 0; visual < m_header.count(); ++visual) {
        const int logical = m_header.logicalIndex(visual);
        if (logical < 0 || m_header.isSectionHidden(logical)) continue;
        if (model->index(row, logical).data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
            *column = logical;
            return true;
        }
    }
    return false;
}

bool CListFindBar::Find(int direction, bool includeCurrent) {
    const QAbstractItemModel* model = m_view.model();
    const QString text = m_edit->text();
    if (!model || text.isEmpty()) return false;
    const int rows = model->rowCount();
    const int current = m_view.currentIndex().isValid() ? m_view.currentIndex().row() : -1;
    // With no current row the search starts at the end it moves away from.
    int row = current >= 0 ? current : (direction > 0 ? -1 : rows);
    // Stepping back one here makes the loop's first step land on the current row itself.
    if (includeCurrent && current >= 0) row -= direction;
    for (int step = 0; step < rows; ++step) {
        // Adding rows keeps the left operand non-negative. With 5 rows and current row 2, forward
        // visits 3, 4, 0, 1, 2; backward from row 0 goes to 4. With no rows the loop never runs
        // and the status reports no match.
        row = (row + direction + rows) % rows;
        int column = 0;
        if (!RowHolds(row, &column)) continue;
        const QModelIndex found = model->index(row, column);
        m_view.selectionModel()->setCurrentIndex(found,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view.scrollTo(found);
        // The row found lies past the end left, or is the one left, all the way round.
        const bool wrapped = current >= 0 && (direction > 0 ? row < current : row > current);
        // Only the current row holds the text, so it is found again after a full circle.
        const bool around = row == current && !includeCurrent;
        m_status->setText(wrapped || around
                              ? (direction > 0 ? "Wrapped around to the top" : "Wrapped around to the bottom")
                              : QString());
        return true;
    }
    m_status->setText(QString("No match for \"%1\"").arg(text));
    return false;
}
