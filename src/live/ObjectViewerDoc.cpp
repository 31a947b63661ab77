/*
 * Turns microphone and sound-object records into cell text through two fixed column tables. Each
 * entry pairs a column id and header with a formatter. The cell functions look a column up in its
 * table, and the document registers both tables as its two layouts.
 */
#include "live/ObjectViewerDoc.h"

#include <array>

#include "viewers/ColumnTable.h"

namespace {

// Every float column in both tables goes through this one %f format, widened to double for the
// variadic formatter.
std::string Float(float value) { return FormatCell("%f", static_cast<double>(value)); }

using MicroColumn = TColumnSpec<CNorvMicro>;
// Ids run 0 to 9 in array order, and the position, front and top vectors fill three columns each.
constexpr std::array<MicroColumn, 10> kMicroColumns{{
    {0, "Micro Id", [](const CNorvMicro& m) { return HexCell(m.m_ulMicroId); }},
    {1, "X", [](const CNorvMicro& m) { return Float(m.m_record.m_position.x); }},
    {2, "Y", [](const CNorvMicro& m) { return Float(m.m_record.m_position.y); }},
    {3, "Z", [](const CNorvMicro& m) { return Float(m.m_record.m_position.z); }},
    {4, "Nx", [](const CNorvMicro& m) { return Float(m.m_record.m_front.x); }},
    {5, "Ny", [](const CNorvMicro& m) { return Float(m.m_record.m_front.y); }},
    {6, "Nz", [](const CNorvMicro& m) { return Float(m.m_record.m_front.z); }},
    {7, "Tx", [](const CNorvMicro& m) { return Float(m.m_record.m_top.x); }},
    {8, "Ty", [](const CNorvMicro& m) { return Float(m.m_record.m_top.y); }},
    {9, "Tz", [](const CNorvMicro& m) { return Float(m.m_record.m_top.z); }},
}};

using ObjectColumn = TColumnSpec<CNorvObjectRecord>;
// The record's three generic values appear under the speed headers, and column 8 packs four
// roll-off distances into one cell.
constexpr std::array<ObjectColumn, 9> kObjectColumns{{
    {0, "Object Id", [](const CNorvObjectRecord& o) { return HexCell(o.m_ulObjectId); }},
    {1, "Object Type", [](const CNorvObjectRecord& o) { return FormatCell("%d", o.m_lObjectType); }},
    {2, "X", [](const CNorvObjectRecord& o) { return Float(o.m_position.x); }},
    {3, "Y", [](const CNorvObjectRecord& o) { return Float(o.m_position.y); }},
    {4, "Z", [](const CNorvObjectRecord& o) { return Float(o.m_position.z); }},
    {5, "Speed X", [](const CNorvObjectRecord& o) { return Float(o.m_rValue1); }},
    {6, "Speed Y", [](const CNorvObjectRecord& o) { return Float(o.m_rValue2); }},
    {7, "Speed Z", [](const CNorvObjectRecord& o) { return Float(o.m_rValue3); }},
    {8, "Dyn. RollOff (Sat/Lin/Inaud/Back)", ObjectRollOffText},
}};

}  // namespace

std::string ObjectRollOffText(const CNorvObjectRecord& o) {
    // The saturation distance comes as a 16.16 word held in a float; the others in units.
    return RollOffCell(o.m_ulRollOffPresent != 0, static_cast<double>(o.m_rRollOffC / 65536.0f),
                       FloatRollOff(o.m_rRollOffD), FloatRollOff(o.m_rRollOffB), FloatRollOff(o.m_rRollOffA));
}

std::string MicroCellText(const CNorvMicro& micro, std::int32_t column) {
    // Looks the column up by id in the micro table, not by its position in the array.
    return ColumnCellText<CNorvMicro>(kMicroColumns, micro, column);
}

std::string ObjectCellText(const CNorvObjectRecord& object, std::int32_t column) {
    return ColumnCellText<CNorvObjectRecord>(kObjectColumns, object, column);
}

// Layout 0 takes the micro table and layout 1 the object table, matching MicroColumns and
// ObjectColumns.
void CObjectViewerDoc::DefineColumns() {
    ::DefineColumns<CNorvMicro>(MicroColumns(), kMicroColumns);
    ::DefineColumns<CNorvObjectRecord>(ObjectColumns(), kObjectColumns);
}
