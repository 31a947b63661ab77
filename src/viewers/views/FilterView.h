#pragma once
// The filter pane beside a logger's list: picks the document's current filter,
// creates and removes filters and descriptors, and edits them in a property grid.
// Each logger's pane adds the criterion rows of its own descriptor class.

#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Prompt.h"
#include "viewers/Filter.h"
#include "viewers/FilteredViewerDoc.h"
#include "viewers/views/PropertyGrid.h"

class CFilterView : public QWidget, private IFilterWatch {
    Q_OBJECT
public:
    CFilterView(CFilteredViewerDoc& document, IPrompt& prompt, QWidget* parent = nullptr);
    ~CFilterView() override;

    // Shows the document's filters again and selects its current filter.
    void Refresh();

    QComboBox* FilterList() const { return m_pList; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    CPropertyGrid* Grid() const { return m_pGrid; }
    // What the pane says of the shown filter's descriptors that can match nothing;
    // empty (and hidden) when there is nothing to say.
    QString Note() const { return m_pNote->text(); }

    // Row helpers shared by the loggers' panes.
    void AddTextRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                    const CTextCriterion& criterion);
    template <class T>
    void AddNumericRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                       const TNumericCriterion<T>& criterion) {
        m_pGrid->AddTextRow(group, caption, description, QString::fromStdString(criterion.csText));
    }
    // The entries follow "ITEM IGNORED" (-1), which is shown while the criterion is unused.
    template <class T>
    void AddListRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                    std::vector<CPropertyGrid::ListEntry> entries, const TListCriterion<T>& criterion) {
        AddIgnorableListRow(group, caption, description, std::move(entries),
                            criterion.bUsed ? static_cast<std::int32_t>(criterion.value) : -1);
    }

    // Each applies the row the user edited to its criterion, and marks the project
    // modified when the criterion ends up different.
    void ApplyTextRow(CTextCriterion& criterion, QTreeWidgetItem* row);
    template <class T>
    void ApplyNumericRow(TNumericCriterion<T>& criterion, QTreeWidgetItem* row) {
        const auto before = State(criterion);
        const std::string text = CPropertyGrid::Text(row).toStdString();
        if (ShowsIgnored(text, row)) {
            criterion.Set(text);
        } else if (!criterion.Set(text)) {
            m_prompt.Show(PROMPT_WARNING, "Invalid numeric value");
            m_pGrid->SetText(row, QString::fromStdString(before.csText));
            criterion.Set(before.csText);
        }
        MarkModifiedIf(State(criterion) != before);
    }
    template <class T>
    void ApplyListRow(TListCriterion<T>& criterion, QTreeWidgetItem* row) {
        const auto before = State(criterion);
        const std::int32_t code = CPropertyGrid::ListValue(row);
        if (code == -1)
            criterion.Ignore();
        else
            criterion.Choose(static_cast<T>(code));
        MarkModifiedIf(State(criterion) != before);
    }
    // The same rules for criteria kept otherwise, through their setters: a text
    // (empty when ignored), a number typed as text (set answers false when it is
    // not one, and the text before, a copy, comes back), a list code (-1 when ignored). The
    // project becomes modified.
    void ApplyTextEdit(QTreeWidgetItem* row, const std::function<void(const std::string&)>& set);
    void ApplyNumericEdit(QTreeWidgetItem* row, std::string before,
                          const std::function<bool(const std::string&)>& set);
    void ApplyListEdit(QTreeWidgetItem* row, const std::function<void(std::int32_t)>& set);
    // A list row whose entries follow "ITEM IGNORED" (-1).
    void AddIgnorableListRow(QTreeWidgetItem* group, const QString& caption, const QString& description,
                             std::vector<CPropertyGrid::ListEntry> entries, std::int32_t selected);

protected:
    // Adds the logger's criterion rows under a descriptor's group.
    virtual void AddDescriptorRows(CFilterDescriptor& descriptor, QTreeWidgetItem* group) = 0;
    // The user changed one of those rows.
    virtual void OnDescriptorRowChanged(CFilterDescriptor& descriptor, QTreeWidgetItem* row) = 0;

private:
    // What a criterion holds, to tell whether an edit changed it.
    template <class C>
    struct TState {
        std::int32_t bUsed;
        std::string csText;
        decltype(C::value) value;
        bool operator==(const TState&) const = default;
    };
    template <class C>
    static TState<C> State(const C& c) {
        return {c.bUsed, c.csText, c.value};
    }
    void MarkModifiedIf(bool changed);
    // Empty or "ITEM IGNORED": the row shows "ITEM IGNORED" and true is returned.
    bool ShowsIgnored(const std::string& text, QTreeWidgetItem* row);

    // The current filter was changed elsewhere (the list's bar, its row menu, a
    // load): the pane shows it once the change is over.
    void FiltersChanged() override;
    void FollowDocument();
    void UpdateNote(CFilter* filter);

    void CreateToolBar();
    void OnListSelected(int index);
    void OnNewFilter();
    void OnRemoveFilter();
    void OnNewDescriptor();
    void OnRemoveDescriptor();
    void OnRefreshFromHistory();
    void OnRowChanged(QTreeWidgetItem* row);
    void ApplyRow(CFilter& filter, QTreeWidgetItem* row);
    void RenameFilter(CFilter& filter, QTreeWidgetItem* row);
    void RenameDescriptor(CFilter& filter, CFilterDescriptor& descriptor, QTreeWidgetItem* row);

    // The filter an entry of the list box stands for, if it is still the document's.
    CFilter* FilterOfEntry(int index) const;
    CFilter* SelectedFilter() const { return FilterOfEntry(m_pList->currentIndex()); }
    int DocumentIndexOf(const CFilter* filter) const;
    // The descriptor whose group holds the item; none for the filter's own group.
    CFilterDescriptor* DescriptorOfGroup(CFilter& filter, QTreeWidgetItem* item) const;

    void ShowFilter(CFilter* filter);
    void AddDescriptorGroup(CFilterDescriptor& descriptor, bool expanded);
    void SelectEntry(int index);
    void AddEntry(CFilter& filter);

    CFilteredViewerDoc& m_document;
    IPrompt& m_prompt;
    QComboBox* m_pList;
    QToolBar* m_pToolBar;
    QLabel* m_pNote;
    CPropertyGrid* m_pGrid;
    bool m_bFollowPending = false;
};
