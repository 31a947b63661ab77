/*
 * Answers factory calls by scanning the class table for the requested class id and running the
 * chosen creator from that entry. The three public creation methods differ only in which entry
 * member they pass.
 */
#include "remote/RpcClassFactory.h"

RpcResult CRpcClassFactory::QueryInterface(const GUID* iid, void** out) {
    if (!iid || !out) return E_INVALIDARG;
    // Only the unknown-interface id is answered. The caller gets the IRpcFactory view with one
    // reference added for it.
    if (*iid != IID_IRpcUnknown) return RPC_E_NO_INTERFACE;
    AddRef();
    *out = static_cast<IRpcFactory*>(this);
    return 0;
}

// The scan is linear. When no class matches, *out is set to null; when an argument is null,
// nothing is written.
RpcResult CRpcClassFactory::Create(Creation creation, const GUID* clsid, const GUID* iid, void** out) {
    if (!clsid || !iid || !out) return E_INVALIDARG;
    for (const CRpcClassEntry& entry : m_classes)
        if (entry.clsid == *clsid) return (entry.*creation)(iid, out);
    *out = nullptr;
    return RPC_E_UNKNOWN_CLASS;
}

RpcResult CRpcClassFactory::CreateObject(const GUID* clsid, const GUID* iid, void** out) {
    return Create(&CRpcClassEntry::pfnCreateObject, clsid, iid, out);
}

RpcResult CRpcClassFactory::CreateProxy(const GUID* clsid, const GUID* iid, void** out) {
    return Create(&CRpcClassEntry::pfnCreateProxy, clsid, iid, out);
}

RpcResult CRpcClassFactory::CreateStub(const GUID* clsid, const GUID* iid, void** out) {
    return Create(&CRpcClassEntry::pfnCreateStub, clsid, iid, out);
}
