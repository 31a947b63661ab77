/*
 * Paints a table view's model rows onto a paged device, using the view's visible columns in screen
 * order and at screen widths. The titles and footer lambdas share the painter, the running y and
 * the page count with the row loop. Each page therefore opens with bold titles and a rule, and
 * closes with the title and the page number.
 */
#include "viewers/views/ListPrinting.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace {

// One printed column: the model column it reads, and its width in device units after any scaling.
struct SPrintedColumn {
    int nLogical;
    int nWidth;
};

// The shown columns in their order on screen, scaled to the page's width when wider.
std::vector<SPrintedColumn> ShownColumns(const QTableView& table, int pageWidth) {
    const QHeaderView* header = table.horizontalHeader();
    std::vector<SPrintedColumn> columns;
    int total = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) continue;
        // A zero-width section still gets one unit, so every shown column counts in the total and
        // no width is zero.
        const int width = std::max(1, header->sectionSize(logical));
        columns.push_back({logical, width});
        total += width;
    }
    // Proportional narrowing with integer division: widths 300, 500 and 200 (total 1000) on an
    // 800-wide page become 240, 400 and 160. Flooring can leave the sum slightly short of the
    // page.
    if (total > pageWidth && total > 0)
        for (SPrintedColumn& column : columns) column.nWidth = std::max(1, column.nWidth * pageWidth / total);
    return columns;
}

}  // namespace

int PrintShownRows(const QTableView& table, QPagedPaintDevice& device, const QString& title) {
    const QAbstractItemModel* model = table.model();
    QPainter painter;
    if (!model || !painter.begin(&device)) return 0;
    QFont font = table.font();
    font.setPointSizeF(8.0);
    painter.setFont(font);
    QFont bold = font;
    bold.setBold(true);
    const QRect page = painter.viewport();
    // Measured against the device, so the line height is in the page's units; the extra two units
    // separate rows.
    const int line = QFontMetrics(font, &device).height() + 2;
    const int pageWidth = page.width();
    // Screen pixels to the device's: what fills the screen's width fills the page's.
    const std::vector<SPrintedColumn> columns = ShownColumns(table, pageWidth);
    // Rows stop two lines above the page's end: the footer takes the last line, and one line stays
    // free above it.
    const int bodyBottom = page.height() - 2 * line;

    int pages = 1;
    int y = 0;
    const auto titles = [&] {
        painter.setFont(bold);
        int x = 0;
        for (const SPrintedColumn& column : columns) {
            const QRect cell(x, y, column.nWidth - 4, line);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                             model->headerData(column.nLogical, Qt::Horizontal, Qt::DisplayRole).toString());
            x += column.nWidth;
        }
        y += line;
        painter.drawLine(0, y - 1, std::min(x, pageWidth), y - 1);
        painter.setFont(font);
    };
    const auto footer = [&] {
        painter.drawText(QRect(0, page.height() - line, pageWidth, line), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(QRect(0, page.height() - line, pageWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                         QString("Page %1").arg(pages));
    };
    titles();
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // A row that would reach into the footer's space starts a new page. The old page gets its
        // footer first, because footer reads pages before it is incremented.
        if (y + line > bodyBottom) {
            footer();
            device.newPage();
            ++pages;
            y = 0;
            titles();
        }
        int x = 0;
        for (const SPrintedColumn& column : columns) {
            const QString text = model->data(model->index(row, column.nLogical), Qt::DisplayRole).toString();
            const QRect cell(x, y, column.nWidth - 4, line);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
            x += column.nWidth;
        }
        y += line;
    }
    // With no rows, the single page still gets titles and a footer, and the result is 1.
    footer();
    painter.end();
    return pages;
}
