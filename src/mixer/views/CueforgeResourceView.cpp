/*
 * Shows the editor's resource groups as a two-level Qt tree, with a context menu that sends the
 * selected resources to a mixer line or creates presets from the groups. CEditorTreeModel copies
 * the groups, keeps an ordering of them in m_tree, and encodes each index's level in its internal
 * id; ItemOf maps an index back to its group and resource. CCueforgeResourceView reads the groups,
 * the mixer and the editor through its hooks and rebuilds the model only when the groups differ.
 * After creating presets it makes the first one current and tells the preset pane and the desk.
 */
#include "mixer/views/CueforgeResourceView.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include "loggers/ResourceLogger.h"
#include "mixer/MixerMessages.h"
#include "mixer/views/SendToMixerMenuView.h"
#include "viewers/views/Icons.h"
#include "viewers/views/InspectAction.h"

namespace {

// A resource's picture: a small square in its type's colour.
QIcon TypeIcon(int type) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // The hue steps by 37 degrees per type and wraps at 360: type 3 gives 111, type 10 gives 10.
    painter.setBrush(QColor::fromHsv((type * 37) % 360, 140, 220));
    painter.drawRect(3, 3, 10, 10);
    return QIcon(pixmap);
}

constexpr std::uintptr_t kNoGroup = 0;  // an index's internal id: 0 for a group, its group's row + 1 for a resource

}  // namespace

CEditorTreeModel::CEditorTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_group(QvIcon(EIcon::Folder)), m_groupOpen(QvIcon(EIcon::FolderOpen)) {
    // Icons for types 0 to 9; data clamps any other type to the first or the last of them.
    for (int type = 0; type < 10; ++type) m_types.push_back(TypeIcon(type));
}

void CEditorTreeModel::Fill(const EditorGroupTree& groups) {
    beginResetModel();
    // The order is built from the model's own copy inside the reset, so views never see m_tree and
    // m_groups out of step.
    m_groups = groups;
    m_tree = EditorTreeOrder(m_groups);
    endResetModel();
}

QModelIndex CEditorTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // Top level: row r is group r, with internal id 0.
    if (!parent.isValid())
        return row < static_cast<int>(m_tree.size()) ? createIndex(row, 0, kNoGroup) : QModelIndex();
    // Resources have no children.
    if (parent.internalId() != kNoGroup) return {};
    const STreeGroup& group = m_tree[static_cast<std::size_t>(parent.row())];
    if (row >= static_cast<int>(group.resources.size())) return {};
    // A resource under group row r gets id r + 1, so row 0's resources do not collide with
    // kNoGroup: the resources of group 2 carry 3.
    return createIndex(row, 0, static_cast<std::uintptr_t>(parent.row()) + 1);
}

QModelIndex CEditorTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kNoGroup) return {};
    // Undoes the encoding: id 3 gives group row 2.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kNoGroup);
}

int CEditorTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(m_tree.size());
    if (parent.internalId() != kNoGroup) return 0;
    return static_cast<int>(m_tree[static_cast<std::size_t>(parent.row())].resources.size());
}

STreeSelection CEditorTreeModel::ItemOf(const QModelIndex& index) const {
    if (!index.isValid()) return {nullptr, nullptr};
    if (index.internalId() == kNoGroup) return {m_tree[static_cast<std::size_t>(index.row())].pGroup, nullptr};
    const STreeGroup& group = m_tree[index.internalId() - 1];
    // The index row picks an entry of the group's ordering, which gives the position in the
    // group's own resources.
    return {group.pGroup, &group.pGroup->resources[group.resources[static_cast<std::size_t>(index.row())]]};
}

QVariant CEditorTreeModel::data(const QModelIndex& index, int role) const {
    const STreeSelection item = ItemOf(index);
    if (!item.pGroup) return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(item.pResource ? item.pResource->csName : item.pGroup->csName);
    if (role != Qt::DecorationRole) return {};
    if (!item.pResource) return m_group;
    // Negative types become 0, and types past the list get the last icon.
    const std::size_t type = static_cast<std::size_t>(std::max(0, item.pResource->lType));
    return m_types[std::min(type, m_types.size() - 1)];
}

CCueforgeResourceView::CCueforgeResourceView(SHooks hooks, QWidget* parent)
    : QTreeView(parent), m_hooks(std::move(hooks)) {
    m_model = new CEditorTreeModel(this);
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu lives only for exec; no menu appears when BuildMenu returns null.
        if (std::unique_ptr<QMenu> menu = BuildMenu()) menu->exec(viewport()->mapToGlobal(at));
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // A group passes an empty subject.
        m_subjectChoice.Choose(SubjectAt(current), ESubjectIntent::Selected);
    });
    Refresh();
}

std::optional<SChosenSubject> CCueforgeResourceView::SubjectAt(const QModelIndex& index) const {
    const STreeSelection item = m_model->ItemOf(index);
    // Only resources are subjects; a group or an invalid index gives none.
    if (!item.pGroup || !item.pResource) return std::nullopt;
    return SChosenSubject{ESubjectKind::Resource, item.pGroup->ResourceId(*item.pResource), item.pResource->csName};
}

void CCueforgeResourceView::Refresh() {
    const EditorGroupTree& groups = m_hooks.groups();
    // Unchanged groups leave the tree as it is, expansions and selection included; new groups
    // reset the model and collapse every group.
    if (groups == m_model->Groups()) return;
    m_model->Fill(groups);
    collapseAll();
}

std::vector<STreeSelection> CCueforgeResourceView::Selection() const {
    std::vector<STreeSelection> items;
    // Selected groups appear too, as items with no resource.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) items.push_back(m_model->ItemOf(index));
    return items;
}

std::unique_ptr<QMenu> CCueforgeResourceView::BuildMenu() {
    CResourceMixerViewerDoc* mixer = m_hooks.mixer();
    // Without a mixer there is no menu at all.
    if (!mixer) return nullptr;
    auto menu = std::make_unique<QMenu>();
    // Sending needs both a selection and at least one preset; the create submenu is enabled only
    // when not sending.
    const bool sending = !selectionModel()->selectedIndexes().isEmpty() && mixer->PresetCount() > 0;
    AddSendToMixerMenu(*menu, mixer, sending, [this, mixer](CResourceMixerPreset& preset, CMixerLineDoc& line) {
        SendTreeSelection(*mixer, preset, line, Selection(), m_hooks.editor());
    });
    QMenu* create = menu->addMenu("Create Mixers Automatically");
    create->setObjectName("createMixers");
    create->setEnabled(!sending);
    for (auto [id, text] : {std::pair{AUTO_MIXERS_BY_NAME, "Alphabetically"}, std::pair{AUTO_MIXERS_BY_TYPE, "By Type"},
                            std::pair{AUTO_MIXERS_BY_TYPE_NO_SAMPLES, "By Type (No Samples)"}}) {
        QAction* action = create->addAction(text);
        action->setObjectName(QString::number(id));
        // Each action captures its own mode by value.
        connect(action, &QAction::triggered, this, [this, how = id] { CreateMixers(how); });
    }
    AddInspectAction(*menu, m_subjectChoice, SubjectAt(currentIndex()));
    return menu;
}

void CCueforgeResourceView::CreateMixers(EAutoMixers how) {
    CResourceMixerViewerDoc* mixer = m_hooks.mixer();
    if (!mixer) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Works from the model's copy of the groups, as of the last Refresh.
    const std::vector<CResourceMixerPreset*> presets = CreateMixersAutomatically(*mixer, m_model->Groups(), how, m_hooks.editor());
    // The first new preset is shown at once: a desk left on the old one gives no sign
    // that anything was made. The pane shows it when it hears of it.
    if (!presets.empty()) mixer->SetCurrentPreset(presets.front());
    // The pane gets one message per new preset, in creation order.
    if (IMessageTarget* pane = mixer->PresetWindow())
        for (CResourceMixerPreset* preset : presets) pane->PostMessage(WM_MIXER_PRESET_ADDED, preset->Id(), 0);
    if (IMessageTarget* desk = mixer->Window(); desk && !presets.empty())
        desk->PostMessage(WM_MIXER_PRESET_CHANGED, presets.front()->Id(), 0);
    // The cursor is restored before the status message and the output line, which go out only when
    // there is a host.
    QApplication::restoreOverrideCursor();
    if (IMixerHost* host = mixer->Host()) {
        const std::string told = CreatedPresetsText(presets.size());
        host->SetStatusMessage(told);
        host->AppendOutput(told + "\r\n", false);
    }
}
