#pragma once
// A table's records: a poll written as what changed since the table's previous
// poll (the keys gone, then the rows new or changed, each with only the words that
// changed, as their difference), a snapshot as a poll from an empty table. A
// change too long for one record takes several of the same time, each a change of
// its own, so that no record outgrows the reader's window.

#include <cstdint>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CaptureTables.h"

// Encoded rows past this many bytes end a record; the next ones start another.
inline constexpr std::size_t QV_CAPTURE_TABLE_RECORD = 32u << 10;

// The records (kind CAPTURE_TABLE or CAPTURE_TABLE_SNAPSHOT) taking the table from
// `before` to `after` (both normalized: NormalizeCaptureRows), at timeMs; *previousMs
// is the time the first counts from and becomes timeMs. A poll writes at least one
// record, a snapshot none for an empty table. How many records were written.
std::size_t EncodeTableRecords(std::string& out, std::uint8_t kind, const SCaptureTableShape& shape, std::int64_t timeMs,
                               std::int64_t* previousMs, const std::vector<SCaptureRow>& before,
                               const std::vector<SCaptureRow>& after);

enum class ETableDecode { Ok, Short, Damaged };

// A table record's values after its kind and time, from [*at, end): its table, the
// keys gone, the rows, each row's words resolved against the row of the same key
// in `base` (none: against zero). Short when the bytes end inside it; damaged when
// they cannot be a table record. The change comes out in key order.
ETableDecode DecodeTableRecord(const unsigned char*& at, const unsigned char* end, const CCaptureTables* base,
                               std::uint8_t* table, SCaptureTableChange* change);
