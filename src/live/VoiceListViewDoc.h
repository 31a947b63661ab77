#pragma once
// The voice list's document (kind 11): the column layout, saved, and a copy of the
// commander's last voice list, not saved.

#include <vector>

#include "live/ColumnListDoc.h"
#include "remote/NorvRecords.h"

// The resource name column looks the voice's resource up in the editor; the
// resolver may be none (the cell is then empty).
std::string VoiceCellText(const CNorvVoiceRecord& voice, std::int32_t column, INameResolver* resolver = nullptr);
std::string VoiceRollOffText(const CNorvVoiceRecord& voice);

enum EVoiceColumn : std::int32_t { VOICE_COLUMN_RESOURCE_NAME = 8 };

// A voice's status field: heard, or kept by the engine without being played.
enum EVoiceStatus : std::uint32_t { VOICE_STATUS_INVALID = 0, VOICE_STATUS_AUDIBLE = 1, VOICE_STATUS_VIRTUAL = 2 };

class CVoiceListViewDoc final : public CColumnListDoc {
public:
    CVoiceListViewDoc() : CColumnListDoc("CVoiceListViewDoc", {nullptr}) {}
    int ViewerKind() const override { return VIEWER_VOICE_LIST; }
    void DefineColumns() override;

    CColumnSet& Columns() { return Layout(0); }
    const std::vector<CNorvVoiceRecord>& Voices() const { return m_voices; }
    void SetVoices(std::vector<CNorvVoiceRecord> voices) { m_voices = std::move(voices); }
    // The voice's status; VOICE_STATUS_INVALID past the last row.
    std::uint32_t Status(std::size_t row) const { return row < m_voices.size() ? m_voices[row].m_ulStatus : 0u; }
    // The cell as the list shows it: resource names only when the project reads from the editor.
    std::string CellText(std::size_t row, std::int32_t column) const;

private:
    void ForgetRecords() override { m_voices.clear(); }

    std::vector<CNorvVoiceRecord> m_voices;
};
