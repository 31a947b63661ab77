#include "live/AtomicLoadingCommander.h"

#include <new>

std::shared_ptr<const CLoadedSet> CAtomicLoadingCommander::Loaded() const {
    std::lock_guard lock(m_lock);
    return m_loaded;
}

void CAtomicLoadingCommander::EmptyState() {
    auto empty = std::make_shared<const CLoadedSet>();
    std::lock_guard lock(m_lock);
    m_loaded = std::move(empty);
}

void CAtomicLoadingCommander::PreparePoll() {
    m_pResolver = Owner()->ReadsFromEditor() ? Owner()->NameResolver() : nullptr;
}

RpcResult CAtomicLoadingCommander::PollEngine() {
    EmptyState();
    if (!m_engine) return CONN_E_NOT_STARTED;
    TRpcArray<CNorvLoadedObjectRecord> objects;
    const RpcResult r = m_engine->GetLoadedObjects(&objects);
    if (RpcFailed(r)) return r;
    INameResolver* resolver = m_pResolver;
    auto loaded = std::make_shared<CLoadedSet>();
    for (const CNorvLoadedObjectRecord& o : objects) {
        TInfoPtr<CAtomicLoadingInfoContainer> record(new (std::nothrow) CAtomicLoadingInfoContainer(
            o.m_ulObjectId, o.m_ulDataType, o.m_ulReferenceCount, o.m_ulLoadCount, o.m_ulUnloadedFlag == 0 ? 1 : 0,
            o.m_ulSize));
        if (!record) return E_OUTOFMEMORY;
        record->ResolveNames(resolver);
        (*loaded)[o.m_ulObjectId] = std::move(record);  // a later record with the same id wins
    }
    std::lock_guard lock(m_lock);
    m_loaded = std::move(loaded);
    return r;
}
