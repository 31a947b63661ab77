/*
 * Keeps one column set per list, each hooked to mark the document modified, and both loading paths
 * set the default columns before the saved ones are read over them.
 */
#include "live/ColumnListDoc.h"

CColumnListDoc::CColumnListDoc(const char* element, std::initializer_list<const char*> lists)
    : m_pszElement(element), m_layouts(lists.size()) {
    std::size_t i = 0;
    for (const char* list : lists) {
        m_layouts[i].pszElement = list;
        // The hook captures this, so any change to a list's column set marks this document
        // modified.
        m_layouts[i++].columns.SetModifiedHook([this] { MarkModified(); });
    }
}

int CColumnListDoc::Initialise(IProjectDocument* owner) {
    if (!CViewerDoc::Initialise(owner)) return 0;
    DefineColumns();
    return 1;
}

void CColumnListDoc::Reset() {
    for (SLayout& layout : m_layouts) layout.columns.Clear();
    ForgetRecords();
}

int CColumnListDoc::SerializeXml(CConfigArchive& archive) {
    CConfigSection section(archive, m_pszElement);
    // On load, the defaults are set again before the file's columns are read.
    if (archive.IsLoading()) DefineColumns();
    for (SLayout& layout : m_layouts) {
        // A list without an element of its own writes its columns straight into the document's
        // element.
        if (!layout.pszElement) {
            layout.columns.SerializeXml(archive);
            continue;
        }
        CConfigSection list(archive, layout.pszElement);
        layout.columns.SerializeXml(archive);
    }
    return 0;
}

void CColumnListDoc::StoreArchive(CLegacyArchiveWriter& archive) const {
    for (const SLayout& layout : m_layouts) layout.columns.StoreLegacy(archive);
}

int CColumnListDoc::LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) {
    if (!owner) return LOAD_FAILED;
    SetOwner(owner);
    DefineColumns();
    for (SLayout& layout : m_layouts)
        if (const int r = layout.columns.LoadLegacy(archive)) return r;
    return LOAD_OK;
}
