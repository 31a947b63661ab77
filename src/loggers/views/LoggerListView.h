#pragma once
// A logger's list as the user sees it: a toolbar of four commands over a virtual
// table of the kept rows, newest on top, whose columns are shown, hidden and
// reordered through the header (drag and drop, and a menu on right click). The
// loggers differ only in their document and source and in their traits: their
// command numbers, queue message, texts and cells, and a menu on their rows.

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "loggers/LoggerRows.h"
#include "loggers/views/HistoryBudgetBar.h"
#include "loggers/views/LoggerTableModel.h"
#include "loggers/views/RowFilters.h"
#include "loggers/views/SourceOffBar.h"
#include "loggers/views/TimeRangeBar.h"
#include "viewers/views/ColumnLayout.h"
#include "viewers/views/CopyableList.h"
#include "viewers/views/ExportableList.h"
#include "viewers/views/FilterBar.h"
#include "viewers/views/MessageTarget.h"
#include "viewers/views/MouseHold.h"
#include "viewers/views/ScreenStateView.h"
#include "viewers/SubjectChoice.h"
#include "viewers/TimeLink.h"

// A logger's toolbar commands are its first command plus these.
enum ELoggerCommand : int {
    LOGGER_EMPTY_LIST = 0,
    LOGGER_REFRESH = 1,
    LOGGER_DISABLE_REFRESH = 2,
    LOGGER_EMPTY_HISTORY = 3,
};

struct SLoggerViewTraits {
    int nFirstCommand;       // 9600 for the event logger, 9700 resources, 9900 atomic loading
    int nColumnCommandBase;  // the header menu's command for column i is this plus i
    int nColumnMargin;       // added to a header's text width for columns without a width
    std::uint32_t ulQueueMessage;  // what the source posts to the view's window
    // Tooltips of the toolbar's commands: empty history, empty list, refresh and
    // disable refresh, in this order.
    const char* pszTips[4];
    CLoggerRows::CellText cell;
    // "Filter to this ..." on the rows; none for a logger without it.
    const SRowFilter* pRowFilter = nullptr;
    // The sound a record names, for the inspector; none when it names none.
    std::optional<SChosenSubject> (*subjectOf)(const CInfoContainer& record) = nullptr;
};

// The event logger's commands.
inline constexpr int ID_EMPTY_LIST = 9600;
inline constexpr int ID_REFRESH = 9601;
inline constexpr int ID_DISABLE_REFRESH = 9602;
inline constexpr int ID_EMPTY_HISTORY = 9603;

class CLoggerListView : public QWidget,
                        public ICopyableList,
                        public IExportableList,
                        public IScreenStateView,
                        public ISubjectSource,
                        private ITimeLinkWatcher {
    Q_OBJECT
public:
    // Shows the rows that the source hands to the viewer document's list.
    CLoggerListView(CLoggerViewerDoc& document, CLoggerSource& source, SLoggerViewTraits traits,
                    QWidget* parent = nullptr);
    ~CLoggerListView() override;

    // The layout on screen into the document (before a save, on destruction, before the column menu).
    void SaveLayout() { m_layout->SaveLayout(); }
    void StoreScreenState() override { SaveLayout(); }
    // The header's column menu, built afresh (the layout is saved first).
    std::unique_ptr<QMenu> BuildColumnMenu();
    // A toolbar command (the traits' numbers) or a column menu command.
    void RunCommand(int id);
    int CommandId(ELoggerCommand command) const { return m_traits.nFirstCommand + command; }

    // The menu of a right click on the rows: Copy, Export Selection..., "Filter to
    // this ...", the logger's own items for the rows selected (newest first), if it
    // has any, and the columns (only the column menu while no column is shown).
    using RowMenu = std::function<void(QMenu& menu, const std::vector<const CInfoContainer*>& selected)>;
    void SetRowMenu(RowMenu rowMenu) { m_rowMenu = std::move(rowMenu); }
    std::unique_ptr<QMenu> BuildRowMenu();
    // A filter showing only the records of the selected rows' ids becomes current,
    // and the list reads the history again through it.
    void FilterToSelection();
    // The records of the selected rows, as shown, top first.
    std::vector<TInfoPtr<CInfoContainer>> SelectedRecords() const;

    // What pressing the "source off" bar does: switches the source on as the
    // navigator would (and remembers it with the project); the engine's result.
    void SetSwitchOn(std::function<RpcResult()> switchOn) { m_sourceOff->SetSwitchOn(std::move(switchOn)); }
    // The bar over the list while the source is off; hidden while it is on.
    CSourceOffBar* SourceOffBar() const { return m_sourceOff; }
    // Shows the source's state; a timer calls it, tests too.
    void UpdateSourceState() { m_sourceOff->UpdateState(); }
    // The bar saying how many of the history's records its memory budget let go;
    // hidden while none did.
    CHistoryBudgetBar* HistoryBudgetBar() const { return m_budgetBar; }
    // Twice a second (a timer; tests too): the bar follows the count, and a paused
    // list lets go of its rows whose records the budget dropped (a live one does so
    // as it takes records).
    void UpdateHistoryBudget();
    // The bar naming the current filter; turning it off shows the history again.
    CFilterBar* FilterBar() const { return m_filterBar; }

    // The project's time link, which the list follows from now on (none: no more):
    // only the rows of its range are kept, and a moment it scrolls to selects the
    // row made nearest it. The link outlives the list.
    void SetTimeLink(CTimeLink* link);
    // The bar naming the range, whose "Show All" clears it on the link.
    CTimeRangeBar* TimeRangeBar() const { return m_timeRangeBar; }

    QAbstractItemView* CopyView() const override { return m_table; }
    std::size_t WriteRows(std::ostream& out, EExportFormat format) const override;
    QString SelectionText() const override;

    // The current row follows the selection to the inspector; "Inspect" on the rows.
    CSubjectChoice& SubjectChoice() override { return m_subjectChoice; }
    // Selects and shows the newest row whose record has the key (an event's or a
    // resource's id), and again as rows arrive for the next two seconds (a list just
    // opened reads its history meanwhile, oldest first); false when no row has it yet.
    bool SelectNewestWithKey(std::uint32_t key);

    QTableView* Table() const { return m_table; }
    const QTableView* ShownTable() const override { return m_table; }
    CLoggerTableModel* Model() const { return m_model; }
    CLoggerRows& Rows() { return *m_rows; }
    QAction* Action(int id) const;
    IMessageTarget& Window() { return m_window; }

private:
    void OnTimeRangeChanged() override;
    void OnScrollToTime(std::int64_t ms) override;
    void OnMessage(std::uint32_t message, std::uintptr_t wParam);
    void ShowHeaderMenu(const QPoint& at);
    // "Disable refresh" shows pressed, and the window title (the tab) says "paused".
    void UpdatePausedState();
    // Rows announced above the rows on screen move the view down with them, so that
    // a reader scrolled into the list, or holding a selection, keeps the same rows
    // under the eyes and the mouse (a Shift-click then picks the rows aimed at); at
    // the top with nothing selected the list follows the newest. While a mouse
    // button is held on the rows, new rows wait for its release.
    void KeepRowsInPlace();
    void SelectModelRow(int row);
    bool SelectNewestRowWithKey(std::uint32_t key);
    std::optional<SChosenSubject> SubjectAt(int row) const;
    const SLoggerViewTraits m_traits;
    CLoggerViewerDoc& m_viewerDoc;
    CLoggerSource& m_source;
    RowMenu m_rowMenu;
    CSourceOffBar* m_sourceOff = nullptr;
    CHistoryBudgetBar* m_budgetBar = nullptr;
    CFilterBar* m_filterBar = nullptr;
    CTimeRangeBar* m_timeRangeBar = nullptr;
    CTimeLink* m_timeLink = nullptr;
    bool m_bAtTop = true;   // before the rows being announced came, with nothing selected
    int m_nPendingShift = 0;  // rows to move down once the scroll range has grown
    CMessageTarget m_window;
    std::unique_ptr<CLoggerRows> m_rows;
    CLoggerTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    std::unique_ptr<CColumnLayout> m_layout;
    CMouseHold* m_hold = nullptr;
    CSubjectChoice m_subjectChoice;
    struct SKeyToSelect {
        std::uint32_t ulKey;
        std::chrono::steady_clock::time_point until;
    };
    std::optional<SKeyToSelect> m_keyToSelect;
};
