#pragma once
// The document of a viewer that lists what the engine answers to its polls: one
// saved column layout per list, and the records of the last poll, which are not
// saved. The layouts are written in the document's element, each in an element of
// its own when the viewer shows more than one list.

#include <initializer_list>
#include <vector>

#include "base/ViewerDoc.h"
#include "viewers/ColumnSet.h"

class CColumnListDoc : public CViewerDoc {
public:
    int Initialise(IProjectDocument* owner) override;
    void Reset() override;
    int LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) override;
    void StoreArchive(CLegacyArchiveWriter& archive) const override;
    int SerializeXml(CConfigArchive& archive) override;
    // Every list's columns as the viewer first shows them.
    virtual void DefineColumns() = 0;

protected:
    // element: the document's; lists: one per list, its own element or none.
    CColumnListDoc(const char* element, std::initializer_list<const char*> lists);
    CColumnSet& Layout(std::size_t list) { return m_layouts[list].columns; }
    // Forgets the last poll's records.
    virtual void ForgetRecords() = 0;

private:
    struct SLayout {
        const char* pszElement = nullptr;
        CColumnSet columns;
    };
    const char* m_pszElement;
    std::vector<SLayout> m_layouts;  // sized once: the hooks point into it
};
