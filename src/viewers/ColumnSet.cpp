/*
 * Keeps a list's columns in a vector sorted by id and searched by binary search, with a separate
 * vector of ids for display order. Define builds the columns from a table, SaveLayout writes back
 * what a view shows, and the XML and legacy forms save and restore visibility, widths and order.
 * HideAll, SetOrder, Clear and SaveLayout call the modified hook; Define and the loaders do not.
 */
#include "viewers/ColumnSet.h"

#include <algorithm>
#include <cstdio>

#include "base/StringTable.h"

namespace {
constexpr std::int32_t kDefaultLoadedWidth = 40;
// A column count no list comes near; a larger one marks a damaged block.
constexpr std::uint32_t kMaxColumns = 4096;
}  // namespace

void CColumnSet::Define(const std::vector<Definition>& table) {
    std::vector<HeaderDefinition> headers;
    // Each string id becomes its header text through QvString, then the header form does the work.
    for (const Definition& d : table) headers.push_back({QvString(d.nStringId), d.nColumnId});
    Define(headers);
}

void CColumnSet::Define(const std::vector<HeaderDefinition>& table) {
    // Only the order is emptied: a column defined before with the same id is replaced by Put, but
    // one missing from the new table stays in m_columns while leaving the order.
    m_order.clear();
    m_columns.reserve(m_columns.size() + table.size());
    for (const HeaderDefinition& d : table) {
        CLCColumnInfo column;
        column.m_nId = d.nColumnId;
        column.m_csHeader = d.pszHeader;
        Put(std::move(column));
        m_order.push_back(d.nColumnId);
    }
}

void CColumnSet::Put(CLCColumnInfo column) {
    // lower_bound keeps m_columns sorted, which Find relies on: with ids 1, 3, 7, putting 5
    // inserts it before 7.
    const auto at = std::lower_bound(m_columns.begin(), m_columns.end(), column.m_nId,
                                     [](const CLCColumnInfo& c, std::int32_t id) { return c.m_nId < id; });
    // A replaced column takes the new width, header and visibility; nothing of the old one is
    // kept.
    if (at != m_columns.end() && at->m_nId == column.m_nId)
        *at = std::move(column);
    else
        m_columns.insert(at, std::move(column));
}

CLCColumnInfo* CColumnSet::Find(std::int32_t id) {
    const auto at = std::lower_bound(m_columns.begin(), m_columns.end(), id,
                                     [](const CLCColumnInfo& c, std::int32_t key) { return c.m_nId < key; });
    // The pointer is into the vector, so an insert by Put that reallocates leaves it dangling.
    return at != m_columns.end() && at->m_nId == id ? &*at : nullptr;
}

const CLCColumnInfo* CColumnSet::Find(std::int32_t id) const { return const_cast<CColumnSet*>(this)->Find(id); }

void CColumnSet::HideAll() {
    for (CLCColumnInfo& column : m_columns) column.m_bIsVisible = 0;
    Modified();
}

void CColumnSet::SetOrder(const std::vector<std::int32_t>& ids) {
    m_order = ids;
    Modified();
}

void CColumnSet::Clear() {
    m_columns.clear();
    m_order.clear();
    Modified();
}

void CColumnSet::SaveLayout(const std::vector<std::pair<std::int32_t, std::int32_t>>& shown) {
    HideAll();
    // Every position is reset first so that columns missing from shown end up at -1.
    for (CLCColumnInfo& column : m_columns) column.m_nDisplayPosition = -1;
    std::vector<std::int32_t> order;
    for (std::size_t p = 0; p < shown.size(); ++p) {
        CLCColumnInfo* column = Find(shown[p].first);
        // An id with no defined column is skipped; positions keep their index in shown, so
        // {(4,80),(9,60),(2,50)} with 9 undefined puts column 4 at 0, column 2 at 2 and the order
        // {4,2}.
        if (!column) continue;
        column->m_nWidth = shown[p].second;
        column->m_bIsVisible = 1;
        column->m_nDisplayPosition = static_cast<std::int32_t>(p);
        order.push_back(column->m_nId);
    }
    SetOrder(order);
}

std::int32_t CColumnSet::ShownWidth(const CLCColumnInfo& column,
                                    const std::function<int(const std::string&)>& textWidth, int margin) {
    // A header 70 wide with margin 16 gives 86 when no width is set.
    return column.m_nWidth != 0 ? column.m_nWidth : textWidth(column.m_csHeader) + margin;
}

void CColumnSet::SerializeXml(CConfigArchive& archive) {
    int index = 0;
    for (CLCColumnInfo& column : m_columns) {
        // Sections are numbered by position in id order, not by id, so loading matches them to
        // columns by position and needs the same columns defined.
        CConfigSection section(archive, "CLCColumnInfo", index++);
        if (archive.IsLoading()) {
            // A column the file does not mention keeps its definition (shown at its
            // text width); one it mentions without a width gets 40.
            if (archive.InMissingSection()) continue;
            // A mentioned column with no visibility value is shown.
            column.m_bIsVisible = archive.ReadI4("m_bIsVisible", 1);
            column.m_nWidth = archive.ReadI4("m_nWidth", kDefaultLoadedWidth);
        } else {
            archive.WriteI4("m_bIsVisible", column.m_bIsVisible);
            archive.WriteI4("m_nWidth", column.m_nWidth);
        }
    }
    if (!archive.IsLoading()) {
        archive.WriteI4("visibleCount", static_cast<std::int32_t>(m_order.size()));
        for (std::size_t p = 0; p < m_order.size(); ++p)
            archive.WriteI4("m_columnOrder_" + std::to_string(p), m_order[p]);
        return;
    }
    // When the file has no count, every defined column's position is read.
    std::int32_t count = archive.ReadI4("visibleCount", static_cast<std::int32_t>(m_columns.size()));
    // An order longer than the defined columns, or negative, cannot be right.
    if (count < 0 || static_cast<std::size_t>(count) > m_columns.size()) count = static_cast<std::int32_t>(m_columns.size());
    // New slots start at 0 and each position falls back to its current value, so an id missing
    // from the file keeps the order Define set.
    m_order.resize(static_cast<std::size_t>(count), 0);
    for (std::size_t p = 0; p < m_order.size(); ++p)
        m_order[p] = archive.ReadI4("m_columnOrder_" + std::to_string(p), m_order[p]);
}

void CColumnSet::StoreLegacy(CLegacyArchiveWriter& archive) const {
    // The block version comes first; LoadLegacy answers 2 for any other.
    archive.WriteUInt32(1);
    archive.WriteCount(static_cast<std::uint32_t>(m_columns.size()));
    for (const CLCColumnInfo& column : m_columns) {
        // Each column carries its own version as well.
        archive.WriteUInt32(1);
        archive.WriteInt32(column.m_nId);
        archive.WriteString(column.m_csHeader);
        archive.WriteInt32(column.m_bIsVisible);
        archive.WriteInt32(column.m_nWidth);
    }
    archive.WriteCount(static_cast<std::uint32_t>(m_order.size()));
    for (std::int32_t id : m_order) archive.WriteInt32(id);
}

int CColumnSet::LoadLegacy(CLegacyArchiveReader& archive) {
    std::uint32_t version = 0, count = 0;
    if (!archive.ReadUInt32(&version)) return 3;
    if (version != 1) return 2;
    // A count over 4096 is refused before any column is read.
    if (!archive.ReadCount(&count) || count > kMaxColumns) return 3;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t columnVersion = 0;
        CLCColumnInfo column;
        if (!archive.ReadUInt32(&columnVersion)) return 3;
        if (columnVersion != 1) return 2;  // the rest of the block cannot be read reliably
        if (!archive.ReadInt32(&column.m_nId) || !archive.ReadString(&column.m_csHeader) ||
            !archive.ReadInt32(&column.m_bIsVisible) || !archive.ReadInt32(&column.m_nWidth))
            return 3;
        // Put lets the stored header, visibility and width override a defined column with the same
        // id; defined columns the block does not name keep their definition.
        Put(std::move(column));
    }
    std::uint32_t length = 0;
    if (!archive.ReadCount(&length) || length > kMaxColumns) return 3;
    // The length was bounded above, so this allocates at most 4096 ids.
    std::vector<std::int32_t> order(length);
    for (std::int32_t& id : order)
        if (!archive.ReadInt32(&id)) return 3;
    // The order is replaced only once every id has been read; on an earlier failure the columns
    // already Put stay changed and the old order remains.
    m_order = std::move(order);
    return 0;
}
