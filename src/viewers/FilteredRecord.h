#pragma once
// What a filter sees of a record: the key that marks records about the same thing,
// for first-occurrence filtering. The loggers' history records derive from it, and
// each filter's match looks at the record kind it knows.

#include <cstdint>

struct IFilteredRecord {
    virtual std::uint32_t Key() const = 0;

protected:
    ~IFilteredRecord() = default;
};
