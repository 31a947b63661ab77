/*
 * Turns atomic loading records into names and cell texts, and keeps their filter criteria. A
 * descriptor holds the wanted values in a template record and a bit mask of the criteria in use,
 * plus the text each numeric criterion was typed as. Each setter changes the template through
 * SetField and sets or clears its mask bit. The descriptor saves to XML and to the legacy archive,
 * whose store and load must keep one field order. Matching takes a criterion mask, so filters with
 * different criteria share one test; the logger filter here passes kLoggerCriteria.
 */
#include "loggers/AtomicLoadingLogger.h"

#include <cstdio>
#include <iterator>

#include "base/StringTable.h"
#include "viewers/CellText.h"
#include "viewers/NumericText.h"

// Looked up by index after a bounds check: 9 gives "Load Failed", 10 or more gives "ATM_INVALID".
const char* AtomicLoadingEventName(std::uint32_t eventType) {
    static const char* const kNames[] = {"API Load", "API Unload",  "API Prefetch", "API Reload", "Load",
                                         "Unload",   "Soft Reload", "Hard Reload",  "Create",     "Load Failed"};
    return eventType < std::size(kNames) ? kNames[eventType] : "ATM_INVALID";
}

// Only these four exact values have a name; any other value, flags included, reads "Unknown".
const char* AtomicLoadingDataTypeName(std::uint32_t dataType) {
    switch (dataType) {
    case 0x10000000: return "Event";
    case 0x20000000: return "Resource";
    case 0x30000000: return "Sound Data";
    case 0x40000000: return "Project Settings";
    default: return "Unknown";
    }
}

const char* LoadStateName(std::uint32_t loadState) {
    return loadState == 0 ? "Loaded" : loadState == 1 ? "Unloaded" : "Unknown";
}

// Columns outside the five of EAtomicLoadingColumn give an empty cell rather than failing.
std::string AtomicLoadingCellText(const CAtomicLoadingInfoContainer& r, std::int32_t column) {
    switch (column) {
    case LOADING_COLUMN_TIME: return r.CreationTime();
    case LOADING_COLUMN_OBJECT_ID: return HexCell(r.ObjectId());
    case LOADING_COLUMN_OBJECT_NAME: return r.ObjectName();
    case LOADING_COLUMN_EVENT: return AtomicLoadingEventName(r.EventType());
    case LOADING_COLUMN_DATA: return AtomicLoadingDataTypeName(r.DataType());
    default: return std::string();
    }
}

// A new descriptor uses no criterion (the mask starts at 0), and every text, the template's name
// included, starts as QV_ITEM_IGNORED so the panes show the criteria as ignored.
CAtomicLoadingFilterDescriptor::CAtomicLoadingFilterDescriptor()
    : m_template(new CAtomicLoadingInfoContainer()), m_csObjectId(QV_ITEM_IGNORED), m_csLoadCount(QV_ITEM_IGNORED),
      m_csRefCount(QV_ITEM_IGNORED) {
    m_template->SetObjectName(QV_ITEM_IGNORED);
}

// Copies the template's fields, changes the one the bit names and writes them back. A bit with no
// numeric field, such as LOADING_BY_OBJECT_NAME, returns before the write and leaves the template
// as it was.
void CAtomicLoadingFilterDescriptor::SetField(std::uint32_t bit, std::uint32_t value) {
    CAtomicLoadingInfoContainer::Fields f = m_template->Get();
    switch (bit) {
    case LOADING_BY_OBJECT_ID: f.objectId = value; break;
    case LOADING_BY_EVENT_TYPE: f.eventType = value; break;
    case LOADING_BY_DATA_TYPE: f.dataType = value; break;
    case LOADING_BY_LOAD_COUNT: f.loadCount = value; break;
    case LOADING_BY_REFERENCE_COUNT: f.referenceCount = value; break;
    case LOADING_BY_LOAD_STATE: f.loadState = value; break;
    default: return;
    }
    m_template->Set(f);
}

// "12" keeps "12", sets the field and the bit, and returns true. "abc" keeps QV_ITEM_IGNORED,
// clears the bit and returns false. Empty or already-ignored text also clears the bit but returns
// true, since clearing a criterion is not an error.
bool CAtomicLoadingFilterDescriptor::SetNumber(const std::string& text, std::uint32_t bit, std::string* kept) {
    MarkModified();
    std::uint32_t value = 0;
    if (text.empty() || text == QV_ITEM_IGNORED || !CNumericText::ToUnsigned(text, &value)) {
        *kept = QV_ITEM_IGNORED;
        m_ulUsedParams &= ~bit;
        return text.empty() || text == QV_ITEM_IGNORED;
    }
    *kept = text;
    SetField(bit, value);
    m_ulUsedParams |= bit;
    return true;
}

void CAtomicLoadingFilterDescriptor::SetNumberValue(std::uint32_t value, std::uint32_t bit, std::string* kept) {
    MarkModified();
    // The largest 32-bit value has ten digits, so 16 bytes always hold the text and its
    // terminator; 42 is kept as "42".
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    *kept = text;
    SetField(bit, value);
    m_ulUsedParams |= bit;
}

void CAtomicLoadingFilterDescriptor::Choose(EAtomicLoadingCriterion criterion, std::uint32_t code) {
    MarkModified();
    SetField(criterion, code);
    m_ulUsedParams |= criterion;
}

// Only the bit is cleared; the template keeps its old value, which is harmless because an unused
// criterion is never tested.
void CAtomicLoadingFilterDescriptor::Ignore(EAtomicLoadingCriterion criterion) {
    MarkModified();
    m_ulUsedParams &= ~static_cast<std::uint32_t>(criterion);
}

void CAtomicLoadingFilterDescriptor::SetObjectName(const std::string& text) {
    MarkModified();
    const bool ignored = text.empty() || text == QV_ITEM_IGNORED;
    m_template->SetObjectName(ignored ? QV_ITEM_IGNORED : text);
    if (ignored)
        m_ulUsedParams &= ~static_cast<std::uint32_t>(LOADING_BY_OBJECT_NAME);
    else
        m_ulUsedParams |= LOADING_BY_OBJECT_NAME;
}

// The template's fields sit in a section of their own, which closes before the mask and the texts
// are written after it. The same calls serve saving and loading; only when loading are the read
// values put back into the template.
void CAtomicLoadingFilterDescriptor::SerializeOwnXml(CConfigArchive& a) {
    {
        CConfigSection section(a, "CAtomicLoadingInfoContainer");
        CAtomicLoadingInfoContainer::Fields f = m_template->Get();
        std::string time = m_template->CreationTime();
        a.SerializeString("m_csCreationTime", &time);
        a.SerializeUI4("m_ulObjectId", &f.objectId);
        a.SerializeUI4("m_ulEventType", &f.eventType);
        a.SerializeUI4("m_ulDataType", &f.dataType);
        a.SerializeString("m_csObjectName", &f.objectName);
        a.SerializeUI4("m_ulLoadCount", &f.loadCount);
        a.SerializeUI4("m_ulRefCount", &f.referenceCount);
        a.SerializeUI4("m_ulLoadState", &f.loadState);
        // The object size is kept in XML, though the legacy archive leaves it out.
        a.SerializeUI4("m_ulObjectSize", &f.objectSize);
        if (a.IsLoading()) {
            m_template->Set(f);
            m_template->SetCreationTime(time);
        }
    }
    a.SerializeUI4("m_ulUsedParams", &m_ulUsedParams);
    a.SerializeString("m_csObjectId", &m_csObjectId);
    a.SerializeString("m_csRefCount", &m_csRefCount);
    a.SerializeString("m_csLoadCount", &m_csLoadCount);
}

// Two version words: the first for the descriptor, the second for the template's block; LoadOwn
// checks both and reads the rest in exactly this order.
void CAtomicLoadingFilterDescriptor::StoreOwn(CLegacyArchiveWriter& a) const {
    a.WriteUInt32(1);
    const CAtomicLoadingInfoContainer::Fields f = m_template->Get();
    a.WriteUInt32(1);  // the template's own block
    a.WriteString(m_template->CreationTime());
    a.WriteUInt32(f.objectId);
    a.WriteUInt32(f.eventType);
    a.WriteUInt32(f.dataType);
    a.WriteString(f.objectName);
    a.WriteUInt32(f.loadCount);
    a.WriteUInt32(f.referenceCount);
    a.WriteUInt32(f.loadState);
    a.WriteUInt32(m_ulUsedParams);
    a.WriteString(m_csObjectId);
    a.WriteString(m_csLoadCount);
    a.WriteString(m_csRefCount);
}

// Returns 3 when the archive runs short, 2 when either version word is not 1, and 0 on success.
int CAtomicLoadingFilterDescriptor::LoadOwn(CLegacyArchiveReader& a) {
    std::uint32_t version = 0, templateVersion = 0;
    if (!a.ReadUInt32(&version)) return 3;
    if (version != 1) return 2;
    if (!a.ReadUInt32(&templateVersion)) return 3;
    if (templateVersion != 1) return 2;
    // Starting from the template's current fields keeps the object size, which the legacy archive
    // does not carry.
    CAtomicLoadingInfoContainer::Fields f = m_template->Get();
    std::string time;
    if (!a.ReadString(&time) || !a.ReadUInt32(&f.objectId) || !a.ReadUInt32(&f.eventType) ||
        !a.ReadUInt32(&f.dataType) || !a.ReadString(&f.objectName) || !a.ReadUInt32(&f.loadCount) ||
        !a.ReadUInt32(&f.referenceCount) || !a.ReadUInt32(&f.loadState) || !a.ReadUInt32(&m_ulUsedParams) ||
        !a.ReadString(&m_csObjectId) || !a.ReadString(&m_csLoadCount) || !a.ReadString(&m_csRefCount))
        return 3;
    // The template changes only after every read has succeeded.
    m_template->Set(f);
    m_template->SetCreationTime(time);
    return 0;
}

namespace {

// The criteria of the mask tested, in the order of their bits, on a record; without
// one only whether any of them applies is known.
bool TestAtomicLoading(const CAtomicLoadingInfoContainer* r, const CAtomicLoadingFilterDescriptor& d,
                       std::uint32_t criteria, bool* matched) {
    // Without a record every comparison is false, so the result depends only on which criteria are
    // in use.
    const CAtomicLoadingInfoContainer::Fields got = r ? r->Get() : CAtomicLoadingInfoContainer::Fields{};
    const CAtomicLoadingInfoContainer::Fields want = d.Template().Get();
    // A criterion counts only when the caller's mask allows it and the descriptor uses it; a used
    // criterion outside the mask is skipped.
    auto uses = [&](EAtomicLoadingCriterion c) { return (criteria & c) != 0 && d.Uses(c); };
    return CCriteriaMatch(matched)
        .Test(uses(LOADING_BY_OBJECT_ID), r && got.objectId == want.objectId)
        .Test(uses(LOADING_BY_EVENT_TYPE), r && got.eventType == want.eventType)
        .Test(uses(LOADING_BY_DATA_TYPE), r && got.dataType == want.dataType)
        .Test(uses(LOADING_BY_OBJECT_NAME), r && got.objectName.find(want.objectName) != std::string::npos)
        .Test(uses(LOADING_BY_LOAD_COUNT), r && got.loadCount == want.loadCount)
        .Test(uses(LOADING_BY_REFERENCE_COUNT), r && got.referenceCount == want.referenceCount)
        .Test(uses(LOADING_BY_LOAD_STATE), r && got.loadState == want.loadState)
        .Applies();
}

// Load count, reference count and load state are the atomic loading viewer's criteria.
constexpr std::uint32_t kLoggerCriteria =
    LOADING_BY_OBJECT_ID | LOADING_BY_EVENT_TYPE | LOADING_BY_DATA_TYPE | LOADING_BY_OBJECT_NAME;

}  // namespace

bool MatchAtomicLoading(const IFilteredRecord& record, const CFilterDescriptor& descriptor, std::uint32_t criteria,
                        bool* matched) {
    // Any record of another type is rejected outright, with matched cleared.
    const auto* r = dynamic_cast<const CAtomicLoadingInfoContainer*>(&record);
    if (!r) {
        *matched = false;
        return false;
    }
    // The descriptor is cast without a check; it comes from CreateDescriptor, which makes a
    // CAtomicLoadingFilterDescriptor.
    return TestAtomicLoading(r, static_cast<const CAtomicLoadingFilterDescriptor&>(descriptor), criteria, matched);
}

bool AtomicLoadingCanMatch(const CFilterDescriptor& descriptor, std::uint32_t criteria) {
    bool matched = false;
    return TestAtomicLoading(nullptr, static_cast<const CAtomicLoadingFilterDescriptor&>(descriptor), criteria,
                             &matched);
}

bool CAtomicLoadingFilter::Match(const IFilteredRecord& record, const CFilterDescriptor& descriptor, bool* matched) {
    // Load count, reference count and load state are outside kLoggerCriteria, so they never decide
    // a logger match.
    return MatchAtomicLoading(record, descriptor, kLoggerCriteria, matched);
}

bool CAtomicLoadingFilter::CanMatch(const CFilterDescriptor& descriptor) {
    return AtomicLoadingCanMatch(descriptor, kLoggerCriteria);
}

void CAtomicLoadingLoggerViewerDoc::DefineColumns() {
    // Each pair gives a column's title string id and the column id that AtomicLoadingCellText
    // switches on.
    Columns().Define({{IDS_COLUMN_TIME, LOADING_COLUMN_TIME},
                      {IDS_COLUMN_OBJECT_ID_UPPER, LOADING_COLUMN_OBJECT_ID},
                      {IDS_COLUMN_OBJECT_NAME, LOADING_COLUMN_OBJECT_NAME},
                      {IDS_COLUMN_LOADING_EVENT, LOADING_COLUMN_EVENT},
                      {IDS_COLUMN_LOADING_DATA, LOADING_COLUMN_DATA}});
}
