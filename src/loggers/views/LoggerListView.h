#pragma once
// A logger's list as the user sees it: a toolbar of four commands over a virtual
// table of the kept rows, newest on top, whose columns are shown, hidden and
// reordered through the header (drag and drop, and a menu on right click). The
// loggers differ only in their document and source and in their traits: their
// texts and their cells.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>

#include "loggers/LoggerRows.h"
#include "loggers/views/LoggerTableModel.h"
#include "viewers/views/CopyableList.h"
#include "viewers/views/MessageTarget.h"

struct SLoggerViewTraits {
    int nColumnCommandBase;  // the header menu's command for column i is this plus i
    int nColumnMargin;       // added to a header's text width for columns without a width
    // Tooltips of the toolbar's commands 9603 (empty history), 9600 (empty list),
    // 9601 (refresh) and 9602 (disable refresh), in this order.
    const char* pszTips[4];
    CLoggerRows::CellText cell;
};

inline constexpr int ID_EMPTY_LIST = 9600;
inline constexpr int ID_REFRESH = 9601;
inline constexpr int ID_DISABLE_REFRESH = 9602;
inline constexpr int ID_EMPTY_HISTORY = 9603;
inline constexpr int ID_HIDE_ALL_COLUMNS = 32787;
inline constexpr int ID_DISPLAY_ALL_COLUMNS = 32789;

class CLoggerListView : public QWidget, public ICopyableList {
    Q_OBJECT
public:
    // Shows the rows that the source hands to the viewer document's list.
    CLoggerListView(CLoggerViewerDoc& document, CLoggerSource& source, SLoggerViewTraits traits,
                    QWidget* parent = nullptr);
    ~CLoggerListView() override;

    // The layout on screen into the document (before a save, on destruction, before the column menu).
    void SaveLayout();
    // The header's column menu, built afresh (the layout is saved first).
    std::unique_ptr<QMenu> BuildColumnMenu();
    void RunCommand(int id);

    // What pressing the "source off" bar does: switches the source on as the
    // navigator would (and remembers it with the project); the engine's result.
    void SetSwitchOn(std::function<RpcResult()> switchOn) { m_switchOn = std::move(switchOn); }
    // The bar over the list while the source is off; hidden while it is on.
    QPushButton* SourceOffBar() const { return m_sourceOff; }
    // Shows the source's state; a timer calls it, tests too.
    void UpdateSourceState();

    QAbstractItemView* CopyView() const override { return m_table; }
    QString SelectionText() const override;

    QTableView* Table() const { return m_table; }
    CLoggerTableModel* Model() const { return m_model; }
    CLoggerRows& Rows() { return *m_rows; }
    QAction* Action(int id) const;
    IMessageTarget& Window() { return m_window; }

private:
    void OnMessage(std::uint32_t message, std::uintptr_t wParam);
    void ShowColumn(std::int32_t id);
    void HideColumn(std::int32_t id);
    void ShowHeaderMenu(const QPoint& at);
    void OnSourceOffPressed();
    // "Disable refresh" shows pressed, and the window title (the tab) says "paused".
    void UpdatePausedState();
    // Rows announced above the rows on screen move the view down with them, so that
    // a reader scrolled into the list keeps reading the same rows; at the top the
    // list follows the newest.
    void KeepRowsInPlace();
    // Columns shown at their header's width for want of one (a new project) widen
    // once, to their header or the widest of the first rows' cells, whichever is
    // wider; widths from the project are left as they are.
    void FitUnsizedColumns(int firstRow, int lastRow);

    const SLoggerViewTraits m_traits;
    CLoggerViewerDoc& m_viewerDoc;
    CLoggerSource& m_source;
    std::function<RpcResult()> m_switchOn;
    QPushButton* m_sourceOff = nullptr;
    bool m_bAtTop = true;   // before the rows being announced came
    int m_nPendingShift = 0;  // rows to move down once the scroll range has grown
    std::vector<std::int32_t> m_unsized;  // column ids still at their header's width
    CMessageTarget m_window;
    std::unique_ptr<CLoggerRows> m_rows;
    CLoggerTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
};
