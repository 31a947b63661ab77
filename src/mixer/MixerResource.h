#pragma once
// The resource a mixer module controls: what the resource logger or the editor
// knew of it when it was sent to the mixer, and the module's own volume. The model
// lives on the user's thread, so unlike the history's records it needs no lock.

#include <cstdint>
#include <string>

#include "mixer/MixerVolume.h"

class CResourceInfoContainer;

struct SMixerResource {
    std::string csCreationTime;
    std::string csResourceName;
    std::string csResourceInfo;
    std::string csResourceGroupName;
    std::uint32_t ulResourceId = 0;  // editor group number << 16 | number in the group
    std::uint32_t ulResourceType = 0;
    FixedDb rResourceVolume = 0;

    static SMixerResource FromRecord(const CResourceInfoContainer& record);
};
