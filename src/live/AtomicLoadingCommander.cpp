/*
 * Keeps the engine's loaded set behind a mutex and swaps in a whole new set on each poll or shown
 * capture, so a reader holding the pointer from Loaded() keeps a set that never changes under it.
 * PreparePoll picks the name resolver on the asking thread; PollEngine then empties the set, asks
 * the engine and builds the replacement with SetOf, which ShowCaptured also uses for a capture's
 * records.
 */
#include "live/AtomicLoadingCommander.h"

#include <new>

std::shared_ptr<const CLoadedSet> CAtomicLoadingCommander::Loaded() const {
    std::lock_guard lock(m_lock);
    return m_loaded;
}

void CAtomicLoadingCommander::EmptyState() {
    // The empty set is made before the lock is taken, so the lock guards only the pointer swap.
    auto empty = std::make_shared<const CLoadedSet>();
    std::lock_guard lock(m_lock);
    m_loaded = std::move(empty);
}

void CAtomicLoadingCommander::PreparePoll() {
    m_pResolver = Owner()->ReadsFromEditor() ? Owner()->NameResolver() : nullptr;
}

RpcResult CAtomicLoadingCommander::PollEngine() {
    // Emptying first means a missing engine, a failed call or a lack of memory leaves an empty
    // set, not the previous poll's.
    EmptyState();
    if (!m_engine) return CONN_E_NOT_STARTED;
    TRpcArray<CNorvLoadedObjectRecord> objects;
    const RpcResult r = m_engine->GetLoadedObjects(&objects);
    if (RpcFailed(r)) return r;
    std::shared_ptr<const CLoadedSet> loaded = SetOf(objects.begin(), objects.end(), m_pResolver);
    if (!loaded) return E_OUTOFMEMORY;
    std::lock_guard lock(m_lock);
    m_loaded = std::move(loaded);
    return r;
}

std::shared_ptr<const CLoadedSet> CAtomicLoadingCommander::SetOf(const CNorvLoadedObjectRecord* first,
                                                                 const CNorvLoadedObjectRecord* last,
                                                                 INameResolver* resolver) {
    auto loaded = std::make_shared<CLoadedSet>();
    for (const CNorvLoadedObjectRecord* o = first; o != last; ++o) {
        // The flag is inverted here: an unloaded flag of 0 is passed on as 1, and any other value
        // as 0.
        TInfoPtr<CAtomicLoadingInfoContainer> record(new (std::nothrow) CAtomicLoadingInfoContainer(
            o->m_ulObjectId, o->m_ulDataType, o->m_ulReferenceCount, o->m_ulLoadCount, o->m_ulUnloadedFlag == 0 ? 1 : 0,
            o->m_ulSize));
        if (!record) return nullptr;
        record->ResolveNames(resolver);
        (*loaded)[o->m_ulObjectId] = std::move(record);  // a later record with the same id wins
    }
    return loaded;
}

void CAtomicLoadingCommander::ShowCaptured(const std::vector<CNorvLoadedObjectRecord>& objects,
                                           INameResolver* resolver) {
    if (IsEnabled()) return;
    std::shared_ptr<const CLoadedSet> loaded = SetOf(objects.data(), objects.data() + objects.size(), resolver);
    if (!loaded) return;
    {
        std::lock_guard lock(m_lock);
        m_loaded = std::move(loaded);
    }
    // Signalled after the lock is released; a failed build has already returned and kept the
    // previous set.
    CapturedStateSet();
}
