#include "mixer/views/SendToMixerMenuView.h"

void AddSendToMixerMenu(QMenu& menu, CResourceMixerViewerDoc* mixer, bool anySelected, SelectedResources selected) {
    if (!mixer) return;
    QMenu* send = menu.addMenu("Send to Mixer");
    send->setObjectName("sendToMixer");
    send->setEnabled(anySelected && mixer->PresetCount() > 0);
    int command = ID_SEND_TO_MIXER_FIRST;
    for (std::size_t p = 0; p < mixer->PresetCount(); ++p) {
        CResourceMixerPreset* preset = mixer->PresetAt(p);
        QMenu* popup = send->addMenu(QString::fromStdString(preset->Name()));
        for (std::size_t l = 0; l < preset->LineCount(); ++l) {
            CMixerLineDoc* line = preset->LineAt(l);
            QAction* item = popup->addAction(QString::fromStdString(line->Name()));
            item->setObjectName(QString::number(command++));
            // The preset and line are looked up again when chosen: the menu may
            // outlive a change of the mixer.
            const std::uint32_t presetId = preset->Id();
            const std::uint32_t lineId = line->Id();
            QObject::connect(item, &QAction::triggered, [mixer, presetId, lineId, selected] {
                CResourceMixerPreset* target = mixer->FindPresetById(presetId);
                CMixerLineDoc* targetLine = target ? target->FindLineById(lineId) : nullptr;
                if (targetLine) SendResourcesToMixer(*mixer, *target, *targetLine, selected());
            });
        }
    }
}
