/*
 * Runs the filter pane. It holds a combo box of the document's filters with "No filter" at entry
 * 0, a toolbar of filter and descriptor commands, a note listing descriptors that cannot match,
 * and a property grid showing the selected filter. Combo entry i+1 holds a pointer to document
 * filter i, and FilterOfEntry checks that pointer against the document before using it. The grid
 * has the filter's group first and then one group per descriptor, so a row's group position finds
 * its descriptor. Edits flow from the grid through ApplyRow into the filter and then to
 * FiltersEdited. Document changes come back through FiltersChanged, deferred to FollowDocument,
 * which rebuilds the list only when it no longer matches.
 */
#include "viewers/views/FilterView.h"

#include <QAction>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "base/WindowMessages.h"
#include "viewers/views/Icons.h"

namespace {

// These command numbers serve only as the toolbar actions' object names.
enum ECommand : int {
    ID_NEW_FILTER = 9904,
    ID_REMOVE_FILTER = 9905,
    ID_NEW_DESCRIPTOR = 9906,
    ID_REMOVE_DESCRIPTOR = 9907,
    ID_REFRESH_FROM_HISTORY = 9908,
};

const char* const kNoFilter = "No filter";
const char* const kFilterName = "Filter name";
const char* const kFirstOccurrence = "First occurrence only";
const char* const kDescriptorName = "Descriptor name";
const char* const kFilteringType = "Filtering type";

// The base name if it is free, else "base (n)" with the first free n from 2.
std::string UniqueName(const std::string& base, const std::function<bool(const std::string&)>& taken) {
    if (!taken(base)) return base;
    for (int n = 2;; ++n) {
        const std::string name = QString("%1 (%2)").arg(QString::fromStdString(base)).arg(n).toStdString();
        if (!taken(name)) return name;
    }
}

QString AlreadyExists(const QString& name) { return QString("\"%1\" already exist").arg(name); }

QString DescriptorDescription(const QString& name) {
    return QString("Settings of the selected connection (%1)").arg(name);
}

}  // namespace

CFilterView::CFilterView(CFilteredViewerDoc& document, IPrompt& prompt, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_prompt(prompt),
      m_pList(new QComboBox(this)),
      m_pToolBar(new QToolBar(this)),
      m_pNote(new QLabel(this)),
      m_pGrid(new CPropertyGrid(this)) {
    m_pList->setObjectName("1028");
    m_pToolBar->setObjectName("1030");
    m_pGrid->setObjectName("1029");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pList);
    layout->addWidget(m_pToolBar);
    layout->addWidget(m_pNote);
    layout->addWidget(m_pGrid, 1);
    m_pNote->setObjectName("filterNote");
    m_pNote->setWordWrap(true);
    m_pNote->setTextFormat(Qt::PlainText);
    m_pNote->setContentsMargins(4, 2, 4, 2);
    // The note starts hidden, and UpdateNote shows it only when it has lines.
    m_pNote->hide();
    CreateToolBar();
    // Picking an entry makes that filter current. Programmatic changes are made with the combo's
    // signals blocked (in SelectEntry, AddEntry and Refresh), so they never reach OnListSelected.
    connect(m_pList, &QComboBox::currentIndexChanged, this, &CFilterView::OnListSelected);
    connect(m_pGrid, &CPropertyGrid::RowChanged, this, &CFilterView::OnRowChanged);
    m_document.AddFilterWatch(this);
}

CFilterView::~CFilterView() { m_document.RemoveFilterWatch(this); }

void CFilterView::FiltersChanged() {
    // The pane's own changes tell the document too; by the time this runs they are
    // over and the pane agrees with the document.
    if (m_bFollowPending) return;
    // The flag folds several notifications in one pass of the event loop into a single deferred
    // FollowDocument. The zero-delay timer runs it only after the current handler has returned.
    m_bFollowPending = true;
    QTimer::singleShot(0, this, &CFilterView::FollowDocument);
}

void CFilterView::FollowDocument() {
    m_bFollowPending = false;
    // The pane matches when the combo has one entry per filter plus "No filter", the selection is
    // the current filter, and each entry holds the same filter and name at the same position. Any
    // difference triggers a rebuild.
    bool same = m_pList->count() == static_cast<int>(m_document.FilterCount()) + 1 &&
                SelectedFilter() == m_document.GetCurrentFilter();
    for (std::size_t i = 0; same && i < m_document.FilterCount(); ++i)
        same = FilterOfEntry(static_cast<int>(i) + 1) == m_document.GetFilter(i) &&
               m_pList->itemText(static_cast<int>(i) + 1) == QString::fromStdString(m_document.GetFilter(i)->GetName());
    if (!same) Refresh();
    // The note is refreshed even without a rebuild, because a change made elsewhere may alter what
    // the filter can match.
    UpdateNote(SelectedFilter());
}

void CFilterView::UpdateNote(CFilter* filter) {
    QStringList lines;
    // A null filter adds no lines, so the note is hidden.
    for (std::size_t i = 0; filter && i < filter->DescriptorCount(); ++i) {
        const CFilterDescriptor& descriptor = *filter->GetDescriptor(i);
        if (!filter->CanMatch(descriptor))
            lines << QString("Descriptor \"%1\" matches nothing: every criterion is %2.")
                         .arg(QString::fromStdString(descriptor.GetName()), QString::fromUtf8(QV_ITEM_IGNORED));
    }
    if (filter && !filter->CanShowAny())
        lines << "This filter shows no row: it needs an include descriptor that can match.";
    m_pNote->setText(lines.join('\n'));
    m_pNote->setVisible(!lines.isEmpty());
}

void CFilterView::CreateToolBar() {
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    const struct {
        int id;
        const char* tooltip;
        EIcon icon;
        void (CFilterView::*handler)();
    } commands[] = {
        {ID_NEW_FILTER, "New Filter", EIcon::NewFilter, &CFilterView::OnNewFilter},
        {ID_REMOVE_FILTER, "Remove Current Filter", EIcon::RemoveFilter, &CFilterView::OnRemoveFilter},
        {ID_NEW_DESCRIPTOR, "New Descriptor", EIcon::NewDescriptor, &CFilterView::OnNewDescriptor},
        {ID_REMOVE_DESCRIPTOR, "Remove Focused Descriptor", EIcon::RemoveDescriptor,
         &CFilterView::OnRemoveDescriptor},
        {ID_REFRESH_FROM_HISTORY, "Refresh From History", EIcon::Refresh,
         &CFilterView::OnRefreshFromHistory},
    };
    // Each command becomes an icon-only action whose object name is its id and whose trigger calls
    // its handler.
    for (const auto& command : commands) {
        QAction* action = m_pToolBar->addAction(QvIcon(command.icon), command.tooltip);
        action->setObjectName(QString::number(command.id));
        action->setToolTip(command.tooltip);
        connect(action, &QAction::triggered, this, command.handler);
    }
}

void CFilterView::Refresh() {
    m_pGrid->Clear();
    {
        // Signals are blocked while the combo is refilled, so clearing and adding entries never
        // calls OnListSelected on a half-built list.
        const QSignalBlocker blocker(m_pList);
        m_pList->clear();
        m_pList->addItem(kNoFilter);
        for (std::size_t i = 0; i < m_document.FilterCount(); ++i) AddEntry(*m_document.GetFilter(i));
    }
    CFilter* current = m_document.GetCurrentFilter();
    const int position = DocumentIndexOf(current);
    // A null current filter, or one the document no longer lists, selects "No filter" at entry 0;
    // otherwise document filter i is entry i+1.
    SelectEntry(position < 0 ? 0 : position + 1);
    ShowFilter(position < 0 ? nullptr : current);
}

void CFilterView::OnListSelected(int index) {
    // An entry pointing at a filter the document no longer has yields null, which means no filter.
    CFilter* filter = FilterOfEntry(index);
    ShowFilter(filter);
    m_document.SetCurrentFilter(filter);
}

void CFilterView::OnNewFilter() {
    CFilter* filter = m_document.AddNewFilter();
    filter->SetName(
        UniqueName("New filter", [this](const std::string& name) { return m_document.FindFilter(name) >= 0; }));
    AddEntry(*filter);
    // The new entry is selected with signals blocked, so the filter is made current explicitly
    // below.
    SelectEntry(m_pList->count() - 1);
    ShowFilter(filter);
    m_document.SetCurrentFilter(filter);
}

void CFilterView::OnRemoveFilter() {
    // "No filter" or a stale entry gives position -1, and then nothing is removed.
    const int entry = m_pList->currentIndex();
    const int position = DocumentIndexOf(FilterOfEntry(entry));
    if (position < 0) return;
    {
        const QSignalBlocker blocker(m_pList);
        // The entry is removed with signals blocked, so the removal does not select a neighbour
        // through OnListSelected before the document has dropped the filter.
        m_pList->removeItem(entry);
    }
    m_document.RemoveFilter(static_cast<std::size_t>(position));
    // The neighbour now selected becomes the current filter too, so that the pane
    // never shows one filter while the logger applies another (or none).
    const int next = std::min(entry, m_pList->count() - 1);
    SelectEntry(next);
    CFilter* filter = FilterOfEntry(next);
    ShowFilter(filter);
    // The document is told only on a difference, so it is not notified again when it already holds
    // this filter as current.
    if (m_document.GetCurrentFilter() != filter) m_document.SetCurrentFilter(filter);
}

void CFilterView::OnNewDescriptor() {
    CFilter* filter = SelectedFilter();
    if (!filter) return;
    CFilterDescriptor* descriptor = filter->AddNewDescriptor();
    descriptor->SetName(
        UniqueName("New Descriptor", [filter](const std::string& name) { return filter->FindDescriptor(name) >= 0; }));
    // The group is appended to the existing grid rather than rebuilding it, so the other groups
    // keep their expansion.
    AddDescriptorGroup(*descriptor, true);
    UpdateNote(filter);
    m_document.FiltersEdited();
}

void CFilterView::OnRemoveDescriptor() {
    CFilter* filter = SelectedFilter();
    if (!filter) return;
    // The descriptor is taken from the focused row's group, never from the row's own
    // caption: a descriptor may well be named like a row ("Event name").
    CFilterDescriptor* descriptor = DescriptorOfGroup(*filter, m_pGrid->FocusedRow());
    if (!descriptor) return;
    // The descriptor's index, which RemoveDescriptor needs, is found by comparing pointers.
    for (std::size_t i = 0; i < filter->DescriptorCount(); ++i) {
        if (filter->GetDescriptor(i) == descriptor) {
            filter->RemoveDescriptor(i);
            break;
        }
    }
    // The whole grid is rebuilt because every later group's position, and so the descriptor it
    // maps to, has shifted by one.
    ShowFilter(filter);
    m_document.FiltersEdited();
}

void CFilterView::OnRefreshFromHistory() {
    // The refresh is requested from the view window by a posted message; without a window nothing
    // happens.
    if (IMessageTarget* window = m_document.ViewWindow()) window->PostMessage(WM_REFRESH_FROM_HISTORY, 0, 0);
}

void CFilterView::OnRowChanged(QTreeWidgetItem* row) {
    CFilter* filter = SelectedFilter();
    // Group header rows carry no value to apply.
    if (!filter || !row || CPropertyGrid::IsGroup(row)) return;
    ApplyRow(*filter, row);
    // What the filter can show may have changed with any row, and the list's bar names it.
    UpdateNote(filter);
    m_document.FiltersEdited();
}

void CFilterView::ApplyRow(CFilter& filter, QTreeWidgetItem* row) {
    const QString caption = CPropertyGrid::Caption(row);
    // The filter's own two rows are matched by caption before any group is looked up, since every
    // other caption belongs to a descriptor group.
    if (caption == kFilterName) {
        RenameFilter(filter, row);
        return;
    }
    if (caption == kFirstOccurrence) {
        // List value 1 is "True" and 0 is "False", as ShowFilter sets them up.
        filter.SetDisplayOnlyFirstOccurrence(CPropertyGrid::ListValue(row) != 0);
        return;
    }
    CFilterDescriptor* descriptor = DescriptorOfGroup(filter, row);
    if (!descriptor) return;
    if (caption == kDescriptorName)
        RenameDescriptor(filter, *descriptor, row);
    else if (caption == kFilteringType)
        descriptor->SetType(CPropertyGrid::ListValue(row));
    else
        OnDescriptorRowChanged(*descriptor, row);
}

void CFilterView::RenameFilter(CFilter& filter, QTreeWidgetItem* row) {
    const QString text = CPropertyGrid::Text(row);
    const std::string name = text.toStdString();
    // An unchanged name returns before the duplicate check, which would otherwise find this very
    // filter.
    if (name == filter.GetName()) return;
    if (m_document.FindFilter(name) >= 0) {
        m_prompt.Show(PROMPT_WARNING, AlreadyExists(text).toStdString());
        // A duplicate name is refused, and the row shows the old name again.
        m_pGrid->SetText(row, QString::fromStdString(filter.GetName()));
        return;
    }
    filter.SetName(name);
    // The renamed filter is the combo's current entry, since the grid shows only the selected
    // filter; the title of the filter's group is updated as well.
    m_pList->setItemText(m_pList->currentIndex(), text);
    m_pGrid->SetGroup(CPropertyGrid::GroupOf(row), text, text);
}

void CFilterView::RenameDescriptor(CFilter& filter, CFilterDescriptor& descriptor, QTreeWidgetItem* row) {
    const QString text = CPropertyGrid::Text(row);
    const std::string name = text.toStdString();
    // Confirming the unchanged name is no conflict with itself.
    if (name == descriptor.GetName()) return;
    if (filter.FindDescriptor(name) >= 0) {
        m_prompt.Show(PROMPT_WARNING, AlreadyExists(text).toStdString());
        m_pGrid->SetText(row, QString::fromStdString(descriptor.GetName()));
        return;
    }
    descriptor.SetName(name);
    m_pGrid->SetGroup(CPropertyGrid::GroupOf(row), text, DescriptorDescription(text));
}

void CFilterView::AddTextRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                             const CTextCriterion& criterion) {
    m_pGrid->AddTextRow(group, caption, description, QString::fromStdString(criterion.csText));
}

void CFilterView::ApplyTextRow(CTextCriterion& criterion, QTreeWidgetItem* row) {
    const std::string text = CPropertyGrid::Text(row).toStdString();
    // Empty text or the ignored marker puts the marker back in the row, and criterion.Set reports
    // whether anything changed.
    ShowsIgnored(text, row);
    MarkModifiedIf(criterion.Set(text));
}

void CFilterView::ApplyTextEdit(QTreeWidgetItem* row, const std::function<void(const std::string&)>& set) {
    // Empty or ignored text is passed to set as an empty string.
    const std::string text = CPropertyGrid::Text(row).toStdString();
    set(ShowsIgnored(text, row) ? std::string() : text);
    MarkModifiedIf(true);
}

void CFilterView::ApplyNumericEdit(QTreeWidgetItem* row, std::string before,
                                   const std::function<bool(const std::string&)>& set) {
    const std::string text = CPropertyGrid::Text(row).toStdString();
    // For example, with before "10" and the user typing "abc", set rejects the text, a warning
    // shows, the row reads "10" again and set("10") restores it. If before was the ignored marker,
    // set gets an empty string instead.
    if (ShowsIgnored(text, row)) {
        set(std::string());
    } else if (!set(text)) {
        m_prompt.Show(PROMPT_WARNING, "Invalid numeric value");
        m_pGrid->SetText(row, QString::fromStdString(before));
        set(before == QV_ITEM_IGNORED ? std::string() : before);
    }
    MarkModifiedIf(true);
}

void CFilterView::ApplyListEdit(QTreeWidgetItem* row, const std::function<void(std::int32_t)>& set) {
    set(CPropertyGrid::ListValue(row));
    MarkModifiedIf(true);
}

void CFilterView::AddIgnorableListRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                                      std::vector<CPropertyGrid::ListEntry> entries, std::int32_t selected) {
    // The ignored entry goes first with value -1, so a selected value of -1 shows the criterion as
    // ignored.
    entries.insert(entries.begin(), {QString::fromUtf8(QV_ITEM_IGNORED), -1});
    m_pGrid->AddListRow(group, caption, description, entries, selected);
}

void CFilterView::MarkModifiedIf(bool changed) {
    // The criteria know no project; their edits are reported from here.
    if (!changed) return;
    if (IModifiable* sink = m_document.ModifiedSink()) sink->SetModifiedFlag(true);
}

// Returns true, after putting the marker into the row, when the text is empty or already the
// marker.
bool CFilterView::ShowsIgnored(const std::string& text, QTreeWidgetItem* row) {
    if (!text.empty() && text != QV_ITEM_IGNORED) return false;
    m_pGrid->SetText(row, QString::fromUtf8(QV_ITEM_IGNORED));
    return true;
}

CFilter* CFilterView::FilterOfEntry(int index) const {
    if (index < 0) return nullptr;
    // The entry's data is a raw filter pointer, used only while the document still lists that
    // filter, so a stale entry yields null. "No filter" carries no data and also yields null.
    auto* filter = static_cast<CFilter*>(m_pList->itemData(index).value<void*>());
    return DocumentIndexOf(filter) >= 0 ? filter : nullptr;
}

int CFilterView::DocumentIndexOf(const CFilter* filter) const {
    if (!filter) return -1;
    for (std::size_t i = 0; i < m_document.FilterCount(); ++i)
        if (m_document.GetFilter(i) == filter) return static_cast<int>(i);
    return -1;
}

CFilterDescriptor* CFilterView::DescriptorOfGroup(CFilter& filter, QTreeWidgetItem* item) const {
    QTreeWidgetItem* group = CPropertyGrid::GroupOf(item);
    if (!group) return nullptr;
    // Group 0 is the filter's own; the descriptors' groups follow in list order.
    const int index = m_pGrid->Tree()->indexOfTopLevelItem(group);
    // An item outside the tree gives -1 and the filter's own group gives 0, and neither maps to a
    // descriptor.
    if (index < 1) return nullptr;
    return filter.GetDescriptor(static_cast<std::size_t>(index - 1));
}

void CFilterView::ShowFilter(CFilter* filter) {
    m_pGrid->Clear();
    UpdateNote(filter);
    if (!filter) return;
    const QString name = QString::fromStdString(filter->GetName());
    // The filter's group is expanded from the start, while the descriptor groups added below start
    // collapsed.
    QTreeWidgetItem* group = m_pGrid->AddGroup(name, name, true);
    m_pGrid->AddTextRow(group, kFilterName, "Name of the filter", name);
    m_pGrid->AddListRow(group, kFirstOccurrence, "Display only first occurrence", {{"False", 0}, {"True", 1}},
                        filter->DisplayOnlyFirstOccurrence() ? 1 : 0);
    for (std::size_t i = 0; i < filter->DescriptorCount(); ++i) AddDescriptorGroup(*filter->GetDescriptor(i), false);
}

void CFilterView::AddDescriptorGroup(CFilterDescriptor& descriptor, bool expanded) {
    const QString name = QString::fromStdString(descriptor.GetName());
    QTreeWidgetItem* group = m_pGrid->AddGroup(name, DescriptorDescription(name), expanded);
    m_pGrid->AddTextRow(group, kDescriptorName, "Name of the descriptor. Must be unique.", name);
    m_pGrid->AddListRow(group, kFilteringType,
                        "Type of the filter. You can exclude/include/disable the result of the descriptor filtering.",
                        {{"Disable descriptor", FILTER_DISABLED},
                         {"Include equivalence", FILTER_INCLUDE},
                         {"Exclude equivalence", FILTER_EXCLUDE}},
                        // Unknown types are skipped like disabled ones, and shown so.
                        descriptor.GetType() == FILTER_INCLUDE || descriptor.GetType() == FILTER_EXCLUDE
                            ? descriptor.GetType()
                            : FILTER_DISABLED);
    // The criterion rows come from the subclass and follow the name and type rows.
    AddDescriptorRows(descriptor, group);
}

void CFilterView::SelectEntry(int index) {
    // A programmatic selection must not reach OnListSelected, which would change the current
    // filter.
    const QSignalBlocker blocker(m_pList);
    m_pList->setCurrentIndex(index);
}

void CFilterView::AddEntry(CFilter& filter) {
    const QSignalBlocker blocker(m_pList);
    // The entry stores the filter's address, which FilterOfEntry reads back.
    m_pList->addItem(QString::fromStdString(filter.GetName()), QVariant::fromValue(static_cast<void*>(&filter)));
}
