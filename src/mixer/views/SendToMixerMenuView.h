#pragma once
// The "Send to Mixer" submenu of a list of resources: a popup per preset, an item
// per line; choosing a line adds the selected resources the preset lacks to it.
// Each item carries its line, not a number in a shared range.

#include <QMenu>
#include <functional>
#include <vector>

#include "mixer/SendToMixerMenu.h"

// The resources the user selected, read when an item is chosen.
using SelectedResources = std::function<std::vector<SMixerResource>()>;

// Adds the submenu to menu, grayed out when nothing is selected or the mixer has
// no preset; nothing when there is no mixer.
void AddSendToMixerMenu(QMenu& menu, CResourceMixerViewerDoc* mixer, bool anySelected, SelectedResources selected);
