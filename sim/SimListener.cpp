/*
 * Wraps one client's notification sink, opened back to the client's address, and passes on the
 * engine's notifications as calls on it. Open picks the sink interface from the listener kind,
 * connects, and registers the cookie. Every notification then goes through Send, which drops it
 * while the connection's send queue is too full. Send marks the listener gone for good after the
 * first failed call.
 */
#include "sim/SimListener.h"

#include <cstdio>

namespace {

// A client that has this much waiting in our send queue is not keeping up; its
// notifications are dropped until it catches up, so memory stays bounded.
constexpr std::size_t kMaxBacklog = 1 << 20;

// Connects to the sink class at address. On success it reads the binding id from the proxy, which
// Backlog later uses to ask how much is queued for this connection.
template <class I>
RpcResult OpenSink(CRpcInstance* instance, const CRpcAddress& address, RpcPtr<I>* sink, std::uint32_t* bindingId) {
    const RpcResult r = instance->OpenRemote(&address, &I::CLSID, &I::IID, sink->PutVoid());
    if (RpcSucceeded(r)) *bindingId = static_cast<TRpcProxy<I>*>(sink->Get())->BindingId();
    return r;
}

}  // namespace

// Returns null for any kind without a sink interface, which lets Open reject it before connecting.
const GUID* SimSinkClass(std::uint32_t kind) {
    switch (kind) {
    case NORV_LISTENER_EVENTS: return &IQuorvelEventSink::CLSID;
    case NORV_LISTENER_RESOURCES: return &IQuorvelResourceSink::CLSID;
    case NORV_LISTENER_SCENE: return &IQuorvelSceneSink::CLSID;
    case NORV_LISTENER_MIXER: return &IQuorvelWindowNotifySink::CLSID;
    case NORV_LISTENER_ATOMIC_LOADING: return &IQuorvelAtomicLoadingSink::CLSID;
    default: return nullptr;
    }
}

std::shared_ptr<CSimListener> CSimListener::Open(CRpcInstance* instance, std::uint32_t kind, RpcCookie cookie,
                                                 const std::string& address, std::int32_t port, RpcResult* result) {
    // An unknown kind fails with E_INVALIDARG and no connection is attempted.
    if (!SimSinkClass(kind)) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    CRpcAddress where{};
    // snprintf truncates an overlong address to fit szAddress, and "%s" keeps the address from
    // being read as a format; the full string is still stored for BelongsTo.
    std::snprintf(where.szAddress, sizeof where.szAddress, "%s", address.c_str());
    where.lPort = port;
    auto listener = std::make_shared<CSimListener>(instance, kind);
    listener->m_csAddress = address;
    listener->m_lPort = port;
    // This value stays only if no case below matches; every kind SimSinkClass accepts has a case.
    RpcResult r = E_INVALIDARG;
    switch (kind) {
    case NORV_LISTENER_EVENTS:
        r = OpenSink(instance, where, &listener->m_events, &listener->m_ulBindingId);
        if (RpcSucceeded(r)) r = listener->m_events->SetCookie(cookie);
        break;
    case NORV_LISTENER_RESOURCES:
        r = OpenSink(instance, where, &listener->m_resources, &listener->m_ulBindingId);
        if (RpcSucceeded(r)) r = listener->m_resources->SetCookie(cookie);
        break;
    case NORV_LISTENER_SCENE:
        r = OpenSink(instance, where, &listener->m_scene, &listener->m_ulBindingId);
        if (RpcSucceeded(r)) r = listener->m_scene->SetCookie(cookie);
        break;
    case NORV_LISTENER_MIXER:
        r = OpenSink(instance, where, &listener->m_mixer, &listener->m_ulBindingId);
        if (RpcSucceeded(r)) r = listener->m_mixer->SetCookie(cookie);
        break;
    case NORV_LISTENER_ATOMIC_LOADING:
        r = OpenSink(instance, where, &listener->m_loading, &listener->m_ulBindingId);
        if (RpcSucceeded(r)) r = listener->m_loading->SetCookie(cookie);
        break;
    }
    *result = r;
    // If the sink opened but SetCookie failed, no listener is returned; dropping the last
    // reference releases the proxy. result is set in every case.
    return RpcSucceeded(r) ? listener : nullptr;
}

CSimListener::~CSimListener() = default;  // releasing the proxies closes the connection

// Only sinks that were opened are told; the others are null.
void CSimListener::ClearCookie() {
    if (m_events) m_events->ClearCookie();
    if (m_resources) m_resources->ClearCookie();
    if (m_scene) m_scene->ClearCookie();
    if (m_mixer) m_mixer->ClearCookie();
    if (m_loading) m_loading->ClearCookie();
}

// The figure is the bytes queued for this listener's binding, compared against kMaxBacklog in
// Send.
std::size_t CSimListener::Backlog() const { return m_pInstance->PendingSendBytes(m_ulBindingId); }

template <class I, class F>
void CSimListener::Send(const RpcPtr<I>& sink, F&& call) {
    // Calls on a sink this listener never opened, or after it is gone, are ignored without being
    // counted.
    if (!sink || m_bGone) return;
    // The limit is 1 << 20 = 1,048,576 bytes: a backlog of 1,048,577 drops the notification and
    // counts it, while exactly 1,048,576 still sends.
    if (Backlog() > kMaxBacklog) {
        ++m_ulDropped;
        return;
    }
    // One failed call marks the listener gone; after that the engine skips it and ReapListeners
    // removes it.
    if (RpcFailed(call(*sink)))
        m_bGone = true;
    else
        ++m_ulSent;
}

void CSimListener::Event(std::uint32_t id, std::uint32_t type, std::int32_t priority, std::int32_t object,
                         std::int32_t objectType) {
    Send(m_events, [&](IQuorvelEventSink& s) { return s.OnEvent(id, type, priority, object, objectType); });
}

void CSimListener::Resource(std::uint32_t id, std::uint32_t type, std::int32_t volume) {
    Send(m_resources, [&](IQuorvelResourceSink& s) { return s.OnResource(id, type, volume); });
}

void CSimListener::Loading(std::uint32_t id, std::uint32_t type, std::uint32_t dataType, bool withDataType) {
    Send(m_loading, [&](IQuorvelAtomicLoadingSink& s) {
        // The flag picks the three-argument overload that carries the data type; otherwise the
        // two-argument one is used.
        return withDataType ? s.OnAtomicLoading(id, type, dataType) : s.OnAtomicLoading(id, type);
    });
}

void CSimListener::MixerNotice(std::uint32_t code, std::uint32_t resourceId) {
    Send(m_mixer, [&](IQuorvelWindowNotifySink& s) {
        // Codes 10 to 12 map to their own notice; any other code, 13 or 0 for instance, goes to
        // Notice13.
        switch (code) {
        case 10: return s.Notice10(resourceId);
        case 11: return s.Notice11(resourceId);
        case 12: return s.Notice12(resourceId);
        default: return s.Notice13(resourceId);
        }
    });
}

void CSimListener::SceneUpdate(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3& mic, std::int32_t zone,
                               const CVec2& direction, const CVec2& second) {
    Send(m_scene, [&](IQuorvelSceneSink& s) { return s.UpdateScene(objects, mic, zone, direction, second); });
}

void CSimListener::ZoneAdded(const CPropZoneRecord& zone, std::int32_t id) {
    Send(m_scene, [&](IQuorvelSceneSink& s) { return s.AddZone(zone, id); });
}

void CSimListener::ZoneRemoved(std::int32_t id) {
    Send(m_scene, [&](IQuorvelSceneSink& s) { return s.RemoveZone(id); });
}

void CSimListener::PortalAdded(const CPropPortalRecord& portal, std::int32_t id) {
    Send(m_scene, [&](IQuorvelSceneSink& s) { return s.AddPortal(portal, id); });
}

void CSimListener::PortalRemoved(std::int32_t id) {
    Send(m_scene, [&](IQuorvelSceneSink& s) { return s.RemovePortal(id); });
}

void CSimListener::OccluderRenamed(std::int32_t oldId, std::int32_t newId) {
    Send(m_scene, [&](IQuorvelSceneSink& s) { return s.RenameOccluder(oldId, newId); });
}

void CSimListener::OccluderValue(std::int32_t zone, std::int32_t occluder, float value) {
    Send(m_scene, [&](IQuorvelSceneSink& s) { return s.SetOccluderValue(zone, occluder, value); });
}
