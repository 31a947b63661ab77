#pragma once
// The resource mixer's engine object. It keeps no state: the mixer calls through
// it on each operation, and without an engine object every call answers
// CONN_E_NOT_STARTED. Batches are begun and ended on the engine-call thread, where
// the mixer's pushes run.

#include "connection/ConnectionResults.h"
#include "live/EngineCommander.h"
#include <vector>

#include "remote/NorvInterfaces.h"
#include "transport/RpcInterfaces.h"

class CResMixerCommander final : public TEngineCommander<INorvResMixer> {
public:
    using TEngineCommander::TEngineCommander;
    std::string GetName() const override { return "CResMixerCommander"; }

    RpcResult AddResource(std::uint32_t resourceId) { return Call(&INorvResMixer::AddResource, resourceId); }
    RpcResult RemoveResource(std::uint32_t resourceId) { return Call(&INorvResMixer::RemoveResource, resourceId); }
    RpcResult IsResourcePlaying(std::uint32_t resourceId) { return Call(&INorvResMixer::IsPlaying, resourceId); }
    RpcResult SetResourceVolume(std::uint32_t resourceId, std::int32_t volume) {
        return Call(&INorvResMixer::SetVolume, resourceId, volume);
    }
    // The volume the engine's mixer holds for the resource, dB x 65536.
    RpcResult GetResourceVolume(std::uint32_t resourceId, std::int32_t* volume) {
        return Call(&INorvResMixer::Reserved7, resourceId, volume);
    }
    RpcResult SetResourceMute(std::uint32_t resourceId, std::int32_t muted) {
        return Call(&INorvResMixer::SetMute, resourceId, muted);
    }
    RpcResult SetResourceSolo(std::uint32_t resourceId, std::int32_t value) {
        return Call(&INorvResMixer::SetSolo, resourceId, value);
    }

    // Methods the engine reserves: what they do is not known here and nothing in
    // Quorvel calls them; they are forwarded under the interface's own names.
    RpcResult Reserved3(std::uint32_t resourceId) { return Call(&INorvResMixer::Reserved3, resourceId); }
    RpcResult Reserved4(std::uint32_t resourceId) { return Call(&INorvResMixer::Reserved4, resourceId); }
    RpcResult Reserved9(std::int32_t value) { return Call(&INorvResMixer::Reserved9, value); }
    RpcResult Reserved11(std::uint32_t resourceId) { return Call(&INorvResMixer::Reserved11, resourceId); }

    // Pipelined pushes: between the two, calls are sent without waiting for their
    // answers and answer RPC_S_CALL_QUEUED; EndBatch gives their results in order.
    // False when the engine object offers no batches (the calls then wait as usual).
    bool BeginBatch() {
        if (!m_engine || RpcFailed(m_engine->QueryInterface(&IID_IRpcProxy, m_batch.PutVoid()))) return false;
        if (m_batch->BeginBatch()) return true;
        m_batch.Reset();
        return false;
    }
    RpcResult EndBatch(std::vector<RpcResult>* results) {
        if (!m_batch) return RPC_E_NOT_SUPPORTED;
        const RpcResult r = m_batch->EndBatch(results);
        m_batch.Reset();
        return r;
    }

protected:
    RpcResult NotConnectedResult() const override { return E_FAIL; }
    void EmptyState() override {}

private:
    // The engine object lives on the engine-call thread: a call from any other
    // thread waits for that thread (the mixer's flushes run there already).
    bool UsesEngineThread() const override { return true; }
    template <class Method, class... Args>
    RpcResult Call(Method method, Args... args) {
        RpcResult result = CONN_E_NOT_STARTED;
        RunOnOwnThread([&] {
            if (m_engine) result = (m_engine.Get()->*method)(args...);
        });
        return result;
    }

    RpcPtr<IRpcProxy> m_batch;
};
