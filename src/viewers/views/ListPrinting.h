#pragma once
// A list's rows printed as they are shown: its filter, its order, its shown columns
// in their order on screen, each column as wide as on screen (narrowed together
// when the page is narrower). Each page repeats the column titles and ends with the
// title and the page's number, so a long log printed out stays readable.

#include <QString>

class QPagedPaintDevice;
class QTableView;

// The number of pages painted; 0 when the device cannot be painted on.
int PrintShownRows(const QTableView& table, QPagedPaintDevice& device, const QString& title);
