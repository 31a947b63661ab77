/*
 * A toolbar over a property grid that edits the document's list of connection records. Each record
 * is shown as a group whose four child rows follow ERecordRow. A group's place among the top-level
 * items is always its record's index in CConnectionViewDoc, and that holds because every add,
 * removal and rebuild changes both sides in the same order. Edits to rows come back through
 * OnRowChanged and are written to the record list. Connect runs the modal CConnectionInfoDlg and
 * then CompleteConnection. UpdateButtons derives each action's state from the focused row and the
 * document's connection state.
 */
#include "connection/views/ConnectionView.h"

#include <QAction>
#include <QFont>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/StringTable.h"
#include "connection/ConnectProcedure.h"
#include "connection/ConnectionViewDoc.h"
#include "connection/views/ConnectionInfoDlg.h"
#include "viewers/views/Icons.h"
#include "viewers/views/PropertyGrid.h"

namespace {

// The rows under each record, in this order.
enum ERecordRow : int { ROW_NAME, ROW_ADDRESS, ROW_PORT, ROW_COMMENTS };

// A command of 0 stands for a separator.
const struct {
    int command;
    int tooltip;
    EIcon icon;
} kToolbar[] = {
    {0, 0, {}},
    {CMD_CONNECTION_NEW, IDS_TIP_NEW_RECORD, EIcon::Add},
    {CMD_CONNECTION_REMOVE, IDS_TIP_REMOVE_RECORD, EIcon::Remove},
    {CMD_CONNECTION_IMPORT, IDS_TIP_IMPORT, EIcon::Import},
    {CMD_CONNECTION_EXPORT, IDS_TIP_EXPORT, EIcon::Export},
    {0, 0, {}},
    {CMD_CONNECTION_EXPAND_ALL, IDS_TIP_EXPAND_ALL, EIcon::ExpandAll},
    {CMD_CONNECTION_COLLAPSE_ALL, IDS_TIP_COLLAPSE_ALL, EIcon::CollapseAll},
    {0, 0, {}},
    {CMD_CONNECTION_CONNECT, IDS_TIP_CONNECT, EIcon::Connect},
    {CMD_CONNECTION_DISCONNECT, IDS_TIP_DISCONNECT, EIcon::Disconnect},
    {CMD_CONNECTION_WAIT, IDS_TIP_WAIT, EIcon::Wait},
};

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The path is converted to the local 8-bit file-system encoding (QFile::encodeName), which is the
// form ImportFile and ExportFile are given.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The string table's file filter is written as "text|pattern|text|pattern||"; the
// texts already carry their patterns the way the file dialog reads them.
QStringList NameFilters() {
    // Worked example: "A|a|B|b||" splits, with the empty parts skipped, into [A, a, B, b]. The
    // even indices then give [A, B].
    const QStringList parts = QString(QvString(IDS_RECORD_LIST_FILTER)).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i < parts.size(); i += 2) filters.push_back(parts[i]);
    return filters;
}

}  // namespace

CConnectionView::CConnectionView(IConnectionDocument& document, IPrompt& prompt, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_prompt(prompt),
      m_pToolBar(new QToolBar(this)),
      m_pGrid(new CPropertyGrid(this)) {
    m_pToolBar->setObjectName("25123");
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setFixedHeight(24);
    m_pGrid->setObjectName("1010");
    // Each button that is not a separator gets an action named by its command number, and Action()
    // later finds that action in m_actions by its command.
    for (const auto& button : kToolbar) {
        if (button.command == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* action = m_pToolBar->addAction(QvIcon(button.icon), QvString(button.tooltip));
        action->setObjectName(QString::number(button.command));
        action->setToolTip(QvString(button.tooltip));
        m_actions[button.command] = action;
    }
    connect(Action(CMD_CONNECTION_NEW), &QAction::triggered, this, &CConnectionView::OnNew);
    connect(Action(CMD_CONNECTION_REMOVE), &QAction::triggered, this, &CConnectionView::OnRemove);
    connect(Action(CMD_CONNECTION_EXPAND_ALL), &QAction::triggered, this, [this] { OnExpandAll(true); });
    connect(Action(CMD_CONNECTION_COLLAPSE_ALL), &QAction::triggered, this, [this] { OnExpandAll(false); });
    connect(Action(CMD_CONNECTION_IMPORT), &QAction::triggered, this, &CConnectionView::OnImport);
    connect(Action(CMD_CONNECTION_EXPORT), &QAction::triggered, this, &CConnectionView::OnExport);
    connect(Action(CMD_CONNECTION_CONNECT), &QAction::triggered, this, &CConnectionView::OnConnect);
    connect(Action(CMD_CONNECTION_DISCONNECT), &QAction::triggered, this, &CConnectionView::OnDisconnect);
    // The wait button has nothing behind it: the program listens for the engine only
    // while it connects or is connected, so there is no request to wait for. It keeps
    // its place and its rule (enabled while no connection is held or being made).

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pToolBar);
    layout->addWidget(m_pGrid, 1);

    connect(m_pGrid, &CPropertyGrid::RowChanged, this, &CConnectionView::OnRowChanged);
    // Remove and Connect depend on which row has the focus, so every change of the current item
    // updates the buttons.
    connect(m_pGrid->Tree(), &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    Refresh();
}

QAction* CConnectionView::Action(int command) const {
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

CConnectionViewDoc* CConnectionView::Records() const { return m_document.Connections(); }

void CConnectionView::Refresh() {
    // The list is rebuilt, all collapsed, on every update (a connect, a lost link):
    // the row the user chose stays chosen.
    int focusedGroup = -1, focusedRow = -1;
    // Clear destroys the items, so the focus is saved as a position (group index, then child
    // index, or -1 for the group itself). For example, the address row of the third record is
    // saved as (2, 1).
    if (QTreeWidgetItem* row = m_pGrid->FocusedRow()) {
        QTreeWidgetItem* group = CPropertyGrid::GroupOf(row);
        focusedGroup = m_pGrid->Tree()->indexOfTopLevelItem(group);
        focusedRow = group == row ? -1 : group->indexOfChild(row);
    }
    m_pGrid->Clear();
    // A record is shown as connected only while the document is in CONNECTION_ESTABLISHED. It is
    // matched by name, so only a record whose name equals the document's connection name is
    // marked.
    const bool connected = m_document.ConnectionState() == CONNECTION_ESTABLISHED;
    const std::string connectedName = connected ? m_document.ConnectionName() : std::string();
    if (const CConnectionViewDoc* records = Records())
        for (std::size_t i = 0; i < records->Count(); ++i) {
            const CConnectionRecord& record = *records->GetRecord(i);
            QTreeWidgetItem* group = AddRecordItem(record, false);
            MarkConnected(group, connected && record.csName == connectedName);
        }
    // When the saved group still exists, the same child gets the focus, or the group itself if
    // that child index is out of range. Otherwise the first group gets the focus, but only while
    // the view is visible. For example, if focus was at (2, 1) and only two groups remain, the
    // focus goes to group 0.
    if (focusedGroup >= 0 && focusedGroup < m_pGrid->GroupCount()) {
        QTreeWidgetItem* group = m_pGrid->Group(focusedGroup);
        QTreeWidgetItem* row = focusedRow >= 0 && focusedRow < group->childCount() ? group->child(focusedRow) : group;
        m_pGrid->SetFocusedRow(row);
    } else if (m_pGrid->GroupCount() > 0 && isVisible()) {
        m_pGrid->SetFocusedRow(m_pGrid->Group(0));
    }
    UpdateButtons();
}

// The kFreeRole flag set here is what ConnectedGroup reads back. The tooltip suffix is appended to
// the caption's tooltip, which SetGroupCaption has just set during the rebuild.
void CConnectionView::MarkConnected(QTreeWidgetItem* group, bool connected) {
    QFont font = group->font(0);
    font.setBold(connected);
    group->setFont(0, font);
    group->setData(0, CPropertyGrid::kFreeRole, connected);
    if (connected) group->setToolTip(0, group->toolTip(0) + " (connected)");
}

// Returns the index of the first group that MarkConnected flagged, or -1 when there is none.
int CConnectionView::ConnectedGroup() const {
    for (int i = 0; i < m_pGrid->GroupCount(); ++i)
        if (m_pGrid->Group(i)->data(0, CPropertyGrid::kFreeRole).toBool()) return i;
    return -1;
}

QTreeWidgetItem* CConnectionView::AddRecordItem(const CConnectionRecord& record, bool expanded) {
    // The rows must be added in ERecordRow order, because OnRowChanged takes a row's child index
    // as its field.
    QTreeWidgetItem* group = m_pGrid->AddGroup(QString(), QString(), false);
    SetGroupCaption(group, record.csName);
    m_pGrid->AddTextRow(group, QvString(IDS_FIELD_NAME), QvString(IDS_HELP_NAME), Utf8(record.csName));
    m_pGrid->AddTextRow(group, QvString(IDS_FIELD_ADDRESS), QvString(IDS_HELP_ADDRESS), Utf8(record.csAddress));
    m_pGrid->AddTextRow(group, QvString(IDS_FIELD_PORT), QvString(IDS_HELP_PORT), Utf8(record.csPort));
    m_pGrid->AddTextRow(group, QvString(IDS_FIELD_COMMENTS), QvString(IDS_HELP_COMMENTS), Utf8(record.csComment));
    group->setExpanded(expanded);
    return group;
}

void CConnectionView::SetGroupCaption(QTreeWidgetItem* group, const std::string& name) {
    // The help text is a format string that is given the record's name as its only argument.
    m_pGrid->SetGroup(group, Utf8(name), QString::asprintf(QvString(IDS_HELP_RECORD), name.c_str()));
}

// Remove needs a focused row. Connect needs a focused row and the state CONNECTION_NONE.
// Disconnect is enabled in every other state, including while a connection is being made. Wait is
// enabled only in CONNECTION_NONE.
void CConnectionView::UpdateButtons() {
    const bool focused = m_pGrid->FocusedRow() != nullptr;
    const bool any = m_pGrid->GroupCount() > 0;
    const bool idle = m_document.ConnectionState() == CONNECTION_NONE;
    Action(CMD_CONNECTION_REMOVE)->setEnabled(focused);
    Action(CMD_CONNECTION_EXPAND_ALL)->setEnabled(any);
    Action(CMD_CONNECTION_COLLAPSE_ALL)->setEnabled(any);
    Action(CMD_CONNECTION_CONNECT)->setEnabled(focused && idle);
    Action(CMD_CONNECTION_DISCONNECT)->setEnabled(!idle);
    Action(CMD_CONNECTION_WAIT)->setEnabled(idle);
}

void CConnectionView::OnNew() {
    CConnectionViewDoc* records = Records();
    if (!records) return;
    records->AddUnique(CConnectionRecord::New());
    // An expanded group is added for the record that is now last in the list, without a full
    // Refresh, so the other groups keep their expanded state.
    AddRecordItem(*records->GetRecord(records->Count() - 1), true);
    UpdateButtons();
}

void CConnectionView::OnRemove() {
    CConnectionViewDoc* records = Records();
    QTreeWidgetItem* group = CPropertyGrid::GroupOf(m_pGrid->FocusedRow());
    if (!records || !group) return;
    // The group's top-level index is the record's index.
    const CConnectionRecord* record = records->GetRecord(static_cast<std::size_t>(m_pGrid->Tree()->indexOfTopLevelItem(group)));
    if (!record) return;
    // A removed record is gone from the user's list for good: asked first.
    const std::string name = record->csName;
    if (!m_prompt.AskYesNo("Remove the connection record \"" + name + "\"?")) return;
    // The question's event loop may have rebuilt the list: the record is found again.
    records = Records();
    const int index = records ? records->FindByName(name) : -1;
    if (index < 0) return;
    records->RemoveRecord(static_cast<std::size_t>(index));
    // The group at the same index is deleted directly instead of rebuilding the grid, so the other
    // groups keep their state and the grid stays in step with the list.
    delete m_pGrid->Tree()->topLevelItem(index);
    // The record that followed takes the focus, or the one before the last.
    const int count = m_pGrid->GroupCount();
    // Worked example: with three groups, removing index 2 leaves a count of 2, and since 2 is not
    // below 2 the focus goes to group 1. Removing index 0 focuses the new group 0.
    if (count > 0) m_pGrid->SetFocusedRow(m_pGrid->Group(index < count ? index : count - 1));
    UpdateButtons();
}

void CConnectionView::OnExpandAll(bool expand) {
    for (int i = 0; i < m_pGrid->GroupCount(); ++i) m_pGrid->Group(i)->setExpanded(expand);
}

void CConnectionView::OnImport() {
    // The filters are joined with ";;", which is the form of a Qt filter string. A cancelled
    // dialog returns an empty list, and then nothing is imported.
    const QStringList paths = QFileDialog::getOpenFileNames(this, QString(), QString(), NameFilters().join(";;"));
    ImportFiles(paths);
}

void CConnectionView::OnExport() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters());
    dialog.setDefaultSuffix(QvString(IDS_RECORD_LIST_EXTENSION));
    // If the dialog is cancelled or no file is chosen, nothing is written. The default suffix is
    // added when the typed name has no extension.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ExportFile(dialog.selectedFiles().constFirst());
}

void CConnectionView::ImportFiles(const QStringList& paths) {
    CConnectionViewDoc* records = Records();
    if (!records) return;
    const std::size_t before = records->Count();
    // A file that fails is reported and the others are still read.
    for (const QString& path : paths)
        if (!records->ImportFile(LocalPath(path)))
            m_prompt.Show(PROMPT_WARNING,
                          QString::asprintf(QvString(IDS_CANNOT_IMPORT_RECORDS), path.toUtf8().constData()).toStdString());
    // The grid is rebuilt only when the record count changed, so imports that add nothing leave
    // the grid as it was.
    if (records->Count() != before) Refresh();
}

void CConnectionView::ExportFile(const QString& path) {
    CConnectionViewDoc* records = Records();
    if (!records) return;
    if (!records->ExportFile(LocalPath(path)))
        m_prompt.Show(PROMPT_WARNING,
                      QString::asprintf(QvString(IDS_CANNOT_EXPORT_RECORDS), path.toUtf8().constData()).toStdString());
}

// Runs the dialog modally. exec returns once the dialog calls done, whether after success, a
// failure closed with OK, or a cancel.
void CConnectionView::RunStatusDialog(CConnectionInfoDlg& dialog) { dialog.exec(); }

void CConnectionView::OnConnect() {
    const CConnectionViewDoc* records = Records();
    QTreeWidgetItem* group = CPropertyGrid::GroupOf(m_pGrid->FocusedRow());
    if (!records) return;
    // With nothing focused the built-in default record is used.
    const std::size_t index =
        group ? static_cast<std::size_t>(m_pGrid->Tree()->indexOfTopLevelItem(group)) : records->Count();
    Connect(records->GetRecordOrDefault(index));
}

void CConnectionView::Connect(const CConnectionRecord& record) {
    // A failed attempt stops the link, which would end a connection already held.
    if (m_document.ConnectionState() != CONNECTION_NONE) return;
    // The view may go while the dialog's loop runs (the application closing); the
    // dialog then goes with it.
    QPointer<CConnectionView> alive(this);
    // The dialog is a child of this view. If the view is destroyed while exec runs, the dialog
    // goes with it, and alive then turns null so no member is touched afterwards.
    QPointer<CConnectionInfoDlg> dialog = new CConnectionInfoDlg(m_document, record, this);
    RunStatusDialog(*dialog);
    if (!alive) return;
    // By this point the dialog's done has already ended its procedure thread, so deleting it here
    // does not wait again.
    delete dialog;

    UpdateButtons();
    // CompleteConnection runs only on an established connection. The list is rebuilt only when
    // CompleteConnection returns false, and the buttons are updated both before and after it.
    if (m_document.ConnectionState() == CONNECTION_ESTABLISHED && !CompleteConnection(m_document, m_prompt))
        Refresh();
    UpdateButtons();
    emit ConnectionChanged();
}

void CConnectionView::OnDisconnect() {
    // Disconnect releases the engine connection before StopLink ends the link, in that order.
    m_document.Disconnect();
    m_document.StopLink();
    UpdateButtons();
    emit ConnectionChanged();
}

void CConnectionView::OnRowChanged(QTreeWidgetItem* row) {
    CConnectionViewDoc* records = Records();
    QTreeWidgetItem* group = CPropertyGrid::GroupOf(row);
    // Only a row under a group is a field. The group's own row, or no row at all, is ignored.
    if (!records || !group || group == row) return;
    // The record is the one at the root's position.
    const std::size_t index = static_cast<std::size_t>(m_pGrid->Tree()->indexOfTopLevelItem(group));
    const CConnectionRecord* stored = records->GetRecord(index);
    if (!stored) return;
    const CConnectionRecord before = *stored;  // the prompt below may run an event loop
    CConnectionRecord record = before;
    const QString text = CPropertyGrid::Text(row);
    // The child index selects the field according to ERecordRow.
    const int field = group->indexOfChild(row);
    // A refused value shows a message box, whose event loop may rebuild the list (a
    // lost connection does): the row is then found again by its place.
    const auto restore = [&](const std::string& value) {
        // The group and row are looked up again by index and field, because a rebuild during the
        // prompt would have deleted the old items.
        QTreeWidgetItem* shownGroup = m_pGrid->Tree()->topLevelItem(static_cast<int>(index));
        if (QTreeWidgetItem* shownRow = shownGroup ? shownGroup->child(field) : nullptr)
            m_pGrid->SetText(shownRow, Utf8(value));
    };
    switch (field) {
        case ROW_NAME:
            if (!AcceptName(record, text)) {
                restore(before.csName);
                return;
            }
            // The caption is redrawn only when the name really changed.
            if (record.csName != before.csName) SetGroupCaption(group, record.csName);
            break;
        case ROW_ADDRESS:
            // Address text is taken as typed, with no check.
            record.csAddress = text.toStdString();
            break;
        case ROW_PORT:
            if (!AcceptPort(record, text)) {
                restore(before.csPort);
                return;
            }
            break;
        case ROW_COMMENTS:
            record.csComment = text.toStdString();
            break;
        default:
            return;
    }
    // The list is written only when a field differs. For example, typing the same address again
    // changes nothing.
    if (record != before) records->ReplaceRecord(index, record);
}

bool CConnectionView::AcceptName(CConnectionRecord& record, const QString& text) {
    const std::string name = text.toStdString();
    // An unchanged name is accepted before the lookup, since otherwise FindByName would find the
    // record itself and refuse it.
    if (name == record.csName) return true;
    if (Records()->FindByName(name) >= 0) {
        m_prompt.Show(PROMPT_WARNING, QString::asprintf(QvString(IDS_NAME_ALREADY_EXISTS), name.c_str()).toStdString());
        return false;
    }
    record.csName = name;
    return true;
}

bool CConnectionView::AcceptPort(CConnectionRecord& record, const QString& text) {
    // An unchanged port text is accepted without parsing. A new text is stored exactly as typed,
    // not as the parsed value, and a refused text shows the allowed range QV_MIN_PORT to
    // QV_MAX_PORT.
    if (text == Utf8(record.csPort)) return true;
    int value = 0;
    if (!ParsePortText(text.toStdString(), &value)) {
        m_prompt.Show(PROMPT_WARNING,
                      QString::asprintf(QvString(IDS_INVALID_PORT), QV_MIN_PORT, QV_MAX_PORT).toStdString());
        return false;
    }
    record.csPort = text.toStdString();
    return true;
}
