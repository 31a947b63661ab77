#pragma once
// One history record as a source keeps it: 16 bytes in a block of many, four to a
// cache line, instead of an object of its own. What many records share is kept once:
// the narrow fields (an event's type, priority and object type) as a shape number,
// and the names as the key's (CKeyNames).

#include <cstdint>

struct SHistorySlot {
    std::uint32_t ulKey = 0;           // an event, resource or object id
    std::int32_t lValue = 0;           // an event's object id, a resource's volume (dB x 65536); 0 for loading
    std::uint32_t ulShape = 0;         // the record's shape in its source's CShapeTable
    std::uint32_t ulSecondsOfDay = 0;  // local time of day it was made at
};
static_assert(sizeof(SHistorySlot) == 16);

// The narrow fields of a record: event (type, priority, object type); resource
// (type, 0, 0); atomic loading (event type, data type, 0).
struct SHistoryShape {
    std::uint32_t ulA = 0;
    std::int32_t lB = 0;
    std::int32_t lC = 0;
    bool operator==(const SHistoryShape&) const = default;
};

// A record as a reader takes it out of its source: its sequence, slot and shape.
struct SHistoryRead {
    std::uint64_t ullSequence;
    SHistorySlot slot;
    SHistoryShape shape;
};

// A key's names from the editor project, as numbers in CNameTable.
struct SKeyNames {
    std::uint32_t ulNameId = 0;
    std::uint32_t ulGroupNameId = 0;
    bool bResolved = false;
};
