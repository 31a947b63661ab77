#pragma once
// The polled tables as a capture holds them at one moment: per table, its rows in
// key order, a key at most once. The writer keeps what it wrote last of each table
// to write the next poll as a change; the reader applies each change to know every
// table as of each record.

#include <array>
#include <cstdint>
#include <vector>

#include "capture/CaptureRows.h"

class CCaptureTables {
public:
    // The table's rows in key order (none for a table not polled yet or unknown).
    const std::vector<SCaptureRow>& Rows(std::uint64_t table) const;
    const SCaptureRow* Find(std::uint64_t table, std::int64_t key) const;
    // The keys gone removed, then the rows of the change put in (a row with a key
    // already there replaces it). The change's lists must be in key order, each
    // key once. False, the table left as it was, when the table is unknown or
    // would pass QV_CAPTURE_MAX_ROWS rows.
    bool Apply(std::uint64_t table, const SCaptureTableChange& change);
    // The rows put in whole (as a poll gives them: any order; a later row with the
    // same key wins; past QV_CAPTURE_MAX_ROWS, the highest keys are left out).
    void Replace(std::uint64_t table, std::vector<SCaptureRow> rows);
    void Clear();
    bool operator==(const CCaptureTables&) const = default;

private:
    static constexpr std::size_t kSlots = CAPTURE_TABLE_LOADED + 1;
    // Changes of at most this many keys are applied in place.
    static constexpr std::size_t kInPlace = 16;
    std::array<std::vector<SCaptureRow>, kSlots> m_tables{};
};

// A poll's rows as the capture keeps them: words past the table's count zeroed, a
// text cut to QV_CAPTURE_MAX_ROW_TEXT (none for a table without), in key order,
// one row per key (the poll's last), at most QV_CAPTURE_MAX_ROWS.
void NormalizeCaptureRows(const SCaptureTableShape& shape, std::vector<SCaptureRow>& rows);
