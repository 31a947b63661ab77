#pragma once
// A source's records made from their slots, for a reader: on the heap for one that
// keeps the record, on the stack for one that only looks at it; and a key's names
// looked up in the editor through the record kind's own rules.

#include <cstdint>

#include "loggers/InfoRecords.h"
#include "remote/NorvInterfaces.h"

TInfoPtr<CInfoContainer> MakeStoredRecord(ENorvListenerKind kind, const SStoredRecord& stored);

// Calls look(const CInfoContainer&) with the record made on the stack.
template <class F>
decltype(auto) WithStoredRecord(ENorvListenerKind kind, const SStoredRecord& stored, F&& look) {
    switch (kind) {
        case NORV_LISTENER_RESOURCES: {
            const CResourceInfoContainer record(stored);
            return look(static_cast<const CInfoContainer&>(record));
        }
        case NORV_LISTENER_ATOMIC_LOADING: {
            const CAtomicLoadingInfoContainer record(stored);
            return look(static_cast<const CInfoContainer&>(record));
        }
        default: {
            const CEventInfoContainer record(stored);
            return look(static_cast<const CInfoContainer&>(record));
        }
    }
}

// The key's names once the editor was asked for what `known` lacks (an error leaves
// them unresolved, to be asked again).
SKeyNames ResolveKeyNames(ENorvListenerKind kind, std::uint32_t key, const SKeyNames& known, INameResolver* resolver);
