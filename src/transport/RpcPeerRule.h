#pragma once
// Who may connect to the listening port. The engine calls back from its own
// address; anyone else who reaches the port could otherwise call the objects it
// serves. A rule admits nobody, one address (any loopback address when that one
// is a loopback address: a local peer may call back from any of them) with
// optionally a second one, or anyone.

#include <cstdint>

struct SRpcPeerRule {
    enum EKind : int { NOBODY, ADDRESS, ANYONE };
    EKind eKind = ANYONE;
    std::uint32_t ulAddress = 0;  // host order
    std::uint32_t ulAlso = 0;     // a second address admitted, 0 for none

    bool Admits(std::uint32_t peer) const;
};

// Dotted IPv4 text to a host-order address; false for anything else.
bool RpcParseIPv4(const char* text, std::uint32_t* address);
bool RpcIsLoopback(std::uint32_t address);
