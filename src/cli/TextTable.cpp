#include "cli/TextTable.h"

#include <algorithm>

#include "cli/CliOutput.h"

namespace {
// Cells are padded to their header's width, and to at least this.
constexpr std::size_t kMinCellWidth = 10;
constexpr std::size_t kTagWidth = 8;
}  // namespace

void AppendTextCell(std::string* line, const std::string& cell, std::size_t width) {
    *line += cell;
    if (cell.size() < width) line->append(width - cell.size(), ' ');
    *line += "  ";
}

void CTextTable::PrintRow(const char* tag, const CColumnSet& columns,
                          const std::function<std::string(std::int32_t)>& cell) {
    std::string header;
    AppendTextCell(&header, tag, kTagWidth);
    std::string row = header;
    for (std::int32_t id : columns.Order()) {
        const CLCColumnInfo* column = columns.Find(id);
        if (!column || !column->m_bIsVisible) continue;
        const std::string text = cell(id);
        std::size_t& width = m_widths[id];
        width = std::max({width, column->m_csHeader.size(), kMinCellWidth, text.size()});
        AppendTextCell(&header, column->m_csHeader, width);
        AppendTextCell(&row, text, width);
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    while (!header.empty() && header.back() == ' ') header.pop_back();
    // The header and its row as one write: no other line comes between them.
    if (header != m_header) {
        m_header = header;
        CCliOutput::Stdout().Lines(header + "\n" + row + "\n");
        return;
    }
    CCliOutput::Stdout().Line(row);
}
