/*
 * Builds the two class tables this program registers with the transport. Each entry maps an
 * interface's class id to creators for the served object, the proxy and the stub. ENGINE_CLASS
 * serves the bare skeleton, while SINK_CLASS serves the forwarding object from
 * NotificationSinks.h.
 */
#include "remote/QuorvelFactories.h"

#include "remote/NotificationSinks.h"

// The engine's objects are only ever called here; served on this side they answer E_NOTIMPL.
#define ENGINE_CLASS(I, C) RpcClassEntry<I, C##Skeleton, C##Proxy, C##Stub>()
#define SINK_CLASS(I, C) RpcClassEntry<I, C##Object, C##Proxy, C##Stub>()

// The order here is the order in which Create scans; the first entry with a matching class id
// wins.
RpcPtr<IRpcFactory> CreateQuorvelFactory() {
    return RpcMake<CRpcClassFactory>(std::vector<CRpcClassEntry>{
        ENGINE_CLASS(INorvKeepAlive, CNorvKeepAlive),
        ENGINE_CLASS(INorvMonitorManager, CNorvMonitorManager),
        SINK_CLASS(IQuorvelResourceSink, CQuorvelResourceSink),
        SINK_CLASS(IQuorvelEventSink, CQuorvelEventSink),
        SINK_CLASS(IQuorvelAtomicLoadingSink, CQuorvelAtomicLoadingSink),
        ENGINE_CLASS(INorvObjectMonitor, CNorvObjectMonitor),
        ENGINE_CLASS(INorvVoiceMonitor, CNorvVoiceMonitor),
        ENGINE_CLASS(INorvAtomicLoadingMonitor, CNorvAtomicLoadingMonitor),
        SINK_CLASS(IQuorvelWindowNotifySink, CQuorvelWindowNotifySink),
        ENGINE_CLASS(INorvResMixer, CNorvResMixer),
    });
}

// Holds only the scene sink, so scene notifications are served from this table.
RpcPtr<IRpcFactory> CreateQuorvelSceneFactory() {
    return RpcMake<CRpcClassFactory>(std::vector<CRpcClassEntry>{
        SINK_CLASS(IQuorvelSceneSink, CQuorvelSceneSink),
    });
}
