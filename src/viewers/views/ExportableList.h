#pragma once
// A list whose rows File > Export writes out as CSV: its rows as shown (after its
// filter, newest first where it shows them so), its columns in their order on
// screen, a header row of their titles (RFC 4180, UTF-8).

#include <ostream>

struct IExportableList {
    // The number of rows written.
    virtual std::size_t WriteCsv(std::ostream& out) const = 0;

protected:
    ~IExportableList() = default;
};
