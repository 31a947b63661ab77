/*
 * Prints logger records, voice lists, micro and object lists, and the loaded-object set, either as
 * JSON lines or as aligned text rows. For text, the columns come from the viewer document that the
 * CQuorvelDoc holds for that kind of data. When that viewer document is absent, the text rows are
 * skipped without a word, while JSON still prints. Each kind has its own CTextTable member, so
 * every kind keeps its own widths and its own last header. PrintVoices and PrintObjects give their
 * lists to the viewer document before printing, so that its cell functions read the same data.
 */
#include "cli/RecordPrinter.h"

#include "cli/CliOutput.h"
#include "cli/JsonLine.h"
#include "live/ObjectViewerDoc.h"
#include "live/VoiceListViewDoc.h"
#include "loggers/AtomicLoadingLogger.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"

namespace {

// Divides the raw value by 65536, so 98304 becomes 1.5; only the JSON volume of a resource goes
// through it.
double Db(std::int32_t fixed) { return fixed / 65536.0; }

// Null when the document has no column viewer of that kind; callers then print no text row at all.
const CColumnSet* ColumnsOf(const CQuorvelDoc& document, EViewerKind kind) {
    const auto* doc = document.ViewerDoc<CColumnViewerDoc>(kind);
    return doc ? &doc->Columns() : nullptr;
}

}  // namespace

// Each record type is tried in turn with dynamic_cast; a record that is none of the three prints
// nothing.
void CRecordPrinter::PrintRecord(const CInfoContainer& record) {
    // Read once up front, but only the JSON lines use it; text cells come from the cell functions.
    const std::string time = record.CreationTime();
    if (const auto* e = dynamic_cast<const CEventInfoContainer*>(&record)) {
        if (m_bJson)
            CJsonLine("event").Text("time", time).Int("eventId", e->EventId()).Int("eventType", e->EventType())
                .Int("priority", e->EventPriority()).Int("objectId", e->ObjectId()).Int("objectType", e->ObjectType())
                .Text("eventName", e->Name()).Text("groupName", e->GroupName()).Print();
        else if (const CColumnSet* columns = ColumnsOf(m_document, VIEWER_EVENT_LOGGER))
            m_events.PrintRow("event", *columns, [&](std::int32_t id) { return EventCellText(*e, id); });
    } else if (const auto* r = dynamic_cast<const CResourceInfoContainer*>(&record)) {
        // The volume is written as a real through Db, not as the raw integer.
        if (m_bJson)
            CJsonLine("resource").Text("time", time).Int("resourceId", r->ResourceId())
                .Int("resourceType", r->ResourceType()).Real("volume", Db(r->ResourceVolume()))
                .Text("resourceName", r->Name()).Text("groupName", r->GroupName()).Print();
        else if (const CColumnSet* columns = ColumnsOf(m_document, VIEWER_RESOURCE_LOGGER))
            m_resources.PrintRow("resource", *columns, [&](std::int32_t id) { return ResourceCellText(*r, id); });
    } else if (const auto* l = dynamic_cast<const CAtomicLoadingInfoContainer*>(&record)) {
        // Uses the logger's columns (VIEWER_ATOMIC_LOADING_LOGGER), not those of the loaded-object
        // viewer that PrintLoaded uses.
        if (m_bJson)
            CJsonLine("loading").Text("time", time).Int("objectId", l->ObjectId()).Int("eventType", l->EventType())
                .Int("dataType", l->DataType()).Text("objectName", l->ObjectName()).Print();
        else if (const CColumnSet* columns = ColumnsOf(m_document, VIEWER_ATOMIC_LOADING_LOGGER))
            m_loading.PrintRow("loading", *columns, [&](std::int32_t id) { return AtomicLoadingCellText(*l, id); });
    }
}

void CRecordPrinter::PrintVoices(const std::vector<CNorvVoiceRecord>& voices) {
    // The list is shown the voice list's way: the cells come from its document.
    auto* doc = m_document.ViewerDoc<CVoiceListViewDoc>(VIEWER_VOICE_LIST);
    // Must come before the loop: the text cells are read back from the document by index i, so it
    // has to hold this same list.
    if (doc) doc->SetVoices(voices);
    // The count line appears only in text mode, even for an empty list ("-- 0 voice(s)") and even
    // without a viewer document.
    if (!m_bJson) CCliOutput::Stdout().Linef("-- %zu voice(s)", voices.size());
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const CNorvVoiceRecord& v = voices[i];
        if (m_bJson) {
            // The name takes exactly m_ulNameLength characters of m_szName, not up to the first
            // NUL.
            CJsonLine("voice").Int("voiceId", v.m_lVoiceId).Int("priority", v.m_lPriority)
                .Int("instance", v.m_lInstance).Int("type", v.m_ulType).Int("status", v.m_ulStatus)
                .Int("resourceId", v.m_lResourceId).Int("streaming", v.m_ulStreaming)
                .Int("rollOffPresent", v.m_ulRollOffPresent)
                .Ints("rollOff", {v.m_lRollOff1, v.m_lRollOff2, v.m_lRollOff3, v.m_lRollOff4})
                .Int("word1", v.m_ulWord1).Int("word8", v.m_ulWord8)
                .Text("name", std::string(v.m_szName, v.m_ulNameLength)).Print();
        } else if (doc) {
            // The index i, not the record, picks the cell, because the cells come from the voice
            // list the document was just given.
            m_voices.PrintRow("voice", doc->Columns(), [&](std::int32_t id) { return doc->CellText(i, id); });
        }
    }
}

void CRecordPrinter::PrintObjects(const std::vector<CNorvMicro>& micros, const std::vector<CNorvObjectRecord>& objects) {
    auto* doc = m_document.ViewerDoc<CObjectViewerDoc>(VIEWER_OBJECTS);
    // Both lists go to the viewer document before any row is printed, for the same reason as with
    // the voices.
    if (doc) doc->SetLists(micros, objects);
    if (!m_bJson) CCliOutput::Stdout().Linef("-- %zu micro(s), %zu object(s)", micros.size(), objects.size());
    // All micros print before any object; each list has its own table, so the text header changes
    // between them.
    for (const CNorvMicro& m : micros) {
        const CNorvMicroRecord& r = m.m_record;
        if (m_bJson)
            CJsonLine("micro").Int("microId", m.m_ulMicroId)
                .Reals("position", {r.m_position.x, r.m_position.y, r.m_position.z})
                .Reals("second", {r.m_second.x, r.m_second.y, r.m_second.z})
                .Reals("front", {r.m_front.x, r.m_front.y, r.m_front.z})
                .Reals("top", {r.m_top.x, r.m_top.y, r.m_top.z}).Print();
        else if (doc)
            m_micros.PrintRow("micro", doc->MicroColumns(), [&](std::int32_t id) { return MicroCellText(m, id); });
    }
    for (const CNorvObjectRecord& o : objects) {
        if (m_bJson)
            CJsonLine("object").Int("objectId", o.m_ulObjectId).Int("objectType", o.m_lObjectType)
                .Reals("position", {o.m_position.x, o.m_position.y, o.m_position.z})
                .Reals("speed", {o.m_rValue1, o.m_rValue2, o.m_rValue3}).Int("rollOffPresent", o.m_ulRollOffPresent)
                .Reals("rollOff", {o.m_rRollOffA, o.m_rRollOffB, o.m_rRollOffC, o.m_rRollOffD}).Print();
        else if (doc)
            m_objects.PrintRow("object", doc->ObjectColumns(), [&](std::int32_t id) { return ObjectCellText(o, id); });
    }
}

// Uses the loaded-object viewer's columns; the loop dereferences entry.second, so each entry must
// hold a non-null record.
void CRecordPrinter::PrintLoaded(const CLoadedSet& loaded) {
    const CColumnSet* columns = ColumnsOf(m_document, VIEWER_ATOMIC_LOADING_VIEWER);
    if (!m_bJson) CCliOutput::Stdout().Linef("-- %zu loaded object(s)", loaded.size());
    for (const auto& entry : loaded) {
        const CAtomicLoadingInfoContainer& record = *entry.second;
        // JSON reads this snapshot of the fields, while text cells go back to the record through
        // LoadedObjectCellText.
        const CAtomicLoadingInfoContainer::Fields f = record.Get();
        if (m_bJson)
            CJsonLine("loaded").Int("objectId", f.objectId).Int("dataType", f.dataType)
                .Int("referenceCount", f.referenceCount).Int("loadCount", f.loadCount).Int("loadState", f.loadState)
                .Int("size", f.objectSize).Text("name", f.objectName).Print();
        else if (columns)
            m_loaded.PrintRow("loaded", *columns, [&](std::int32_t c) { return LoadedObjectCellText(record, c); });
    }
}
