/*
 * Saves and loads the logger document's live-update switch after the column viewer's own data,
 * either in an XML section or in a legacy binary archive.
 */
#include "loggers/LoggerViewerDoc.h"

void CLoggerViewerDoc::SetRefreshList(bool on) {
    MarkModified();
    m_bRefreshList = on ? 1 : 0;
}

int CLoggerViewerDoc::SerializeXml(CConfigArchive& archive) {
    CConfigSection section(archive, ClassName());
    if (const int r = SerializeColumnViewerXml(archive)) return r;
    archive.SerializeI4("m_bRefreshList", &m_bRefreshList);
    return 0;
}

void CLoggerViewerDoc::StoreArchive(CLegacyArchiveWriter& archive) const {
    StoreColumnViewerArchive(archive);
    // The binary layout is a version word of 1, then the switch; LoadArchive reads them back in
    // this order.
    archive.WriteUInt32(1);
    archive.WriteInt32(m_bRefreshList);
}

int CLoggerViewerDoc::LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) {
    // Code 3 stands for no owner or any failed read; code 2 stands for an unknown version.
    if (!owner) return 3;
    SetOwner(owner);
    if (const int r = LoadColumnViewerArchive(archive)) return r;
    std::uint32_t version = 0;
    if (!archive.ReadUInt32(&version)) return 3;
    if (version != 1) return 2;
    return archive.ReadInt32(&m_bRefreshList) ? 0 : 3;
}
