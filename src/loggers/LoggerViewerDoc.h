#pragma once
// The viewer document of a logger: a column viewer document with a switch for live
// updates, saved inside an element named after the document class.

#include "viewers/ColumnViewerDoc.h"

class CLoggerViewerDoc : public CColumnViewerDoc {
public:
    bool RefreshList() const { return m_bRefreshList != 0; }
    void SetRefreshList(bool on);

    int SerializeXml(CConfigArchive& archive) override;
    void StoreArchive(CLegacyArchiveWriter& archive) const override;
    int LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) override;

protected:
    virtual const char* ClassName() const = 0;

private:
    std::int32_t m_bRefreshList = 1;
};
