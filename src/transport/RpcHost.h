#pragma once
// Finding a host by name and seeing whether it takes connections: what the layers
// above need of the system's resolver and sockets without including them.

#include <cstdint>
#include <string>

#include "transport/RpcOpenLimits.h"

// The first IPv4 address of a host name or dotted address, dotted. False when the
// text is empty or names no IPv4 host.
bool RpcResolveIPv4(const std::string& host, std::string* dotted);

// Whether a TCP connection to the dotted address and port is taken within the
// limits; it is closed again at once and nothing is sent.
bool RpcAcceptsConnections(const std::string& dotted, std::int32_t port, const SRpcOpenLimits& limits);
