#pragma once
// The "Send to Mixer" submenu of a list of resources: a popup per preset, an item
// per line; choosing a line hands it to the list, which adds what is selected.
// Each item carries its line, not a number in a shared range: a mixer of more
// than a hundred lines must not reach other menus' numbers.

#include <QMenu>
#include <functional>

#include "mixer/SendToMixerMenu.h"

using SendToLine = std::function<void(CResourceMixerPreset& preset, CMixerLineDoc& line)>;

// Adds the submenu to menu, grayed out unless enabled and the mixer has a preset;
// nothing when there is no mixer. The submenu, or none.
QMenu* AddSendToMixerMenu(QMenu& menu, CResourceMixerViewerDoc* mixer, bool enabled, SendToLine send);
