#include "capture/CaptureTableCodec.h"

#include <algorithm>

namespace {

const SCaptureRow kZeroRow;
const std::vector<SCaptureRow> kNoRows;

// Keys in a list of one record: the first zigzag-coded, each next one as its
// distance from the one before (they rise).
void PutKey(std::string& out, std::int64_t key, const std::int64_t* previous) {
    if (!previous) PutVarint(out, Zigzag(key));
    else PutVarint(out, static_cast<std::uint64_t>(key) - static_cast<std::uint64_t>(*previous));
}

// A row against its previous value: its key, a mask of what follows (bit i: word
// i; the bit after the last word: the text), the changed words' differences, the text.
void PutRow(std::string& out, const SCaptureTableShape& shape, const SCaptureRow& row, const SCaptureRow& base,
            const std::int64_t* previousKey) {
    PutKey(out, row.llKey, previousKey);
    std::uint64_t mask = 0;
    for (int i = 0; i < shape.nFields; ++i)
        if (row.fields[static_cast<std::size_t>(i)] != base.fields[static_cast<std::size_t>(i)]) mask |= std::uint64_t{1} << i;
    const bool text = shape.bText && row.text != base.text;
    if (text) mask |= std::uint64_t{1} << shape.nFields;
    PutVarint(out, mask);
    for (int i = 0; i < shape.nFields; ++i)
        if (mask & (std::uint64_t{1} << i))
            PutVarint(out, Zigzag32(row.fields[static_cast<std::size_t>(i)] - base.fields[static_cast<std::size_t>(i)]));
    if (text) PutCaptureText(out, row.text, QV_CAPTURE_MAX_ROW_TEXT);
}

// The row a row new to its table counts from: the one just before it in key order
// in the table as the record found it (`standing`) with the record's rows so far
// put in (`last`, the latest of them); zero when there is none.
const SCaptureRow& Neighbour(const std::vector<SCaptureRow>& standing, std::int64_t key, const SCaptureRow* last) {
    const auto at = std::lower_bound(standing.begin(), standing.end(), key,
                                     [](const SCaptureRow& r, std::int64_t k) { return r.llKey < k; });
    const SCaptureRow* below = at == standing.begin() ? nullptr : &*(at - 1);
    if (last && (!below || last->llKey >= below->llKey)) return *last;
    return below ? *below : kZeroRow;
}

// One record's lists as they grow; written out when long enough or at the end.
struct SPending {
    std::string removed, rows;
    std::vector<std::int64_t> removedKeys;
    std::vector<const SCaptureRow*> written;
    std::size_t Size() const { return removed.size() + rows.size(); }
};

}  // namespace

std::size_t EncodeTableRecords(std::string& out, std::uint8_t kind, const SCaptureTableShape& shape, std::int64_t timeMs,
                               std::int64_t* previousMs, const std::vector<SCaptureRow>& before,
                               const std::vector<SCaptureRow>& after) {
    std::size_t records = 0;
    SPending pending;
    // The table as a reader has it when the next record starts: before the poll,
    // unless the poll already took a record.
    const std::vector<SCaptureRow> none;
    const std::vector<SCaptureRow>* standing = kind == CAPTURE_TABLE ? &before : &none;
    CCaptureTables applied;
    const auto flush = [&] {
        EncodeCaptureRecordStart(out, kind, timeMs, *previousMs);
        *previousMs = timeMs;
        PutVarint(out, shape.eTable);
        PutVarint(out, pending.removedKeys.size());
        out += pending.removed;
        PutVarint(out, pending.written.size());
        out += pending.rows;
        ++records;
    };
    const auto full = [&] {
        if (pending.Size() < QV_CAPTURE_TABLE_RECORD) return;
        flush();
        if (kind == CAPTURE_TABLE) {
            if (records == 1) applied.Replace(shape.eTable, before);
            SCaptureTableChange change{pending.removedKeys, {}};
            for (const SCaptureRow* row : pending.written) change.rows.push_back(*row);
            applied.Apply(shape.eTable, change);
            standing = &applied.Rows(shape.eTable);
        }
        pending = SPending{};
    };
    const auto remove = [&](std::int64_t key) {
        PutKey(pending.removed, key, pending.removedKeys.empty() ? nullptr : &pending.removedKeys.back());
        pending.removedKeys.push_back(key);
        full();
    };
    auto was = before.begin();
    for (const SCaptureRow& row : after) {
        for (; was != before.end() && was->llKey < row.llKey; ++was) remove(was->llKey);
        const SCaptureRow* base = nullptr;
        if (was != before.end() && was->llKey == row.llKey) base = &*was++;
        if (base && *base == row) continue;  // unchanged: nothing to say
        const SCaptureRow* last = pending.written.empty() ? nullptr : pending.written.back();
        PutRow(pending.rows, shape, row, base ? *base : Neighbour(*standing, row.llKey, last), last ? &last->llKey : nullptr);
        pending.written.push_back(&row);
        full();
    }
    for (; was != before.end(); ++was) remove(was->llKey);
    const bool poll = kind == CAPTURE_TABLE;
    if (pending.Size() > 0 || (poll && records == 0)) flush();
    return records;
}

namespace {

// Ran off the bytes, or a varint longer than ten bytes.
ETableDecode Lack(const unsigned char* at, const unsigned char* end) {
    return at >= end ? ETableDecode::Short : ETableDecode::Damaged;
}

// The key at index i of its list, after *key (the one before it).
ETableDecode GetKey(const unsigned char*& at, const unsigned char* end, std::uint64_t i, std::int64_t* key) {
    std::uint64_t v = 0;
    if (!GetVarint(at, end, &v)) return Lack(at, end);
    *key = i == 0 ? Unzigzag(v) : static_cast<std::int64_t>(static_cast<std::uint64_t>(*key) + v);
    return ETableDecode::Ok;
}

bool KeyLess(const SCaptureRow& a, const SCaptureRow& b) { return a.llKey < b.llKey; }

}  // namespace

ETableDecode DecodeTableRecord(const unsigned char*& at, const unsigned char* end, const CCaptureTables* base,
                               std::uint8_t* table, SCaptureTableChange* change) {
    std::uint64_t kind = 0, count = 0;
    if (!GetVarint(at, end, &kind)) return Lack(at, end);
    const SCaptureTableShape* shape = CaptureTableShape(kind);
    if (!shape) return ETableDecode::Damaged;
    *table = static_cast<std::uint8_t>(kind);
    change->removed.clear();
    change->rows.clear();
    if (!GetVarint(at, end, &count)) return Lack(at, end);
    if (count > QV_CAPTURE_MAX_ROWS) return ETableDecode::Damaged;
    std::int64_t key = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (const ETableDecode step = GetKey(at, end, i, &key); step != ETableDecode::Ok) return step;
        change->removed.push_back(key);
    }
    if (!GetVarint(at, end, &count)) return Lack(at, end);
    if (count > QV_CAPTURE_MAX_ROWS) return ETableDecode::Damaged;
    const std::uint64_t everything = (std::uint64_t{1} << (shape->nFields + (shape->bText ? 1 : 0))) - 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (const ETableDecode step = GetKey(at, end, i, &key); step != ETableDecode::Ok) return step;
        std::uint64_t mask = 0;
        if (!GetVarint(at, end, &mask)) return Lack(at, end);
        if (mask & ~everything) return ETableDecode::Damaged;
        const SCaptureRow* was = base ? base->Find(kind, key) : nullptr;
        SCaptureRow row = was ? *was : Neighbour(base ? base->Rows(kind) : kNoRows, key, change->rows.empty() ? nullptr : &change->rows.back());
        row.llKey = key;
        for (int f = 0; f < shape->nFields; ++f) {
            if (!(mask & (std::uint64_t{1} << f))) continue;
            std::uint64_t v = 0;
            if (!GetVarint(at, end, &v)) return Lack(at, end);
            if (v > UINT32_MAX) return ETableDecode::Damaged;
            row.fields[static_cast<std::size_t>(f)] += Unzigzag32(static_cast<std::uint32_t>(v));
        }
        if (mask & (std::uint64_t{1} << shape->nFields)) {
            std::uint64_t length = 0;
            if (!GetVarint(at, end, &length)) return Lack(at, end);
            if (length > QV_CAPTURE_MAX_ROW_TEXT) return ETableDecode::Damaged;
            if (static_cast<std::uint64_t>(end - at) < length) return ETableDecode::Short;
            row.text.assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
            at += length;
        }
        change->rows.push_back(std::move(row));
    }
    // The writer writes both lists in key order; whatever a damaged file says, the
    // change handed on is in key order with each key once.
    if (!std::is_sorted(change->removed.begin(), change->removed.end())) std::sort(change->removed.begin(), change->removed.end());
    change->removed.erase(std::unique(change->removed.begin(), change->removed.end()), change->removed.end());
    if (!std::is_sorted(change->rows.begin(), change->rows.end(), KeyLess) ||
        std::adjacent_find(change->rows.begin(), change->rows.end(),
                           [](const SCaptureRow& a, const SCaptureRow& b) { return a.llKey == b.llKey; }) != change->rows.end())
        NormalizeCaptureRows(*shape, change->rows);
    return ETableDecode::Ok;
}
