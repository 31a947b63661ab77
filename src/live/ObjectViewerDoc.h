#pragma once
// The object and micro viewer's document (kind 10): a column layout for each of its
// two lists and a copy of the commander's last lists, which are not saved.

#include <vector>

#include "live/ColumnListDoc.h"
#include "remote/NorvRecords.h"

std::string MicroCellText(const CNorvMicro& micro, std::int32_t column);
std::string ObjectCellText(const CNorvObjectRecord& object, std::int32_t column);
// "default", or saturation/linear/inaudible/back such as "1.00/10.0/dis./50.0".
std::string ObjectRollOffText(const CNorvObjectRecord& object);

class CObjectViewerDoc final : public CColumnListDoc {
public:
    CObjectViewerDoc() : CColumnListDoc("CObjectViewerDoc", {"MicroColumns", "ObjectColumns"}) {}
    int ViewerKind() const override { return VIEWER_OBJECTS; }
    void DefineColumns() override;

    CColumnSet& MicroColumns() { return Layout(0); }
    CColumnSet& ObjectColumns() { return Layout(1); }
    const std::vector<CNorvMicro>& Micros() const { return m_micros; }
    const std::vector<CNorvObjectRecord>& Objects() const { return m_objects; }
    void SetLists(std::vector<CNorvMicro> micros, std::vector<CNorvObjectRecord> objects) {
        m_micros = std::move(micros);
        m_objects = std::move(objects);
    }

private:
    void ForgetRecords() override {
        m_micros.clear();
        m_objects.clear();
    }

    std::vector<CNorvMicro> m_micros;
    std::vector<CNorvObjectRecord> m_objects;
};
