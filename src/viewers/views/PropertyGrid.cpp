/*
 * Implements a two-column tree of groups and value rows, where item data roles hold each row's
 * state: entries, chosen value or file filter in column 1, and the description in column 0. The
 * static queries read these roles back. CValueDelegate picks an editor from them and sends every
 * edit through UserSetText or UserChooseValue, so user edits emit RowChanged while the Set methods
 * stay silent. The label below follows the current item through ShowDescription and falls back to
 * the idle text.
 */
#include "viewers/views/PropertyGrid.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Roles start just above Qt::UserRole and stay below kFreeRole, which the header leaves to the
// grid's users.
enum ERole : int {
    DescriptionRole = Qt::UserRole + 1,
    EntriesRole,  // list rows: the entries' texts and values
    ValueRole,    // list rows: the chosen entry's value
    FilterRole,   // file rows: the chooser's filter in the resource form
};

// Edits value cells: a line edit for text rows, a drop-down for list rows, a line
// edit with a "..." button for file rows.
class CValueDelegate final : public QStyledItemDelegate {
public:
    explicit CValueDelegate(CPropertyGrid* grid) : QStyledItemDelegate(grid), m_pGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the value column opens an editor; captions stay read-only even though the rows
        // carry the editable flag.
        if (index.column() != 1) return nullptr;
        // File rows are tested first: they are also text rows, holding the filter role but no
        // entries.
        if (QTreeWidgetItem* row = m_pGrid->Tree()->itemFromIndex(index); CPropertyGrid::IsFileRow(row)) {
            auto* box = new QWidget(parent);
            auto* layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            auto* line = new QLineEdit(box);
            auto* browse = new QToolButton(box);
            browse->setText("...");
            layout->addWidget(line, 1);
            layout->addWidget(browse);
            box->setFocusProxy(line);
            connect(browse, &QToolButton::clicked, box, [this, box, line, row] {
                const QString chosen = m_pGrid->ChooseFile(row);
                if (chosen.isEmpty()) return;
                line->setText(chosen);
                // Signals are non-const while createEditor is const; the cast lets the button
                // commit the chosen path and close the editor.
                auto* self = const_cast<CValueDelegate*>(this);
                emit self->commitData(box);
                emit self->closeEditor(box);
            });
            return box;
        }
        const QVariantList entries = index.data(EntriesRole).toList();
        // Plain text rows, which have no entries, get the base class's default editor.
        if (entries.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        for (const QVariant& entry : entries) {
            const QVariantList pair = entry.toList();
            // Each entry is a [text, value] pair as stored by AddListRow; the value travels along
            // as the combo item's data.
            combo->addItem(pair.value(0).toString(), pair.value(1));
        }
        // A choice applies when it is made (picked from the drop-down or stepped to
        // with the arrow keys), not when the focus leaves the cell.
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            auto* self = const_cast<CValueDelegate*>(this);
            emit self->commitData(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // findData gives -1 when the stored value matches no entry; clamping selects the first
            // entry instead.
            combo->setCurrentIndex(std::max(0, combo->findData(index.data(ValueRole))));
            return;
        }
        // The file editor is a plain widget wrapping a line edit; a bare line edit is left to the
        // base class.
        if (auto* line = editor->findChild<QLineEdit*>(); line && !qobject_cast<QLineEdit*>(editor)) {
            line->setText(index.data(Qt::DisplayRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        // The model is bypassed: the value goes through the grid, which updates the item and emits
        // RowChanged.
        QTreeWidgetItem* row = m_pGrid->Tree()->itemFromIndex(index);
        if (!row) return;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            m_pGrid->UserChooseValue(row, combo->currentData().toInt());
            return;
        }
        auto* line = qobject_cast<QLineEdit*>(editor);
        // A file row's editor is the wrapping box, not a line edit, so its child line edit is
        // looked up.
        if (!line) line = editor->findChild<QLineEdit*>();
        if (line) m_pGrid->UserSetText(row, line->text());
    }

private:
    CPropertyGrid* m_pGrid;
};

}  // namespace

CPropertyGrid::CPropertyGrid(QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget(this)), m_description(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_description);
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(true);
    // Parented to the grid, so the delegate lives as long as the grid.
    m_tree->setItemDelegate(new CValueDelegate(this));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(3 * fontMetrics().height());
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_description->setFrameShape(QFrame::StyledPanel);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowDescription(item); });
}

CPropertyGrid::~CPropertyGrid() {
    // The tree is destroyed after this object; its last current-item change must not reach it.
    disconnect(m_tree, nullptr, this, nullptr);
}

QTreeWidgetItem* CPropertyGrid::AddGroup(const QString& caption, const QString& description, bool expanded) {
    auto* group = new QTreeWidgetItem(m_tree);
    // A group's caption spans both columns, since groups hold no value.
    group->setFirstColumnSpanned(true);
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    SetGroup(group, caption, description);
    group->setExpanded(expanded);
    return group;
}

QTreeWidgetItem* CPropertyGrid::AddTextRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                                           const QString& text) {
    auto* row = new QTreeWidgetItem(group);
    row->setText(0, caption);
    row->setData(0, DescriptionRole, description);
    row->setToolTip(0, description);
    // Marked editable so the edit triggers open the delegate; groups are never given this flag.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    SetText(row, text);
    return row;
}

QTreeWidgetItem* CPropertyGrid::AddListRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                                           const std::vector<ListEntry>& entries, std::int32_t value) {
    QVariantList list;
    // Entries become [text, value] pairs in EntriesRole; the presence of that data is what marks a
    // list row.
    for (const ListEntry& e : entries) list.push_back(QVariantList{e.text, e.value});
    auto* row = new QTreeWidgetItem(group);
    row->setText(0, caption);
    row->setData(0, DescriptionRole, description);
    row->setToolTip(0, description);
    row->setData(1, EntriesRole, list);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    // Called after the entries are stored, because it looks up the shown text among them.
    SetListValue(row, value);
    return row;
}

QTreeWidgetItem* CPropertyGrid::AddFileRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                                           const QString& path, const QString& filter) {
    // A file row is a text row plus FilterRole, which is what IsFileRow tests.
    QTreeWidgetItem* row = AddTextRow(group, caption, description, path);
    row->setData(1, FilterRole, filter);
    return row;
}

void CPropertyGrid::Clear() {
    m_tree->clear();
    ShowDescription(nullptr);
}

QTreeWidgetItem* CPropertyGrid::Row(QTreeWidgetItem* group, const QString& caption) {
    if (!group) return nullptr;
    // Only direct children are searched, and the first caption match wins.
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->text(0) == caption) return group->child(i);
    return nullptr;
}

QTreeWidgetItem* CPropertyGrid::GroupOf(QTreeWidgetItem* item) {
    if (!item) return nullptr;
    // With only two levels, a row's parent is its group and a top-level item is its own group.
    return item->parent() ? item->parent() : item;
}

bool CPropertyGrid::IsListRow(const QTreeWidgetItem* row) { return row && !row->data(1, EntriesRole).isNull(); }

bool CPropertyGrid::IsFileRow(const QTreeWidgetItem* row) { return row && !row->data(1, FilterRole).isNull(); }

QString CPropertyGrid::ChooserFilter(const QTreeWidgetItem* row) {
    return row ? ChooserFilter(row->data(1, FilterRole).toString()) : QString();
}

QString CPropertyGrid::ChooserFilter(const QString& resourceFilter) {
    // "Text|pattern|Text|pattern||": the texts already name their patterns.
    const QStringList parts = resourceFilter.split('|');
    QStringList texts;
    // Texts sit at even positions: "Logs (*.log)|*.log|All (*.*)|*.*||" splits into six parts and
    // gives "Logs (*.log);;All (*.*)"; the trailing empty pair is skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty()) texts << parts[i];
    return texts.join(";;");
}

QString CPropertyGrid::Description(const QTreeWidgetItem* item) { return item->data(0, DescriptionRole).toString(); }

std::int32_t CPropertyGrid::ListValue(const QTreeWidgetItem* row) { return row->data(1, ValueRole).toInt(); }

void CPropertyGrid::SetGroup(QTreeWidgetItem* group, const QString& caption, const QString& description) {
    group->setText(0, caption);
    group->setData(0, DescriptionRole, description);
    group->setToolTip(0, description);
    // Refreshes the description area at once when the changed group is current.
    if (group == m_tree->currentItem()) ShowDescription(group);
}

void CPropertyGrid::SetText(QTreeWidgetItem* row, const QString& text) {
    const bool was = std::exchange(m_bProgrammatic, true);
    row->setText(1, text);
    m_bProgrammatic = was;
}

void CPropertyGrid::SetListValue(QTreeWidgetItem* row, std::int32_t value) {
    const bool was = std::exchange(m_bProgrammatic, true);
    QString text;
    // Scans every entry without stopping: with duplicate values the last entry's text wins, and a
    // value found in none is still stored but shown with an empty text.
    for (const QVariant& entry : row->data(1, EntriesRole).toList()) {
        const QVariantList pair = entry.toList();
        if (pair.value(1).toInt() == value) text = pair.value(0).toString();
    }
    row->setData(1, ValueRole, value);
    row->setText(1, text);
    m_bProgrammatic = was;
}

void CPropertyGrid::UserSetText(QTreeWidgetItem* row, const QString& text) {
    // Groups and list rows refuse text; a list row changes only through UserChooseValue.
    if (!row || IsGroup(row) || IsListRow(row)) return;
    SetText(row, text);
    emit RowChanged(row);
}

void CPropertyGrid::UserChooseValue(QTreeWidgetItem* row, std::int32_t value) {
    if (!row || !IsListRow(row)) return;
    SetListValue(row, value);
    emit RowChanged(row);
}

QString CPropertyGrid::ChooseFile(const QTreeWidgetItem* row) {
    if (!IsFileRow(row)) return {};
    // A chooser that has been set replaces the dialog; it gets the current text and the converted
    // filter.
    if (m_chooser) return m_chooser(Text(row), ChooserFilter(row));
    // The dialog's title is the row's caption and it opens at the current path; cancelling gives
    // an empty string.
    return QFileDialog::getOpenFileName(this, row->text(0), Text(row), ChooserFilter(row));
}

void CPropertyGrid::UserBrowse(QTreeWidgetItem* row) {
    const QString chosen = ChooseFile(row);
    // An empty answer leaves the row unchanged; any other answer goes through UserSetText, so
    // RowChanged follows.
    if (!chosen.isEmpty()) UserSetText(row, chosen);
}

void CPropertyGrid::SetIdleDescription(const QString& text) {
    m_idle = text;
    // While a row is current, the new text only shows once no row is current.
    if (!m_tree->currentItem()) ShowDescription(nullptr);
}

void CPropertyGrid::ShowDescription(QTreeWidgetItem* item) {
    // Caption and description are escaped before going into the bold-caption markup, so any markup
    // characters in them show literally.
    m_description->setText(item ? QString("<b>%1</b><br>%2").arg(item->text(0).toHtmlEscaped(),
                                                                 Description(item).toHtmlEscaped())
                                : m_idle.toHtmlEscaped());
}
