#pragma once
// The engine's polled records as a capture's table rows, and back, bit-exact: each
// record's words in its memory order (a float as its bit pattern, a signed number as
// its two's complement), with the key that tells the record apart from the others of
// its poll:
//
//   voices       key: the voice id (word 5), taken as unsigned. The engine gives each
//                voice it plays an id of its own and keeps it while the voice lives
//                (a resource started again on the same voice raises the instance,
//                word 4, not the id), so no two voices of one poll share it. Text:
//                the name's bytes (word 14 of them, at most 128).
//   objects      key: the object id.
//   microphones  key: the microphone id; the words are the id and the 12 floats.
//   loaded       key: the object id (the loaded set is one line per object; an id
//                names its object whatever its data type, and small keys that rise
//                in small steps cost a byte or two where the type's high bits in a
//                key would cost nine).
//
// A voice's name bytes past its length are not kept: the link's decoder leaves
// them zero, and so does the way back.

#include <cstdint>
#include <vector>

#include "capture/CaptureRows.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "remote/NorvRecords.h"

SCaptureRow RowOf(const CNorvVoiceRecord& voice);
SCaptureRow RowOf(const CNorvObjectRecord& object);
SCaptureRow RowOf(const CNorvMicro& micro);
SCaptureRow RowOf(const CNorvLoadedObjectRecord& loaded);

void FromRow(const SCaptureRow& row, CNorvVoiceRecord* voice);
void FromRow(const SCaptureRow& row, CNorvObjectRecord* object);
void FromRow(const SCaptureRow& row, CNorvMicro* micro);
void FromRow(const SCaptureRow& row, CNorvLoadedObjectRecord* loaded);

// The capture table of a polled record type.
template <class Record>
inline constexpr ECaptureTable kPolledTable = CAPTURE_TABLE_VOICES;
template <>
inline constexpr ECaptureTable kPolledTable<CNorvObjectRecord> = CAPTURE_TABLE_OBJECTS;
template <>
inline constexpr ECaptureTable kPolledTable<CNorvMicro> = CAPTURE_TABLE_MICROPHONES;
template <>
inline constexpr ECaptureTable kPolledTable<CNorvLoadedObjectRecord> = CAPTURE_TABLE_LOADED;

template <class Record>
std::vector<SCaptureRow> RowsOf(const std::vector<Record>& records) {
    std::vector<SCaptureRow> rows;
    rows.reserve(records.size());
    for (const Record& record : records) rows.push_back(RowOf(record));
    return rows;
}

// The records of a table's rows, in the rows' (key) order.
template <class Record>
std::vector<Record> RecordsOf(const std::vector<SCaptureRow>& rows) {
    std::vector<Record> records(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) FromRow(rows[i], &records[i]);
    return records;
}

// The atomic loading commander keeps its last poll as a loaded set, one line per
// object: the records it was made of (the unloaded flag as 0 or 1, the set keeping
// only whether it is zero).
std::vector<CNorvLoadedObjectRecord> LoadedRecordsOf(const CLoadedSet& loaded);
