/*
 * Holds one thread's message queue. Other threads Post into it and wake the owner, and the owner
 * drains it in ProcessQueue after WaitForAnswer or WaitForMessages. Requests go straight to their
 * binding. Any other message is first stored under a fresh key in m_pending, so its binding can
 * fetch it with GetHeldMessage until DropHeldMessage removes it. Draining stops after an answer.
 * All shared state is under m_lock, with m_bEvent and m_cv as the wake-up signal. Clear makes the
 * context refuse new work and wakes every waiter.
 */
#include "transport/RpcThreadContext.h"

#include <chrono>

#include "transport/RpcClock.h"

CRpcThreadContext::CRpcThreadContext() { m_pending.reserve(128); }

SRpcQueueLoad CRpcThreadContext::Post(RpcPtr<CRpcQueuedMessage> message) {
    SRpcQueueLoad load;
    {
        std::lock_guard lock(m_lock);
        // After Clear the message is dropped and an empty load is returned.
        if (m_bCleared) return load;
        m_ulQueuedBytes += message->Length();
        m_queue.push_back(std::move(message));
        m_bEvent = true;
        // The load is returned so the poster can slow its sender.
        load = {m_queue.size(), m_ulQueuedBytes};
    }
    m_cv.notify_one();
    return load;
}

void CRpcThreadContext::ProcessQueue() {
    // A binding whose answers are held while requests for it follow each other in
    // the queue: they leave in a few socket sends once the run ends.
    RpcPtr<CRpcBinding> holding;
    for (;;) {
        RpcPtr<CRpcQueuedMessage> message;
        std::uint32_t key = 0;
        bool runGoesOn = false;
        {
            std::lock_guard lock(m_lock);
            if (m_queue.empty()) break;
            message = std::move(m_queue.front());
            m_queue.pop_front();
            m_ulQueuedBytes -= message->Length();
            if (message->Kind() != MSG_REQUEST) {
                do {
                    // Key 0 and keys still held are never handed out.
                    key = m_ulNextKey++;
                } while (key == 0 || m_pending.count(key));
                m_pending.emplace(key, message);
            } else {
                // True when the next queued message is also a request for the same binding.
                // Example: with the queue R(A), R(A), R(B), the first R(A) starts holding A's
                // answers, the second releases them after delivery, and R(B) is delivered without
                // a hold.
                runGoesOn = !m_queue.empty() && m_queue.front()->Kind() == MSG_REQUEST &&
                            &m_queue.front()->Binding() == &message->Binding();
            }
        }
        if (message->Kind() == MSG_REQUEST) {
            CRpcBinding& binding = message->Binding();
            if (runGoesOn && holding.Get() != &binding) {
                if (holding) holding->HoldAnswers(false);
                holding = RpcPtr<CRpcBinding>::Retain(&binding);
                binding.HoldAnswers(true);
            }
            // Delivery runs without m_lock held, so the delivered code may post to this queue.
            binding.DeliverRequest(message->Data(), message->Length());
            if (!runGoesOn && holding) {
                holding->HoldAnswers(false);
                holding.Reset();
            }
            continue;
        }
        // Nobody could ever claim a message whose binding has no proxy; keeping it
        // would let a peer grow this table without bound.
        if (!message->Binding().DeliverHeldMessage(key, message->Data(), message->Length()))
            DropHeldMessage(key);
        // After an answer the drain stops; the rest of the queue waits for the next call.
        if (message->Kind() == MSG_ANSWER) break;
    }
    // Releases a hold left when the loop ended on an empty queue or an answer.
    if (holding) holding->HoldAnswers(false);
}

bool CRpcThreadContext::WaitEvent(std::uint32_t timeoutMs) {
    std::unique_lock lock(m_lock);
    const auto ready = [this] { return m_bEvent || m_bCleared; };
    if (timeoutMs == RPC_INFINITE) {
        m_cv.wait(lock, ready);
        return true;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

RpcResult CRpcThreadContext::WaitForAnswer(CRpcBinding* binding, std::uint32_t timeoutMs) {
    std::size_t queued;
    {
        std::lock_guard lock(m_lock);
        if (m_bCleared) return RPC_E_DISCONNECTED;
        // The event is reset before the queue is looked at, so a Post after this point sets it
        // again and the wait below sees it.
        m_bEvent = false;
        queued = m_queue.size();
    }
    // Messages already queued are processed without waiting.
    if (queued == 0) {
        // A binding that is gone counts as a closed connection: nothing will ever answer.
        if (!binding || binding->IsClosed() != 0) return RPC_E_DISCONNECTED;
        if (!WaitEvent(timeoutMs)) return RPC_E_CALL_TIMEOUT;
        std::lock_guard lock(m_lock);
        if (m_bCleared) return RPC_E_DISCONNECTED;
    }
    ProcessQueue();
    return 0;
}

RpcResult CRpcThreadContext::WaitForMessages(std::uint32_t timeoutMs) {
    {
        std::unique_lock lock(m_lock);
        if (m_bCleared) return RPC_E_DISCONNECTED;
        if (m_queue.empty()) {
            const auto ready = [this] { return m_bEvent || m_bCleared; };
            if (timeoutMs == RPC_INFINITE)
                m_cv.wait(lock, ready);
            else
                m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        }
        m_bEvent = false;
        if (m_bCleared) return RPC_E_DISCONNECTED;
    }
    ProcessQueue();
    return RPC_S_OK;
}

RpcResult CRpcThreadContext::GetHeldMessage(std::uint32_t key, RpcPtr<CRpcQueuedMessage>* message) {
    std::lock_guard lock(m_lock);
    auto it = m_pending.find(key);
    if (it == m_pending.end()) return E_HANDLE;
    // The caller gets a shared reference; the entry stays held until DropHeldMessage.
    if (message) *message = it->second;
    return 0;
}

void CRpcThreadContext::DropHeldMessage(std::uint32_t key) {
    // Declared before the lock, so the message is released only after the lock is.
    RpcPtr<CRpcQueuedMessage> dropped;
    std::lock_guard lock(m_lock);
    auto it = m_pending.find(key);
    if (it == m_pending.end()) return;
    dropped = std::move(it->second);
    m_pending.erase(it);
}

void CRpcThreadContext::Clear() {
    // The taken messages are destroyed at return, after the lock is released and the waiters are
    // notified.
    std::deque<RpcPtr<CRpcQueuedMessage>> queued;
    std::unordered_map<std::uint32_t, RpcPtr<CRpcQueuedMessage>> held;
    {
        std::lock_guard lock(m_lock);
        // From here on Post drops messages and the waits return RPC_E_DISCONNECTED.
        m_bCleared = true;
        m_bEvent = true;
        queued.swap(m_queue);
        m_ulQueuedBytes = 0;
        held.swap(m_pending);
    }
    m_cv.notify_all();
}

void CRpcThreadContext::Wake() {
    {
        std::lock_guard lock(m_lock);
        // Setting the event with no message makes a waiter return and run ProcessQueue on whatever
        // is queued, possibly nothing.
        m_bEvent = true;
    }
    m_cv.notify_all();
}

std::size_t CRpcThreadContext::QueueLength() {
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

SRpcQueueLoad CRpcThreadContext::QueueLoad() {
    std::lock_guard lock(m_lock);
    return {m_queue.size(), m_ulQueuedBytes};
}
