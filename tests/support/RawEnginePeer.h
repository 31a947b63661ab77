#pragma once
// The engine's end as raw bytes, for tests of the calling instance: a listener on
// 127.0.0.1 that takes each open of an echo object, reads it, sends the answer the
// test chose and leaves the connection to the test, which then plays the engine.

#include <future>

#include "support/EchoObject.h"
#include "support/RawPeer.h"
#include "transport/RpcFrame.h"

inline Bytes OpenFrame(const GUID& clsid) {
    Bytes body;
    PutGuid(body, clsid);
    return DataFrame(LINK_OPEN, body);
}

inline Bytes StatusFrame(std::uint32_t code) {
    Bytes body;
    Put32(body, code);
    return DataFrame(LINK_STATUS, body);
}

inline constexpr std::uint32_t kOpenAccepted = 0x02040000;  // the status of an open the engine took

class RawEnginePeer {
public:
    std::int32_t Port() const { return m_listener.Port(); }

    // Opens an echo object from caller's registered thread; the engine answers the
    // open's 32 bytes with answer. connection: the engine's end, once the open ended.
    RpcResult OpenEcho(CRpcInstance* caller, RpcPtr<ITestEcho>* echo, RawConnection* connection,
                       const Bytes& answer = StatusFrame(kOpenAccepted)) {
        auto accepted = std::async(std::launch::async, [this, &answer] {
            RawConnection c = m_listener.Accept();
            c.Read(32);
            c.Send(answer);
            return c;
        });
        const RpcResult r = OpenTestEcho(caller, Port(), echo);
        *connection = accepted.get();
        return r;
    }

private:
    RawListener m_listener;
};
