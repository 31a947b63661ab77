#pragma once
// What the window knows of the link with the engine, for the widgets below it
// that say why they show nothing: whether an engine is connected and, when none
// is, whether the lost one is being asked again. The main frame's status panes
// hold it; a widget finds it among its window's children.

#include <string>

struct SLinkStatus {
    bool bConnected = false;
    bool bReconnecting = false;  // the lost engine is asked again every few seconds
    int nAttempt = 0;            // of this reconnection, from 1
    bool bReconnectOffered = false;  // a Reconnect button waits for the user
};

class ILinkStatus {
public:
    virtual SLinkStatus LinkStatus() const = 0;

protected:
    ~ILinkStatus() = default;
};

// "Not connected: ..." with what is being done about it, or what the user can do.
inline std::string NotConnectedText(const SLinkStatus& link) {
    if (link.bReconnecting)
        return link.nAttempt > 1 ? "Not connected: reconnecting (attempt " + std::to_string(link.nAttempt) + ")..."
                                 : std::string("Not connected: reconnecting...");
    if (link.bReconnectOffered) return "Not connected: press Reconnect in the status bar, or connect in the Connections tab.";
    return "Not connected: connect in the Connections tab.";
}
