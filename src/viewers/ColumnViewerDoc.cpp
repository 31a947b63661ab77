#include "viewers/ColumnViewerDoc.h"

int CColumnViewerDoc::Initialise(IProjectDocument* owner) {
    if (!CFilteredViewerDoc::Initialise(owner)) return 0;
    DefineColumns();
    return 1;
}

void CColumnViewerDoc::Reset() {
    m_columns.Clear();
    RemoveAllFilters();
}

int CColumnViewerDoc::SerializeColumnViewerXml(CConfigArchive& archive) {
    CConfigSection section(archive, "CColumnViewerDoc");
    if (archive.IsLoading()) DefineColumns();
    if (const int r = SerializeFilteredXml(archive)) return r;
    m_columns.SerializeXml(archive);
    if (archive.IsLoading()) KeepAColumnShown();
    return 0;
}

void CColumnViewerDoc::StoreColumnViewerArchive(CLegacyArchiveWriter& archive) const {
    StoreFilteredArchive(archive);
    m_columns.StoreLegacy(archive);
}

int CColumnViewerDoc::LoadColumnViewerArchive(CLegacyArchiveReader& archive) {
    if (const int r = LoadFilteredArchive(archive)) return r;
    DefineColumns();
    const int r = m_columns.LoadLegacy(archive);
    if (r == 0) KeepAColumnShown();
    return r;
}

void CColumnViewerDoc::KeepAColumnShown() {
    // A list without columns has no header either, so nothing on screen could bring
    // a column back: such a layout opens with the columns defined afresh.
    if (m_columns.Order().empty()) DefineColumns();
}
