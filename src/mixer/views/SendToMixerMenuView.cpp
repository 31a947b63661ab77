/*
 * Builds the "Send to Mixer" submenu from the presets and lines that BuildSendToMixerMenu lists,
 * adding one popup per preset and one action per line. Each action is given the next command
 * number, which LineOfSendCommand resolves to its preset and line. Only their ids are captured,
 * and send runs only when both ids still resolve at the moment the action is chosen.
 */
#include "mixer/views/SendToMixerMenuView.h"

QMenu* AddSendToMixerMenu(QMenu& menu, CResourceMixerViewerDoc* mixer, bool enabled, SendToLine send) {
    if (!mixer) return nullptr;
    QMenu* popup = menu.addMenu("Send to Mixer");
    popup->setObjectName("sendToMixer");
    popup->setEnabled(enabled && mixer->PresetCount() > 0);
    int command = ID_SEND_TO_MIXER_FIRST;
    for (const SSendToMixerPopup& preset : BuildSendToMixerMenu(*mixer)) {
        QMenu* lines = popup->addMenu(QString::fromStdString(preset.csTitle));
        for (const SSendToMixerItem& item : preset.items) {
            QAction* action = lines->addAction(QString::fromStdString(item.csTitle));
            // The command number only names the action; choosing it goes through the captured ids.
            action->setObjectName(QString::number(command));
            CResourceMixerPreset* target = nullptr;
            CMixerLineDoc* line = LineOfSendCommand(*mixer, command++, &target);
            // Looked up again when chosen: the menu may outlive a change of the mixer.
            const std::uint32_t presetId = target ? target->Id() : 0;
            const std::uint32_t lineId = line ? line->Id() : 0;
            QObject::connect(action, &QAction::triggered, [mixer, presetId, lineId, send] {
                CResourceMixerPreset* p = mixer->FindPresetById(presetId);
                CMixerLineDoc* l = p ? p->FindLineById(lineId) : nullptr;
                if (l) send(*p, *l);
            });
        }
    }
    return popup;
}
