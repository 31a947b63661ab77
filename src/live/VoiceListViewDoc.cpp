/*
 * Formats voice records as cell text through a fixed column table that feeds the voice list's
 * single layout. The resource-name column is the one whose table formatter gives nothing.
 * VoiceCellText fills that column from a name resolver, which CellText takes from the owning
 * project only when the project reads from the editor.
 */
#include "live/VoiceListViewDoc.h"

#include <array>

#include "viewers/ColumnTable.h"

namespace {

using VoiceColumn = TColumnSpec<CNorvVoiceRecord>;
// The ten ids are 0 to 9, but the resource-name column (8) sits after column 5, so array order and
// id order differ.
constexpr std::array<VoiceColumn, 10> kVoiceColumns{{
    {0, "Voice Id", [](const CNorvVoiceRecord& v) { return HexCell(static_cast<std::uint32_t>(v.m_lVoiceId)); }},
    {1, "Priority", [](const CNorvVoiceRecord& v) { return HexCell(static_cast<std::uint32_t>(v.m_lPriority)); }},
    {2, "Instance", [](const CNorvVoiceRecord& v) { return FormatCell("%d", v.m_lInstance); }},
    {3, "Type",
     [](const CNorvVoiceRecord& v) {
         return NamedCell(v.m_ulType, {"Oneshot", "Looping", "Theme", "Synth", "Invalid"});
     }},
    {4, "Status",
     [](const CNorvVoiceRecord& v) {
         return NamedCell(v.m_ulStatus, {"Invalid", "Audible", "Virtual"});  // EVoiceStatus
     }},
    {5, "Res Id", [](const CNorvVoiceRecord& v) { return HexCell(static_cast<std::uint32_t>(v.m_lResourceId)); }},
    // Next to the id it names in a new project; a saved project keeps its order (by id).
    {VOICE_COLUMN_RESOURCE_NAME, "ResName", [](const CNorvVoiceRecord&) { return std::string(); }},
    {6, "Rolloff (Sat/Lin/Inaud/Back)", VoiceRollOffText},
    {7, "Streaming?", [](const CNorvVoiceRecord& v) { return std::string(v.m_ulStreaming ? "True" : "False"); }},
    {9, "Comment", [](const CNorvVoiceRecord& v) { return std::string(v.m_szName, v.m_ulNameLength); }},
}};

}  // namespace

std::string VoiceRollOffText(const CNorvVoiceRecord& v) {
    // m_lRollOff1 is 16.16 fixed point: 98304 gives a saturation of 1.5. The other three values go
    // through FixedRollOff.
    return RollOffCell(v.m_ulRollOffPresent != 0, v.m_lRollOff1 / 65536.0, FixedRollOff(v.m_lRollOff2),
                       FixedRollOff(v.m_lRollOff3), FixedRollOff(v.m_lRollOff4));
}

std::string VoiceCellText(const CNorvVoiceRecord& voice, std::int32_t column, INameResolver* resolver) {
    // This column is filled here rather than from the table. A missing resolver or an unresolved
    // id gives an empty cell.
    if (column == VOICE_COLUMN_RESOURCE_NAME) {
        std::string name;
        if (!resolver || !resolver->ResourceName(static_cast<std::uint32_t>(voice.m_lResourceId), &name)) return {};
        return name;
    }
    return ColumnCellText<CNorvVoiceRecord>(kVoiceColumns, voice, column);
}

std::string CVoiceListViewDoc::CellText(std::size_t row, std::int32_t column) const {
    // A row past the end of the list gives an empty cell instead of indexing out of range.
    if (row >= m_voices.size()) return {};
    IProjectDocument* owner = Owner();
    // Without an owner, or when the project does not read from the editor, no resolver is passed
    // and resource names stay empty.
    INameResolver* resolver = owner && owner->ReadsFromEditor() ? owner->NameResolver() : nullptr;
    return VoiceCellText(m_voices[row], column, resolver);
}

void CVoiceListViewDoc::DefineColumns() { ::DefineColumns<CNorvVoiceRecord>(Columns(), kVoiceColumns); }
