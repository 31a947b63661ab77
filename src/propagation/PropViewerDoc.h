#pragma once
// The sound propagation viewer's document: the twelve navigation factors, which
// the project file keeps (the binary form keeps nothing for this viewer).

#include "base/ViewerDoc.h"
#include "propagation/PropNavigation.h"

class CPROPViewerDoc final : public CViewerDoc {
public:
    int ViewerKind() const override { return VIEWER_PROPAGATION; }
    void Reset() override;
    // A factor missing from the file, or not a usable one, keeps its default.
    int SerializeXml(CConfigArchive& archive) override;
    void StoreArchive(CLegacyArchiveWriter&) const override {}
    int LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) override;

    const SPropFactors& Factors() const { return m_factors; }
    // Takes the usable ones (false if any was refused) and marks the project modified when one changed.
    bool SetFactors(const SPropFactors& factors);

private:
    SPropFactors m_factors;
};
