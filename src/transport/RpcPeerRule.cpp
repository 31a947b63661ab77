/*
 * Turns dotted text into host-order addresses and decides whether a connecting peer fits the rule.
 */
#include "transport/RpcPeerRule.h"

#include <arpa/inet.h>

bool RpcIsLoopback(std::uint32_t address) { return (address >> 24) == 127; }

bool RpcParseIPv4(const char* text, std::uint32_t* address) {
    in_addr parsed{};
    if (!text || ::inet_pton(AF_INET, text, &parsed) != 1) return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

bool SRpcPeerRule::Admits(std::uint32_t peer) const {
    switch (eKind) {
    case ANYONE: return true;
    case NOBODY: return false;
    case ADDRESS: break;
    }
    const auto same = [peer](std::uint32_t address) {
        return address != 0 && (peer == address || (RpcIsLoopback(address) && RpcIsLoopback(peer)));
    };
    return same(ulAddress) || same(ulAlso);
}
