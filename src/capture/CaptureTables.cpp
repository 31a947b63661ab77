/*
 * Keeps each polled table as a vector of rows sorted by key, a key at most once, and changes it by
 * whole replacement or by applying a change. Each entry point first looks the table up in
 * kCaptureTableShapes, so a table without a shape is never read or written. Find and the merges in
 * Apply rely on the key order that NormalizeCaptureRows sets up.
 */
#include "capture/CaptureTables.h"

#include <algorithm>

// A linear scan over the shape list; null for a table kind it does not hold.
const SCaptureTableShape* CaptureTableShape(std::uint64_t table) {
    for (const SCaptureTableShape& shape : kCaptureTableShapes)
        if (shape.eTable == table) return &shape;
    return nullptr;
}

namespace {

// An empty list that Rows can return by reference for a table without a shape.
const std::vector<SCaptureRow> kNone;

bool KeyLess(const SCaptureRow& a, const SCaptureRow& b) { return a.llKey < b.llKey; }

// Where the row of the key is or would go.
template <class Rows>
auto LowerBound(Rows& rows, std::int64_t key) {
    return std::lower_bound(rows.begin(), rows.end(), key, [](const SCaptureRow& r, std::int64_t k) { return r.llKey < k; });
}

}  // namespace

const std::vector<SCaptureRow>& CCaptureTables::Rows(std::uint64_t table) const {
    return CaptureTableShape(table) ? m_tables[table] : kNone;
}

const SCaptureRow* CCaptureTables::Find(std::uint64_t table, std::int64_t key) const {
    const std::vector<SCaptureRow>& rows = Rows(table);
    const auto at = LowerBound(rows, key);
    return at != rows.end() && at->llKey == key ? &*at : nullptr;
}

bool CCaptureTables::Apply(std::uint64_t table, const SCaptureTableChange& change) {
    if (!CaptureTableShape(table)) return false;
    // The second test below assumes every row of the change is new, so the in-place path can never
    // pass QV_CAPTURE_MAX_ROWS and needs no way back.
    std::vector<SCaptureRow>& rows = m_tables[table];
    // A poll changes a few rows of a table that may be long: those few are put in
    // place rather than the table copied (when they cannot make it too long).
    if (change.removed.size() + change.rows.size() <= kInPlace && rows.size() + change.rows.size() <= QV_CAPTURE_MAX_ROWS) {
        for (std::int64_t key : change.removed) {
            const auto at = LowerBound(rows, key);
            if (at != rows.end() && at->llKey == key) rows.erase(at);
        }
        for (const SCaptureRow& row : change.rows) {
            const auto at = LowerBound(rows, row.llKey);
            if (at != rows.end() && at->llKey == row.llKey) *at = row;
            else rows.insert(at, row);
        }
        return true;
    }
    const std::vector<SCaptureRow>& before = rows;
    std::vector<SCaptureRow> after;
    after.reserve(std::min(before.size() + change.rows.size(), QV_CAPTURE_MAX_ROWS + 1));
    // One pass over the three lists, all in key order.
    auto kept = before.begin();
    auto gone = change.removed.begin();
    auto put = change.rows.begin();
    // For keys {1,3,5}, removed {3} and rows {2,5'}: 1 is kept, 2 put, 3 skipped as gone, 5' put
    // in place of 5, giving {1,2,5'}; a removed key only drops a kept row, never a row of the
    // change.
    while (kept != before.end() || put != change.rows.end()) {
        // Checked on every step, so the merge stops at one row past the limit; the table itself is
        // untouched until the swap.
        if (after.size() > QV_CAPTURE_MAX_ROWS) return false;
        if (kept == before.end() || (put != change.rows.end() && put->llKey <= kept->llKey)) {
            if (kept != before.end() && kept->llKey == put->llKey) ++kept;
            after.push_back(*put++);
            continue;
        }
        while (gone != change.removed.end() && *gone < kept->llKey) ++gone;
        if (gone == change.removed.end() || *gone != kept->llKey) after.push_back(*kept);
        ++kept;
    }
    if (after.size() > QV_CAPTURE_MAX_ROWS) return false;
    m_tables[table].swap(after);
    return true;
}

void CCaptureTables::Replace(std::uint64_t table, std::vector<SCaptureRow> rows) {
    const SCaptureTableShape* shape = CaptureTableShape(table);
    if (!shape) return;
    NormalizeCaptureRows(*shape, rows);
    m_tables[table].swap(rows);
}

void CCaptureTables::Clear() {
    for (std::vector<SCaptureRow>& rows : m_tables) rows.clear();
}

void NormalizeCaptureRows(const SCaptureTableShape& shape, std::vector<SCaptureRow>& rows) {
    for (SCaptureRow& row : rows) {
        std::fill(row.fields.begin() + shape.nFields, row.fields.end(), 0u);
        if (!shape.bText) row.text.clear();
        else if (row.text.size() > QV_CAPTURE_MAX_ROW_TEXT) row.text.resize(QV_CAPTURE_MAX_ROW_TEXT);
    }
    // The stable sort keeps the rows of one key in poll order, which the pass below relies on; a
    // poll already in order skips it.
    if (!std::is_sorted(rows.begin(), rows.end(), KeyLess)) std::stable_sort(rows.begin(), rows.end(), KeyLess);
    // Of rows with the same key, the last polled stays.
    std::size_t out = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A repeat of the key steps back, so this row overwrites the earlier one: keys 1,2,2,3
        // holding a,b,c,d become a,c,d.
        if (out > 0 && rows[out - 1].llKey == rows[i].llKey) --out;
        if (out != i) rows[out] = std::move(rows[i]);
        ++out;
    }
    // Cutting the tail leaves out the highest keys.
    rows.resize(std::min(out, QV_CAPTURE_MAX_ROWS));
}
