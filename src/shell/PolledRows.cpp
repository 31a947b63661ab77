/*
 * Maps four polled record types to capture rows and back. Each type has one Words walk that visits
 * its 32-bit fields in memory order. Row bit-casts each field into fields in turn, and Read
 * bit-casts them back in the same order. So any change to a walk changes both directions and the
 * meaning of stored rows.
 */
#include "shell/PolledRows.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstring>

namespace {

// Matches a record type with or without const, so one Words overload serves both Row (const) and
// Read (mutable).
template <class V, class R>
concept Is = std::same_as<std::remove_const_t<V>, R>;

// Walks a record's 32-bit words in memory order, the same walk both ways.
template <class F, Is<CNorvVoiceRecord> R>
void Words(F&& f, R& v) {
    // Fifteen words here: the name bytes travel separately as the row's text.
    f(v.m_ulType), f(v.m_ulWord1), f(v.m_ulStreaming), f(v.m_lPriority), f(v.m_lInstance), f(v.m_lVoiceId);
    f(v.m_lResourceId), f(v.m_ulStatus), f(v.m_ulWord8), f(v.m_ulRollOffPresent), f(v.m_lRollOff1);
    f(v.m_lRollOff4), f(v.m_lRollOff2), f(v.m_lRollOff3), f(v.m_ulNameLength);
}

template <class F>
void Vec(F& f, auto& v) {
    // Three words per vector, x then y then z.
    f(v.x), f(v.y), f(v.z);
}

template <class F, Is<CNorvObjectRecord> R>
void Words(F&& f, R& o) {
    f(o.m_ulObjectId), f(o.m_lObjectType);
    Vec(f, o.m_position);
    f(o.m_rValue1), f(o.m_rValue2), f(o.m_rValue3), f(o.m_ulRollOffPresent);
    f(o.m_rRollOffA), f(o.m_rRollOffB), f(o.m_rRollOffC), f(o.m_rRollOffD);
}

template <class F, Is<CNorvMicro> R>
void Words(F&& f, R& m) {
    f(m.m_ulMicroId);
    Vec(f, m.m_record.m_position), Vec(f, m.m_record.m_second), Vec(f, m.m_record.m_front), Vec(f, m.m_record.m_top);
}

template <class F, Is<CNorvLoadedObjectRecord> R>
void Words(F&& f, R& l) {
    f(l.m_ulObjectId), f(l.m_ulDataType), f(l.m_ulLoadCount), f(l.m_ulReferenceCount), f(l.m_ulUnloadedFlag);
    f(l.m_ulSize);
}

template <class Record>
SCaptureRow Row(const Record& record, std::int64_t key) {
    SCaptureRow row;
    row.llKey = key;
    int i = 0;
    // std::bit_cast needs each field to be exactly four bytes, so a wider field would not compile.
    Words([&](const auto& word) { row.fields[i++] = std::bit_cast<std::uint32_t>(word); }, record);
    return row;
}

template <class Record>
void Read(const SCaptureRow& row, Record* record) {
    int i = 0;
    Words([&](auto& word) { word = std::bit_cast<std::remove_reference_t<decltype(word)>>(row.fields[i++]); },
          *record);
}

}  // namespace

SCaptureRow RowOf(const CNorvVoiceRecord& voice) {
    // The id is cast to uint32 before widening to the int64 key, so -1 becomes 4294967295 rather
    // than a negative key.
    SCaptureRow row = Row(voice, static_cast<std::uint32_t>(voice.m_lVoiceId));
    // The stored length is clamped to NORV_VOICE_NAME_MAX, so a larger length word copies only
    // that many bytes.
    row.text.assign(voice.m_szName, std::min(voice.m_ulNameLength, NORV_VOICE_NAME_MAX));
    return row;
}

SCaptureRow RowOf(const CNorvObjectRecord& object) { return Row(object, object.m_ulObjectId); }

SCaptureRow RowOf(const CNorvMicro& micro) { return Row(micro, micro.m_ulMicroId); }

SCaptureRow RowOf(const CNorvLoadedObjectRecord& loaded) { return Row(loaded, loaded.m_ulObjectId); }

void FromRow(const SCaptureRow& row, CNorvVoiceRecord* voice) {
    *voice = {};
    Read(row, voice);
    std::memcpy(voice->m_szName, row.text.data(), std::min<std::size_t>(row.text.size(), NORV_VOICE_NAME_MAX));
}

void FromRow(const SCaptureRow& row, CNorvObjectRecord* object) {
    *object = {};
    Read(row, object);
}

void FromRow(const SCaptureRow& row, CNorvMicro* micro) {
    *micro = {};
    Read(row, micro);
}

void FromRow(const SCaptureRow& row, CNorvLoadedObjectRecord* loaded) {
    *loaded = {};
    Read(row, loaded);
}

std::vector<CNorvLoadedObjectRecord> LoadedRecordsOf(const CLoadedSet& loaded) {
    std::vector<CNorvLoadedObjectRecord> records;
    records.reserve(loaded.size());
    for (const auto& [id, line] : loaded) {
        // Null lines are skipped, so the result can hold fewer records than the set's size.
        if (!line) continue;
        const CAtomicLoadingInfoContainer::Fields f = line->Get();
        // The set keeps a load state, and the record's unloaded flag is 1 exactly when that state
        // is zero.
        records.push_back({f.objectId, f.dataType, f.loadCount, f.referenceCount, f.loadState == 0 ? 1u : 0u,
                           f.objectSize});
    }
    return records;
}
