#pragma once
// File > Print, Print Preview and Print Setup: the selected tab's list printed as
// it is shown (see viewers/views/ListPrinting.h). One printer is kept for the run,
// so what Print Setup chose (paper, orientation, a PDF file) holds for the next
// print and preview.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QTableView;
class QWidget;

class CPrintCommands final : public QObject {
public:
    struct SHooks {
        // The list of the selected tab, or none; and the title printed on its pages.
        std::function<const QTableView*()> table;
        std::function<QString()> title;
        std::function<void(const std::string&)> status;
    };
    CPrintCommands(SHooks hooks, QWidget* parent);
    ~CPrintCommands() override;

    void Print();
    void Preview();
    void Setup();
    // Prints without a dialog on the printer as it is set up; the pages printed, 0
    // when there was nothing to print (said in the status line).
    int PrintNow();
    QPrinter& Printer() { return *m_printer; }

private:
    QWidget* Parent() const;

    SHooks m_hooks;
    std::unique_ptr<QPrinter> m_printer;
};
