/*
 * Builds the record type that matches a listener kind, and any kind not listed becomes an event
 * record. A key's names are resolved by building a throwaway record of that kind and letting it
 * ask the resolver.
 */
#include "loggers/StoredRecords.h"

#include <new>

TInfoPtr<CInfoContainer> MakeStoredRecord(ENorvListenerKind kind, const SStoredRecord& stored) {
    CInfoContainer* record;
    switch (kind) {
        case NORV_LISTENER_RESOURCES: record = new (std::nothrow) CResourceInfoContainer(stored); break;
        case NORV_LISTENER_ATOMIC_LOADING: record = new (std::nothrow) CAtomicLoadingInfoContainer(stored); break;
        default: record = new (std::nothrow) CEventInfoContainer(stored); break;
    }
    // With nothrow allocation, a failed new gives a null record pointer instead of throwing.
    return TInfoPtr<CInfoContainer>(record);
}

namespace {

template <class Record>
SKeyNames Resolved(const SStoredRecord& stored, INameResolver* resolver) {
    Record record(stored);
    record.ResolveNames(resolver);
    return record.KeyNames();
}

}  // namespace

SKeyNames ResolveKeyNames(ENorvListenerKind kind, std::uint32_t key, const SKeyNames& known, INameResolver* resolver) {
    // With no resolver, or with names already resolved, the known names come back without building
    // a record.
    if (!resolver || known.bResolved) return known;
    // Only the key and the known names matter here: the slot's other fields are zero and the shape
    // is default.
    const SHistorySlot slot{key, 0, 0, 0};
    const SHistoryShape shape;
    const SStoredRecord stored{slot, shape, known};
    switch (kind) {
        case NORV_LISTENER_RESOURCES: return Resolved<CResourceInfoContainer>(stored, resolver);
        case NORV_LISTENER_ATOMIC_LOADING: return Resolved<CAtomicLoadingInfoContainer>(stored, resolver);
        default: return Resolved<CEventInfoContainer>(stored, resolver);
    }
}
