/*
 * Shows the engine's loaded objects: a column table gives each object's cells and defines the
 * viewer's columns, and a filter matches the loaded-object criteria through the shared atomic
 * loading test. The document keeps the automatic refresh settings in XML and the legacy archive.
 * CAtomicLoadingRefresh walks the loaded set beside its sorted list of shown ids, inserting,
 * updating and deleting tree lines and summing two memory totals.
 */
#include "loggers/AtomicLoadingViewerDoc.h"

#include <algorithm>
#include <array>

#include "viewers/ColumnTable.h"

namespace {

// Unsigned: sizes of 2 GiB and more are common and must not read as negative.
std::string Number(std::uint32_t value) { return FormatCell("%u", value); }

using LoadedColumn = TColumnSpec<CAtomicLoadingInfoContainer>;
// In the order the columns are first shown.
const std::array<LoadedColumn, 7> kLoadedColumns{{
    {LOADED_COLUMN_OBJECT_NAME, "Object Name",
     [](const CAtomicLoadingInfoContainer& r) {
         // An object with no name is shown by its id in hex, so the first column is never blank.
         const std::string name = r.ObjectName();
         return name.empty() ? HexCell(r.ObjectId()) : name;
     }},
    {LOADED_COLUMN_OBJECT_ID, "Object ID", [](const CAtomicLoadingInfoContainer& r) { return HexCell(r.ObjectId()); }},
    {LOADED_COLUMN_DATA, "Data",
     [](const CAtomicLoadingInfoContainer& r) { return std::string(AtomicLoadingDataTypeName(r.DataType())); }},
    {LOADED_COLUMN_REFERENCE_COUNT, "Ref.Count",
     [](const CAtomicLoadingInfoContainer& r) { return Number(r.ReferenceCount()); }},
    {LOADED_COLUMN_LOAD_COUNT, "Load Count", [](const CAtomicLoadingInfoContainer& r) { return Number(r.LoadCount()); }},
    {LOADED_COLUMN_MEMORY, "Memory (Bytes)", [](const CAtomicLoadingInfoContainer& r) { return Number(r.ObjectSize()); }},
    {LOADED_COLUMN_TOTAL_MEMORY, "Total Memory (Bytes)",
     [](const CAtomicLoadingInfoContainer& r) { return Number(r.TotalSize()); }},
}};

}  // namespace

std::string LoadedObjectCellText(const CAtomicLoadingInfoContainer& record, std::int32_t column) {
    return ColumnCellText<CAtomicLoadingInfoContainer>(kLoadedColumns, record, column);
}

namespace {
// A loaded object has no event type.
constexpr std::uint32_t kViewerCriteria = LOADING_BY_OBJECT_ID | LOADING_BY_DATA_TYPE | LOADING_BY_OBJECT_NAME |
                                          LOADING_BY_LOAD_COUNT | LOADING_BY_REFERENCE_COUNT | LOADING_BY_LOAD_STATE;
}  // namespace

// The event type is outside kViewerCriteria, so a descriptor that uses it is not held against
// loaded objects by that criterion.
bool CAtomicLoadingViewerFilter::Match(const IFilteredRecord& record, const CFilterDescriptor& descriptor,
                                       bool* matched) {
    return MatchAtomicLoading(record, descriptor, kViewerCriteria, matched);
}

bool CAtomicLoadingViewerFilter::CanMatch(const CFilterDescriptor& descriptor) {
    return AtomicLoadingCanMatch(descriptor, kViewerCriteria);
}

void CAtomicLoadingViewerDoc::DefineColumns() {
    ::DefineColumns<CAtomicLoadingInfoContainer>(Columns(), kLoadedColumns);
}

// Kept as 0 or 1 in an int, the form both archives carry.
void CAtomicLoadingViewerDoc::SetAutoRefresh(bool on) {
    MarkModified();
    m_bAutoRefresh = on ? 1 : 0;
}

// 0 becomes 1 and 11 becomes 10.
void CAtomicLoadingViewerDoc::SetRefreshInterval(std::int32_t seconds) {
    MarkModified();
    // The spin control's "position plus change" can step past its range.
    m_nRefreshInterval = std::clamp(seconds, QV_MIN_REFRESH_SECONDS, QV_MAX_REFRESH_SECONDS);
}

// The column viewer's own data comes first; a nonzero result from it returns at once and the
// refresh fields are left as they were.
int CAtomicLoadingViewerDoc::SerializeXml(CConfigArchive& archive) {
    CConfigSection section(archive, "CAtomicLoadingViewerDoc");
    if (const int r = SerializeColumnViewerXml(archive)) return r;
    archive.SerializeI4("m_bAutoRefresh", &m_bAutoRefresh);
    archive.SerializeI4("m_nRefreshInterval", &m_nRefreshInterval);
    return 0;
}

void CAtomicLoadingViewerDoc::StoreArchive(CLegacyArchiveWriter& archive) const {
    StoreColumnViewerArchive(archive);
    archive.WriteUInt32(1);
    archive.WriteInt32(m_bAutoRefresh);
    archive.WriteInt32(m_nRefreshInterval);
}

// A null owner fails before anything is read. The owner is set before the column viewer's data is
// loaded, and the version word after that data must be 1.
int CAtomicLoadingViewerDoc::LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) {
    if (!owner) return LOAD_FAILED;
    SetOwner(owner);
    if (const int r = LoadColumnViewerArchive(archive)) return r;
    std::uint32_t version = 0;
    if (!archive.ReadUInt32(&version)) return LOAD_FAILED;
    if (version != 1) return LOAD_BAD_VERSION;
    return archive.ReadInt32(&m_bAutoRefresh) && archive.ReadInt32(&m_nRefreshInterval) ? LOAD_OK : LOAD_FAILED;
}

// Both sequences are ascending, so one pass pairs them. With m_shown {3,5,9} and the set {5,7}: 3
// goes to gone, 5 was shown and is updated if accepted, 7 is inserted if accepted, and 9 is added
// to gone after the loop. The totals use 64 bits so that many 32-bit sizes can add up without
// overflow; every object counts toward the total and only accepted ones toward the filtered total.
void CAtomicLoadingRefresh::Refresh(const CLoadedSet* loaded, CFilter* filter, ILoadedObjectTree& tree) {
    m_ullTotal = m_ullFiltered = 0;
    // Without a set the tree and m_shown keep their lines; only the totals reset.
    if (!loaded) return;
    tree.SetRedraw(false);
    std::vector<std::uint32_t> shown;
    shown.reserve(m_shown.size());
    std::vector<std::uint32_t> gone;  // shown, and no longer in the set
    auto before = m_shown.cbegin();
    for (const auto& [id, record] : *loaded) {
        for (; before != m_shown.cend() && *before < id; ++before) gone.push_back(*before);
        const bool wasShown = before != m_shown.cend() && *before == id;
        if (wasShown) ++before;
        // Without a filter every object is accepted.
        const bool accepted = !filter || filter->Accept(*record) != 0;
        if (accepted) {
            if (wasShown)
                tree.UpdateItem(*record);
            else
                tree.InsertItem(*record);
            // Ids are pushed in the set's ascending order, which keeps m_shown sorted for the next
            // walk and for IsShown.
            shown.push_back(id);
        } else if (wasShown) {
            tree.DeleteItem(id);
        }
        const std::uint32_t size = record->ObjectSize();
        m_ullTotal += size;
        if (accepted) m_ullFiltered += size;
    }
    // Shown ids above the set's last id were never reached by the loop.
    gone.insert(gone.end(), before, m_shown.cend());
    for (std::uint32_t id : gone) tree.DeleteItem(id);
    m_shown = std::move(shown);
    tree.SetRedraw(true);
}

// Valid only because m_shown stays ascending.
bool CAtomicLoadingRefresh::IsShown(std::uint32_t objectId) const {
    return std::binary_search(m_shown.begin(), m_shown.end(), objectId);
}

// A total of 4096 reads "Total Memory Usage (Bytes): 4096".
std::string CAtomicLoadingRefresh::TotalText() const {
    return FormatCell("%s %llu", "Total Memory Usage (Bytes):", static_cast<unsigned long long>(m_ullTotal));
}

std::string CAtomicLoadingRefresh::FilteredTotalText() const {
    return FormatCell("%s %llu", "Filtered Memory Usage (Bytes):", static_cast<unsigned long long>(m_ullFiltered));
}
