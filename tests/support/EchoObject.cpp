/*
 * Implements the echo remote class on both ends of the transport. A served object counts calls, a
 * stub decodes call messages and dispatches them to it, and a proxy encodes calls, sends them and
 * matches answers by method and call id. Calls and answers share one layout built by CallMessage:
 * method, interface id bytes, argument length and call id, then the argument bytes. The factory
 * creates all three with its configured class and interface ids, and TestEchoStats counts live
 * objects, echoes, notifications and received answers in one process-wide record.
 */
#include "support/EchoObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "transport/RpcFrame.h"

// A function-local static, so every object, stub and proxy in the process updates the same
// counters.
EchoStats& TestEchoStats() {
    static EchoStats stats;
    return stats;
}

namespace {

// Lays out the header: the method at 0, the interface id from 4, the value length at 20 and the
// call id at 24, then the values. For example, 3 value bytes give a message of
// RPC_CALL_HEADER_SIZE plus 3.
std::vector<std::uint8_t> CallMessage(std::uint32_t method, const GUID& iid, std::uint32_t callId,
                                      const std::vector<std::uint8_t>& values) {
    std::vector<std::uint8_t> m(RPC_CALL_HEADER_SIZE + values.size());
    RpcStore32(m.data(), method);
    GuidToBytes(iid, m.data() + 4);
    RpcStore32(m.data() + 20, static_cast<std::uint32_t>(values.size()));
    RpcStore32(m.data() + 24, callId);
    // The values are copied only when there are any.
    if (!values.empty()) std::memcpy(m.data() + RPC_CALL_HEADER_SIZE, values.data(), values.size());
    return m;
}

// The served object; liveObjects rises on construction and falls on destruction.
class CTestEchoObject : public TRpcObject<ITestEcho> {
public:
    explicit CTestEchoObject(const GUID& iid) : m_iid(iid) { ++TestEchoStats().liveObjects; }
    ~CTestEchoObject() override { --TestEchoStats().liveObjects; }
    RpcResult QueryInterface(const GUID* iid, void** out) override {
        if (!iid || !out) return E_INVALIDARG;
        // Only the configured interface id and IID_IRpcUnknown are accepted. Each success adds a
        // reference that the caller then owns.
        if (*iid != m_iid && *iid != IID_IRpcUnknown) return RPC_E_NO_INTERFACE;
        AddRef();
        *out = static_cast<ITestEcho*>(this);
        return 0;
    }
    // Copies the input to the output whole and counts the call.
    RpcResult Echo(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>* out) override {
        ++TestEchoStats().echoes;
        *out = in;
        return 0;
    }
    RpcResult Notify(const std::vector<std::uint8_t>&) override {
        ++TestEchoStats().notifications;
        return 0;
    }
    // Does nothing; the stub sends no answer for this method.
    RpcResult Swallow() override { return 0; }

private:
    GUID m_iid;
};

// Turns a received call message into a call on the attached object and, for Echo only, sends the
// answer back through the instance.
class CTestEchoStub : public TRpcObject<IRpcStub> {
public:
    explicit CTestEchoStub(const GUID& iid) : m_iid(iid) {}
    RpcResult QueryInterface(const GUID* iid, void** out) override {
        if (!iid || !out) return E_INVALIDARG;
        if (*iid != IID_IRpcStub && *iid != IID_IRpcUnknown) return RPC_E_NO_INTERFACE;
        AddRef();
        *out = static_cast<IRpcStub*>(this);
        return 0;
    }
    // Keeps the instance as a plain pointer and takes a reference on the object. Detach drops only
    // the object, so a later Dispatch fails with E_UNEXPECTED.
    RpcResult Attach(CRpcInstance* instance, std::uint32_t bindingId, IRpcUnknown* object) override {
        m_pInstance = instance;
        m_ulBindingId = bindingId;
        m_object = RpcPtr<IRpcUnknown>::Retain(object);
        return 0;
    }
    void Detach() override { m_object.Reset(); }
    RpcResult Dispatch(const std::uint8_t* body, std::uint32_t length) override {
        // A body shorter than the header is rejected before any field is read, and a different
        // interface id gives E_NOINTERFACE.
        if (!body || length < RPC_CALL_HEADER_SIZE) return E_INVALIDARG;
        const std::uint32_t method = RpcLoad32(body);
        if (GuidFromBytes(body + 4) != m_iid) return E_NOINTERFACE;
        const std::uint32_t callId = RpcLoad32(body + 24);
        // Clamps the argument length to the bytes actually present. If length is the header plus 5
        // but the header claims 100, only 5 bytes are taken.
        const std::uint32_t argsLength = std::min(RpcLoad32(body + 20), length - RPC_CALL_HEADER_SIZE);
        std::vector<std::uint8_t> args(body + RPC_CALL_HEADER_SIZE, body + RPC_CALL_HEADER_SIZE + argsLength);
        RpcPtr<ITestEcho> echo;
        // The echo interface is queried on every dispatch, and a failed query is returned before
        // any method runs.
        RpcResult r = m_object ? m_object->QueryInterface(&m_iid, echo.PutVoid()) : E_UNEXPECTED;
        if (RpcFailed(r)) return r;
        switch (method) {
        // The answer's values are the 4-byte result of Echo followed by its output. They are sent
        // back with the same method and call id so the waiting proxy can pick them out.
        case ECHO_METHOD_ECHO: {
            std::vector<std::uint8_t> out;
            r = echo->Echo(args, &out);
            std::vector<std::uint8_t> values(4);
            RpcStore32(values.data(), static_cast<std::uint32_t>(r));
            values.insert(values.end(), out.begin(), out.end());
            const auto answer = CallMessage(method, m_iid, callId, values);
            m_pInstance->SendAsServer(m_ulBindingId, answer.data(), static_cast<std::uint32_t>(answer.size()),
                                      RPC_CALL_MODE_TWOWAY);
            return 0;
        }
        // One-way: nothing is sent back, and Notify's result is not returned.
        case ECHO_METHOD_NOTIFY:
            echo->Notify(args);
            return 0;
        // Two-way on the caller's side, but nothing is sent back, so the proxy's TwoWay keeps
        // waiting.
        case ECHO_METHOD_SWALLOW:
            echo->Swallow();
            return 0;
        default:
            return E_NOTIMPL;
        }
    }

private:
    GUID m_iid;
    CRpcInstance* m_pInstance = nullptr;
    std::uint32_t m_ulBindingId = 0;
    RpcPtr<IRpcUnknown> m_object;
};

}  // namespace

// The client-side echo object. Calls become messages sent on its binding, and answers held by the
// instance are matched to calls by method and call id.
class CTestEchoProxy : public TRpcObject<ITestEcho, IRpcProxy> {
public:
    explicit CTestEchoProxy(const GUID& iid) : m_iid(iid) {}
    // Releases the binding if it is still attached.
    ~CTestEchoProxy() override { Detach(); }

    RpcResult QueryInterface(const GUID* iid, void** out) override {
        if (!iid || !out) return E_INVALIDARG;
        // Both the interface id and IID_IRpcUnknown give the ITestEcho view; IID_IRpcProxy gives
        // the IRpcProxy view.
        if (*iid == m_iid || *iid == IID_IRpcUnknown)
            *out = static_cast<ITestEcho*>(this);
        else if (*iid == IID_IRpcProxy)
            *out = static_cast<IRpcProxy*>(this);
        else
            return RPC_E_NO_INTERFACE;
        AddRef();
        return 0;
    }
    RpcResult Attach(CRpcInstance* instance, std::uint32_t bindingId) override {
        m_instance = RpcPtr<CRpcInstance>::Retain(instance);
        m_ulBindingId = bindingId;
        return 0;
    }
    // Releases the binding before dropping the instance reference, then clears the id and forgets
    // every unclaimed answer key.
    void Detach() override {
        if (m_instance) m_instance->ReleaseBinding(m_ulBindingId);
        m_instance.Reset();
        m_ulBindingId = 0;
        m_unclaimed.clear();
    }
    // Only records the key of an accepted answer; TwoWay later claims it. Every answer is counted,
    // even one rejected here. A Notify answer is refused because one-way calls are never answered.
    RpcResult AnswerReceived(std::uint32_t key, const std::uint8_t* body, std::uint32_t length) override {
        ++TestEchoStats().answersReceived;
        if (length < RPC_CALL_HEADER_SIZE) return E_FAIL;
        if (GuidFromBytes(body + 4) != m_iid) return E_NOINTERFACE;
        const std::uint32_t method = RpcLoad32(body);
        if (method == ECHO_METHOD_NOTIFY) return E_FAIL;
        if (method != ECHO_METHOD_ECHO && method != ECHO_METHOD_SWALLOW) return E_NOTIMPL;
        m_unclaimed.push_back(key);
        return 0;
    }

    // The first four answer bytes are the server's result. The output is assigned only when that
    // result succeeds, and fewer than four bytes give RPC_E_READ_PAST_END.
    RpcResult Echo(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>* out) override {
        std::vector<std::uint8_t> answer;
        const RpcResult r = TwoWay(ECHO_METHOD_ECHO, in, &answer);
        if (RpcFailed(r)) return r;
        if (answer.size() < 4) return RPC_E_READ_PAST_END;
        const RpcResult result = static_cast<RpcResult>(RpcLoad32(answer.data()));
        if (RpcSucceeded(result)) out->assign(answer.begin() + 4, answer.end());
        return result;
    }
    RpcResult Notify(const std::vector<std::uint8_t>& in) override {
        // Sends one-way with a fresh call id and returns the send result without waiting.
        if (!m_instance) return E_UNEXPECTED;
        const auto m = CallMessage(ECHO_METHOD_NOTIFY, m_iid, m_instance->NextCallId(), in);
        return m_instance->SendAsClient(m_ulBindingId, m.data(), static_cast<std::uint32_t>(m.size()),
                                        RPC_CALL_MODE_ONEWAY);
    }
    RpcResult Swallow() override {
        std::vector<std::uint8_t> answer;
        // Waits like any two-way call, but no answer comes, so this returns only when waiting
        // fails.
        return TwoWay(ECHO_METHOD_SWALLOW, {}, &answer);
    }
    std::uint32_t BindingId() const override { return m_ulBindingId; }

private:
    // Sends the call, then waits for answers on the binding. After each wakeup it scans the
    // unclaimed keys for a held message with the same method and call id, copies its values, and
    // drops both the message and the key. Answers for other calls stay held for their own callers,
    // and the loop waits again when none matches.
    RpcResult TwoWay(std::uint32_t method, const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>* values) {
        if (!m_instance) return E_UNEXPECTED;
        const std::uint32_t callId = m_instance->NextCallId();
        const auto m = CallMessage(method, m_iid, callId, in);
        RpcResult r = m_instance->SendAsClient(m_ulBindingId, m.data(), static_cast<std::uint32_t>(m.size()),
                                               RPC_CALL_MODE_TWOWAY);
        if (RpcFailed(r)) return r;
        for (;;) {
            r = m_instance->WaitForAnswer(m_ulBindingId);
            if (RpcFailed(r)) return r;
            for (auto it = m_unclaimed.begin(); it != m_unclaimed.end(); ++it) {
                RpcPtr<CRpcQueuedMessage> held;
                // A key whose held message can no longer be fetched ends the call with
                // E_UNEXPECTED.
                if (RpcFailed(m_instance->GetHeldMessage(*it, &held))) return E_UNEXPECTED;
                const std::uint8_t* body = held->Data();
                if (held->Length() < RPC_CALL_HEADER_SIZE || RpcLoad32(body) != method ||
                    RpcLoad32(body + 24) != callId)
                    continue;
                values->assign(body + RPC_CALL_HEADER_SIZE, body + held->Length());
                m_instance->DropHeldMessage(*it);
                // The function returns right after the erase, so the invalidated iterator is never
                // used.
                m_unclaimed.erase(it);
                return 0;
            }
        }
    }

    GUID m_iid;
    RpcPtr<CRpcInstance> m_instance;
    std::uint32_t m_ulBindingId = 0;
    // Keys of held answers not yet claimed, in the order they arrived.
    std::vector<std::uint32_t> m_unclaimed;
};

// The factory itself answers only to IID_IRpcUnknown.
RpcResult CTestEchoFactory::QueryInterface(const GUID* iid, void** out) {
    if (!iid || !out) return E_INVALIDARG;
    if (*iid != IID_IRpcUnknown) return RPC_E_NO_INTERFACE;
    AddRef();
    *out = static_cast<IRpcFactory*>(this);
    return 0;
}

namespace {
template <class T>
RpcResult CreateAndQuery(const GUID* clsid, const GUID& known, const GUID& iidOfClass, const GUID* iid, void** out) {
    if (!clsid || !iid || !out) return E_INVALIDARG;
    if (*clsid != known) {
        *out = nullptr;
        return RPC_E_UNKNOWN_CLASS;
    }
    auto object = RpcPtr<T>::Adopt(new (std::nothrow) T(iidOfClass));
    if (!object) return RPC_E_OUTOFMEMORY;
    return object->QueryInterface(iid, out);
}
}  // namespace

// The object, proxy and stub all receive the factory's interface id, so each checks the same id on
// the wire.
RpcResult CTestEchoFactory::CreateObject(const GUID* clsid, const GUID* iid, void** out) {
    return CreateAndQuery<CTestEchoObject>(clsid, m_clsid, m_iid, iid, out);
}
RpcResult CTestEchoFactory::CreateProxy(const GUID* clsid, const GUID* iid, void** out) {
    return CreateAndQuery<CTestEchoProxy>(clsid, m_clsid, m_iid, iid, out);
}
RpcResult CTestEchoFactory::CreateStub(const GUID* clsid, const GUID* iid, void** out) {
    return CreateAndQuery<CTestEchoStub>(clsid, m_clsid, m_iid, iid, out);
}

// The proxy must have been created by this file's factory, since the cast is not checked.
std::uint32_t TestEchoBindingId(ITestEcho* proxy) { return static_cast<CTestEchoProxy*>(proxy)->BindingId(); }

RpcResult OpenTestEcho(CRpcInstance* instance, std::int32_t port, RpcPtr<ITestEcho>* out, const GUID& clsid,
                       const GUID& iid) {
    CRpcAddress address{};
    std::snprintf(address.szAddress, sizeof address.szAddress, "127.0.0.1");
    address.lPort = port;
    return instance->OpenRemote(&address, &clsid, &iid, out->PutVoid());
}
