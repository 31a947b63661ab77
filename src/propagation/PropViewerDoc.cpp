/*
 * Stores the viewer's navigation factors for the project, admitting a value only when
 * IsUsablePropFactor accepts it, whether it is read from the project file or passed to SetFactors.
 */
#include "propagation/PropViewerDoc.h"

#include <cmath>

// Rejects NaN, infinities, zero and negatives.
bool IsUsablePropFactor(float value) { return std::isfinite(value) && value > 0.0f; }

void CPROPViewerDoc::Reset() {
    m_factors = SPropFactors();
    SetOwner(nullptr);
}

int CPROPViewerDoc::SerializeXml(CConfigArchive& archive) {
    CConfigSection section(archive, "CPROPViewerDoc");
    for (std::size_t i = 0; i < kPropFactors.size(); ++i) {
        if (!archive.IsLoading()) {
            archive.WriteR4(kPropFactors[i].pszName, m_factors.values[i]);
            continue;
        }
        const float value = archive.ReadR4(kPropFactors[i].pszName, kPropFactors[i].rDefault);
        // Falls back per factor: a stored -1 loads as that factor's default, while the other
        // factors keep the file's values.
        m_factors.values[i] = IsUsablePropFactor(value) ? value : kPropFactors[i].rDefault;
    }
    return LOAD_OK;
}

int CPROPViewerDoc::LoadArchive(IProjectDocument* owner, CLegacyArchiveReader&) {
    // Nothing is read from the legacy archive; only the owner is attached.
    if (!owner) return LOAD_FAILED;
    SetOwner(owner);
    return LOAD_OK;
}

bool CPROPViewerDoc::SetFactors(const SPropFactors& factors) {
    bool all = true;
    bool changed = false;
    for (std::size_t i = 0; i < factors.values.size(); ++i) {
        if (!IsUsablePropFactor(factors.values[i])) {
            all = false;
            continue;
        }
        if (m_factors.values[i] != factors.values[i]) changed = true;
        m_factors.values[i] = factors.values[i];
    }
    if (changed) MarkModified();
    return all;
}
