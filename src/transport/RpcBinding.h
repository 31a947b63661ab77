#pragma once
// One remote object as seen from this side: the connection it lives on, the thread
// whose queue receives its messages, and the proxy or stub that speaks for it. A
// binding is guarded by the lock of the instance that made it; queued messages
// keep their binding, and the owner thread hands each one to it without asking
// the instance where it goes.

#include <cstdint>
#include <mutex>

#include "transport/RpcInterfaces.h"
#include "transport/RpcLink.h"

enum ERpcBindingSide : int { RPC_SIDE_CLIENT = 0, RPC_SIDE_SERVER = 1 };

class CRpcBinding : public CRpcInternalObject {
public:
    CRpcBinding(ERpcBindingSide side, std::recursive_mutex& instanceLock) : m_eSide(side), m_lock(instanceLock) {}

    // Stops the link and lets go of it and of the handler. Called under the lock.
    void Unbind() {
        RpcPtr<CRpcLink> link = std::move(m_link);
        if (link) link->Stop();
        m_pProxy = nullptr;
        if (RpcPtr<IRpcStub> stub = std::move(m_stub)) stub->Detach();
    }

    // A request for the served object. The stub runs outside the lock: it may take
    // as long as it likes. Nothing happens once the binding is gone.
    void DeliverRequest(const std::uint8_t* data, std::uint32_t length) {
        RpcPtr<IRpcStub> stub;
        {
            std::lock_guard lock(m_lock);
            stub = m_stub;
        }
        if (stub) stub->Dispatch(data, length);
    }
    // An answer or notification held under messageKey. The proxy takes it under the
    // lock, which its last release needs to remove the binding, so it cannot die
    // meanwhile. False when no proxy took it: the binding is gone or serves an object.
    bool DeliverHeldMessage(std::uint32_t messageKey, const std::uint8_t* data, std::uint32_t length) {
        std::lock_guard lock(m_lock);
        if (!m_pProxy) return false;
        m_pProxy->AnswerReceived(messageKey, data, length);
        return true;
    }
    // While the owner thread works through a run of requests for the object, their
    // answers are held back and leave together when the run ends.
    void HoldAnswers(bool hold) {
        std::lock_guard lock(m_lock);
        if (m_link) m_link->HoldSends(hold);
    }
    // 1 when the connection is gone, 0 while it is up.
    int IsClosed() {
        std::lock_guard lock(m_lock);
        return m_link ? m_link->IsClosed() : 1;
    }

    const ERpcBindingSide m_eSide;
    std::uint32_t m_ulId = 0;
    std::uint32_t m_ulOwnerThreadId = 0;
    RpcPtr<CRpcLink> m_link;
    IRpcProxy* m_pProxy = nullptr;  // client side; the proxy removes the binding when it dies
    RpcPtr<IRpcStub> m_stub;        // server side

private:
    std::recursive_mutex& m_lock;
};
