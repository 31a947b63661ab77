#pragma once
// A call body queued for a registered thread, with the binding it is delivered to.
// It shares the received frame instead of copying it; the body starts after the
// frame's link header.

#include <atomic>
#include <cstdint>

#include "transport/RpcBinding.h"
#include "transport/RpcBuffer.h"

enum ERpcMessageKind : std::uint32_t { MSG_REQUEST = 0, MSG_ANSWER = 1, MSG_NOTIFY = 2 };

class CRpcQueuedMessage : public CRpcAllocated {
public:
    CRpcQueuedMessage(ERpcMessageKind kind, CRpcBinding* binding, CRpcBuffer* frame, std::uint32_t offset,
                      std::uint32_t length)
        : m_eKind(kind), m_binding(RpcPtr<CRpcBinding>::Retain(binding)), m_frame(RpcPtr<CRpcBuffer>::Retain(frame)),
          m_ulOffset(offset), m_ulLength(length) {}

    void AddRef() { m_lRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (m_lRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    ERpcMessageKind Kind() const { return m_eKind; }
    CRpcBinding& Binding() const { return *m_binding; }
    std::uint32_t BindingId() const { return m_binding->m_ulId; }
    const std::uint8_t* Data() const { return m_frame->Payload() + m_ulOffset; }
    std::uint32_t Length() const { return m_ulLength; }

private:
    ~CRpcQueuedMessage() = default;

    ERpcMessageKind m_eKind;
    RpcPtr<CRpcBinding> m_binding;
    RpcPtr<CRpcBuffer> m_frame;
    std::uint32_t m_ulOffset;
    std::uint32_t m_ulLength;
    std::atomic<std::int32_t> m_lRefs{1};
};
