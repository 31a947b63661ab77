#pragma once
// The "Cueforge Resources" pane: the editor project's groups and their resources
// as a tree (groups and resources by name, ignoring case; several items can be
// selected), from which the selection goes to a mixer line or presets are made
// automatically, one per group. The tree is a model over the project's group tree
// and is filled again only when that tree changed.

#include <QAbstractItemModel>
#include <QIcon>
#include <QMenu>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "mixer/EditorResources.h"
#include "viewers/SubjectChoice.h"

class CEditorTreeModel final : public QAbstractItemModel {
public:
    explicit CEditorTreeModel(QObject* parent = nullptr);
    // The tree shown again from these groups.
    void Fill(const EditorGroupTree& groups);
    const EditorGroupTree& Groups() const { return m_groups; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;

    // What an item stands for: a group (resource null) or one of its resources.
    STreeSelection ItemOf(const QModelIndex& index) const;

private:
    EditorGroupTree m_groups;  // kept: the records the items point to stay alive
    std::vector<STreeGroup> m_tree;
    QIcon m_group;
    QIcon m_groupOpen;
    std::vector<QIcon> m_types;
};

class CCueforgeResourceView final : public QTreeView, public ISubjectSource {
    Q_OBJECT
public:
    struct SHooks {
        std::function<const EditorGroupTree&()> groups;  // the project's group tree
        std::function<CResourceMixerViewerDoc*()> mixer;  // none: no menu
        std::function<SEditorSource()> editor;            // where a resource's details come from
    };
    CCueforgeResourceView(SHooks hooks, QWidget* parent = nullptr);

    // Filled again when the project's group tree is another than the one shown.
    void Refresh();
    std::unique_ptr<QMenu> BuildMenu();
    // The selected items in selection order.
    std::vector<STreeSelection> Selection() const;
    // 9950, 9951, 9952: a preset per group; the preset pane hears of each.
    void CreateMixers(EAutoMixers how);
    CEditorTreeModel* Model() const { return m_model; }
    // A resource item chosen is that resource; a group names no sound.
    CSubjectChoice& SubjectChoice() override { return m_subjectChoice; }

private:
    std::optional<SChosenSubject> SubjectAt(const QModelIndex& index) const;

    SHooks m_hooks;
    CEditorTreeModel* m_model;
    CSubjectChoice m_subjectChoice;
};
