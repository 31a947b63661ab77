/*
 * Runs the print, preview and page setup dialogs over one high-resolution printer owned for this
 * object's life. It prints the table that the hooks return, with the title they give. When the
 * hooks give no table, Print and Preview only report that through the status hook and open no
 * dialog.
 */
#include "shell/views/PrintCommands.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

#include "viewers/views/ListPrinting.h"

namespace {
constexpr const char* kNoList = "Print: the selected tab shows no list of rows";
}  // namespace

CPrintCommands::CPrintCommands(SHooks hooks, QWidget* parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CPrintCommands::~CPrintCommands() = default;

QWidget* CPrintCommands::Parent() const { return qobject_cast<QWidget*>(parent()); }

int CPrintCommands::PrintNow() {
    const QTableView* table = m_hooks.table ? m_hooks.table() : nullptr;
    if (!table) {
        if (m_hooks.status) m_hooks.status(kNoList);
        return 0;
    }
    // PrintShownRows gives the page count; a result of 0 or less is reported as a printer that
    // cannot be used.
    const int pages = PrintShownRows(*table, *m_printer, m_hooks.title ? m_hooks.title() : QString());
    if (m_hooks.status)
        m_hooks.status(pages > 0 ? "Printed " + std::to_string(pages) + " page(s)" : "Print: the printer cannot be used");
    return pages;
}

void CPrintCommands::Print() {
    if (!m_hooks.table || !m_hooks.table()) {
        if (m_hooks.status) m_hooks.status(kNoList);
        return;
    }
    QPrintDialog dialog(m_printer.get(), Parent());
    if (dialog.exec() == QDialog::Accepted) PrintNow();
}

void CPrintCommands::Preview() {
    if (!m_hooks.table || !m_hooks.table()) {
        if (m_hooks.status) m_hooks.status(kNoList);
        return;
    }
    QPrintPreviewDialog dialog(m_printer.get(), Parent());
    // The preview asks for pages each time it repaints, so the table and title are fetched again
    // on every request rather than held from the check above.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        if (const QTableView* table = m_hooks.table ? m_hooks.table() : nullptr)
            PrintShownRows(*table, *printer, m_hooks.title ? m_hooks.title() : QString());
    });
    dialog.exec();
}

void CPrintCommands::Setup() {
    QPageSetupDialog dialog(m_printer.get(), Parent());
    dialog.exec();
}
