/*
 * Builds filter panes for one descriptor type D from a table of criterion rows. Each TCriterionRow
 * pairs a caption and a description with two functions: add puts the row into the property grid,
 * and apply writes the edited row back into a criterion member of D. TCriteriaFilterView hooks
 * these into CFilterView. When a descriptor of type D gets its group, every row in the table adds
 * itself, and when a grid row changes, the table row with the same caption applies it.
 * TTableFilterView takes its table from a function. The CriterionRow helpers build rows for text,
 * numeric and list members through member pointers.
 */
#pragma once
// A filter pane whose criterion rows are a table: each row adds itself under a
// descriptor's group and applies the user's edit of it, found by its caption.

#include <QString>
#include <functional>
#include <vector>

#include "viewers/views/FilterView.h"

template <class D>
struct TCriterionRow {
    const char* pszCaption;
    const char* pszDescription;
    std::function<void(CFilterView& pane, QTreeWidgetItem* group, const TCriterionRow& row, D& descriptor)> add;
    std::function<void(CFilterView& pane, QTreeWidgetItem* row, D& descriptor)> apply;
};

template <class D>
class TCriteriaFilterView : public CFilterView {
public:
    TCriteriaFilterView(const std::vector<TCriterionRow<D>>& rows, CFilteredViewerDoc& document, IPrompt& prompt,
                        QWidget* parent)
        : CFilterView(document, prompt, parent), m_rows(rows) {}

protected:
    // A descriptor of any other type fails the dynamic_cast and gets no criterion rows.
    void AddDescriptorRows(CFilterDescriptor& descriptor, QTreeWidgetItem* group) override {
        if (auto* own = dynamic_cast<D*>(&descriptor))
            for (const TCriterionRow<D>& row : m_rows) row.add(*this, group, row, *own);
    }
    void OnDescriptorRowChanged(CFilterDescriptor& descriptor, QTreeWidgetItem* item) override {
        auto* own = dynamic_cast<D*>(&descriptor);
        if (!own) return;
        const QString caption = CPropertyGrid::Caption(item);
        // Only the first row with a matching caption applies, so a later row sharing that caption
        // is never reached. A caption that matches no row changes nothing.
        for (const TCriterionRow<D>& row : m_rows)
            if (caption == row.pszCaption) return row.apply(*this, item, *own);
    }

private:
    // The table is referenced, not copied, so it must outlive the pane.
    const std::vector<TCriterionRow<D>>& m_rows;
};

// A pane whose rows are the table Rows() gives.
template <class D, const std::vector<TCriterionRow<D>>& (*Rows)()>
class TTableFilterView final : public TCriteriaFilterView<D> {
public:
    TTableFilterView(CFilteredViewerDoc& document, IPrompt& prompt, QWidget* parent = nullptr)
        : TCriteriaFilterView<D>(Rows(), document, prompt, parent) {}
};

// Rows over a descriptor's criterion members (text, number, list).
template <class D>
TCriterionRow<D> CriterionRow(const char* caption, const char* description, CTextCriterion D::*member) {
    return {caption, description,
            [member](CFilterView& pane, QTreeWidgetItem* group, const TCriterionRow<D>& row, D& d) {
                pane.AddTextRow(group, row.pszCaption, row.pszDescription, d.*member);
            },
            [member](CFilterView& pane, QTreeWidgetItem* item, D& d) { pane.ApplyTextRow(d.*member, item); }};
}

template <class D, class T>
TCriterionRow<D> CriterionRow(const char* caption, const char* description, TNumericCriterion<T> D::*member) {
    return {caption, description,
            [member](CFilterView& pane, QTreeWidgetItem* group, const TCriterionRow<D>& row, D& d) {
                pane.AddNumericRow(group, row.pszCaption, row.pszDescription, d.*member);
            },
            [member](CFilterView& pane, QTreeWidgetItem* item, D& d) { pane.ApplyNumericRow(d.*member, item); }};
}

template <class D, class T>
TCriterionRow<D> CriterionRow(const char* caption, const char* description, TListCriterion<T> D::*member,
                              std::vector<CPropertyGrid::ListEntry> (*entries)()) {
    return {caption, description,
            [member, entries](CFilterView& pane, QTreeWidgetItem* group, const TCriterionRow<D>& row, D& d) {
                // The list entries are fetched again each time the row is added, not once when the
                // row is built.
                pane.AddListRow(group, row.pszCaption, row.pszDescription, entries(), d.*member);
            },
            [member](CFilterView& pane, QTreeWidgetItem* item, D& d) { pane.ApplyListRow(d.*member, item); }};
}
