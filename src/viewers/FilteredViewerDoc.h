#pragma once
// A viewer document with named filters, one of which may be current. Views that
// show which filter applies (the list's bar, the filter pane) watch it.

#include <memory>
#include <string>
#include <vector>

#include "base/ViewerDoc.h"
#include "viewers/Filter.h"

// Told after the filters or the current filter changed; a watch must not change
// the filters while it is told.
struct IFilterWatch {
    virtual void FiltersChanged() = 0;

protected:
    ~IFilterWatch() = default;
};

class CFilteredViewerDoc : public CViewerDoc {
public:
    CFilter* AddNewFilter();
    int FindFilter(const std::string& name) const;
    CFilter* GetFilter(std::size_t index) const;
    void RemoveFilter(std::size_t index);
    void RemoveAllFilters();
    void SetCurrentFilter(CFilter* filter);
    CFilter* GetCurrentFilter() const { return m_pCurrent; }
    std::size_t FilterCount() const { return m_filters.size(); }

    // A watch stays until removed; it must go before the document does.
    void AddFilterWatch(IFilterWatch* watch);
    void RemoveFilterWatch(IFilterWatch* watch);
    // Tells the watches; the changes above tell them themselves, an edit of a
    // filter's name or descriptors is told by whoever made it.
    void FiltersEdited();

    // The "CFilteredViewerDoc" element; 0 on success.
    int SerializeFilteredXml(CConfigArchive& archive);
    void StoreFilteredArchive(CLegacyArchiveWriter& archive) const;
    // 0, 2 for another version, 3 for a damaged block.
    int LoadFilteredArchive(CLegacyArchiveReader& archive);

protected:
    virtual std::unique_ptr<CFilter> CreateFilter() = 0;

private:
    std::vector<std::unique_ptr<CFilter>> m_filters;
    CFilter* m_pCurrent = nullptr;
    std::vector<IFilterWatch*> m_watches;
};
