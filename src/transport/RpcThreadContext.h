#pragma once
// One registered thread: the messages queued for it, the answers and notifications
// it holds until a proxy claims them, and the event it sleeps on. It hands each
// message to the binding the message names.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "transport/RpcLinkHost.h"
#include "transport/RpcQueuedMessage.h"
#include "transport/RpcUnknown.h"

class CRpcThreadContext : public CRpcInternalObject {
public:
    CRpcThreadContext();

    // Returns what is queued now.
    SRpcQueueLoad Post(RpcPtr<CRpcQueuedMessage> message);
    // Runs queued requests, and holds and delivers answers and notifications; stops
    // after the first answer so that its waiter can look at it.
    void ProcessQueue();
    // Sleeps until something is queued or the thread is woken, then processes the
    // queue. RPC_E_DISCONNECTED when the binding's connection is gone (or there is no
    // binding) or the thread was cleared; RPC_E_CALL_TIMEOUT when the time-out passed
    // with nothing queued.
    RpcResult WaitForAnswer(CRpcBinding* binding, std::uint32_t timeoutMs);
    // Like WaitForAnswer, for a thread's main loop: no binding to watch.
    RpcResult WaitForMessages(std::uint32_t timeoutMs);
    RpcResult GetHeldMessage(std::uint32_t key, RpcPtr<CRpcQueuedMessage>* message);
    void DropHeldMessage(std::uint32_t key);
    // Deletes every queued and held message and wakes the thread for good.
    void Clear();
    void Wake();

    std::size_t QueueLength();
    SRpcQueueLoad QueueLoad();

private:
    // Waits on the event; false on time-out.
    bool WaitEvent(std::uint32_t timeoutMs);

    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_bEvent = false;
    bool m_bCleared = false;
    std::deque<RpcPtr<CRpcQueuedMessage>> m_queue;
    std::size_t m_ulQueuedBytes = 0;
    std::unordered_map<std::uint32_t, RpcPtr<CRpcQueuedMessage>> m_pending;
    std::uint32_t m_ulNextKey = 1;
};
