#pragma once
// What a logger view shows, without the widgets: the rows it keeps (newest on
// top), how records reach them from the source's queue (at most 51 per wake-up,
// the rest after a re-posted message), and the view's commands: refresh from
// history, empty the list, empty the history, switch live updates off. A view
// (or quorvel-cli) owns one, gives it its window and paints its cells.
//
// A row is the sequence of its record in the source, four bytes from the rows'
// base: the record stays in the source's slots (kept there for the rows even when
// the history lets it go) and is made again when a cell is painted.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loggers/LoggerSource.h"
#include "loggers/LoggerTimeRange.h"
#include "loggers/LoggerViewerDoc.h"
#include "loggers/RowSequences.h"


// Told when the rows change, so that a virtual list can follow.
struct ILoggerRowsObserver {
    virtual void RowsInsertedAtTop(std::size_t count) = 0;
    virtual void RowsReset() = 0;
    // The oldest rows went (their records dropped for the history's memory budget).
    virtual void RowsRemovedAtBottom(std::size_t /*count*/) { RowsReset(); }

protected:
    ~ILoggerRowsObserver() = default;
};

class CLoggerRows {
public:
    using CellText = std::function<std::string(const CInfoContainer&, std::int32_t column)>;

    // The source wakes the window with queueMessage (each logger's view has its own).
    CLoggerRows(CLoggerViewerDoc& document, CLoggerSource& source, IMessageTarget& window, CellText cell,
                std::uint32_t queueMessage = WM_INFO_QUEUE)
        : m_document(document), m_source(source), m_window(window), m_cell(std::move(cell)),
          m_ulQueueMessage(queueMessage) {}
    ~CLoggerRows();
    CLoggerRows(const CLoggerRows&) = delete;
    CLoggerRows& operator=(const CLoggerRows&) = delete;

    void SetObserver(ILoggerRowsObserver* observer) { m_pObserver = observer; }

    // The view was created: live updates and the history, if the document wants them.
    void Start();
    // The view goes: no more records for it.
    void Stop();

    // The window's queue message; records handled. A message with the id of
    // a queue the rows no longer hold (replaced by a refresh, or stopped) is ignored.
    std::size_t OnQueueMessage(std::uintptr_t wParam);
    void Refresh();
    void DisableRefresh();
    // Rows whose records the source dropped for its memory budget go, oldest first;
    // how many. Done before each take of records, and by a paused list's owner now and then.
    std::size_t DropGoneRows();
    void EmptyList();
    void EmptyHistory() { m_source.EmptyHistory(); }
    // After the columns changed: the kept rows drawn again, unchanged.
    void Redisplay();

    // Only records made in these seconds of the day are kept, new ones too (the
    // history keeps them all); none: every record. A live list reads its history
    // again through the new range, as Refresh does; a paused list stays paused, its
    // rows narrowed to the range at once and brought back by its next Refresh.
    void SetTimeRange(std::optional<CSecondsOfDaySet> range);
    const std::optional<CSecondsOfDaySet>& TimeRange() const { return m_timeRange; }
    // The row (0 the newest) made nearest this time of day, in milliseconds since midnight.
    std::optional<std::size_t> NearestRow(std::int64_t msOfDay) const;

    std::uint32_t QueueMessage() const { return m_ulQueueMessage; }
    std::size_t RowCount() const { return m_rows.size(); }
    // Row 0 is the newest; its record made for the caller, or none if the source lost it.
    TInfoPtr<CInfoContainer> Row(std::size_t row) const { return m_source.MakeRecord(Sequence(row)); }
    std::string Cell(std::size_t row, std::int32_t column) const;
    // The source's sequence of a row's record.
    std::uint64_t Sequence(std::size_t row) const { return m_ullBase + m_rows[m_rows.size() - 1 - row]; }

private:
    // Whether the record was kept.
    bool AddRecord(std::uint64_t sequence, const CInfoContainer& record);
    // Whether the row was kept.
    bool AddRow(std::uint64_t sequence);
    void ReleaseRows();
    void Subscribe();
    // Tells the source which records the rows need kept.
    void PinRows();

    CLoggerViewerDoc& m_document;
    CLoggerSource& m_source;
    IMessageTarget& m_window;
    CellText m_cell;
    const std::uint32_t m_ulQueueMessage;
    ILoggerRowsObserver* m_pObserver = nullptr;
    std::shared_ptr<CInfoQueue> m_queue;  // while live updates are on
    CRowSequences m_rows;  // sequences from m_ullBase, oldest first
    std::uint64_t m_ullBase = 0;
    std::optional<CSecondsOfDaySet> m_timeRange;
};
