#pragma once
// Something that hears every notification a source receives, as it arrives, on
// the thread that delivers it (a capture being recorded). It must not call back
// into the source and must not wait: the engine's notifications wait for it.

#include <cstdint>
#include <string>

#include "loggers/InfoContainer.h"

struct INotificationTap {
    // An event, resource or atomic loading record, just made.
    virtual void OnRecord(const CInfoContainer& record) = 0;
    // A resource mixer notice: its code and resource id.
    virtual void OnMixerNotice(std::uint32_t code, std::uint32_t resourceId) = 0;
    // A propagation scene notice: its number and its arguments as the link encodes
    // them (propagation/PropSceneNotices.h).
    virtual void OnSceneNotice(std::uint8_t notice, const std::string& arguments) = 0;

protected:
    ~INotificationTap() = default;
};
