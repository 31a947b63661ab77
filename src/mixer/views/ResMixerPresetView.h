#pragma once
// The "Mixer Presets" pane: chooses the current preset, creates and removes
// presets and lines, and renames presets and lines and shows or hides lines in a
// property grid. Renames to a name in use are refused with a warning.

#include <QComboBox>
#include <QToolBar>
#include <QWidget>

#include "base/Prompt.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "viewers/views/MessageTarget.h"
#include "viewers/views/PropertyGrid.h"

enum EPresetCommand : int {
    ID_PRESET_NEW = 9800,
    ID_PRESET_REMOVE = 9801,
    ID_PRESET_ADD_LINE = 9802,
    ID_PRESET_REMOVE_LINE = 9803,
};

class CResMixerPresetView final : public QWidget {
    Q_OBJECT
public:
    CResMixerPresetView(CResourceMixerViewerDoc& document, IPrompt& prompt, QWidget* parent = nullptr);
    ~CResMixerPresetView() override;

    void RunCommand(int id);
    // Shows the preset's rows and selects its entry.
    void ShowPreset(CResourceMixerPreset* preset);
    QComboBox* PresetList() const { return m_list; }
    CPropertyGrid* Grid() const { return m_grid; }
    // What the resource tree posts when it made presets (WM_MIXER_PRESET_ADDED, the preset's id).
    IMessageTarget& Window() { return m_window; }

private:
    void Fill();
    void OnSelected(int index);
    void OnRowChanged(QTreeWidgetItem* row);
    CResourceMixerPreset* SelectedPreset() const;
    // The line a row or its group names: "Mixer Line (name)".
    CMixerLineDoc* LineOfRow(CResourceMixerPreset& preset, QTreeWidgetItem* row) const;
    void PostToMixer(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    CResourceMixerViewerDoc& m_document;
    IPrompt& m_prompt;
    CMessageTarget m_window;
    QComboBox* m_list;
    QToolBar* m_toolbar;
    CPropertyGrid* m_grid;
};
