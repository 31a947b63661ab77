#pragma once
// The atomic loading viewer: the engine's loaded set as a tree of objects with
// their load state, counts and memory, filtered by the viewer's filter, with the
// memory of all objects and of those shown below it. It refreshes when asked and,
// with "Auto-Refresh", every 1 to 10 seconds; the engine is asked on the
// engine-call thread and the tree follows when the answer is in.

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeView>
#include <memory>
#include <optional>

#include "live/AtomicLoadingCommander.h"
#include "live/views/LoadedObjectModel.h"
#include "live/views/PolledView.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "loggers/views/RowFilters.h"
#include "viewers/views/CopyableList.h"
#include "viewers/views/FilterBar.h"
#include "viewers/views/HeaderEditWatch.h"
#include "viewers/views/MessageTarget.h"
#include "viewers/views/ScreenStateView.h"
#include "viewers/SubjectChoice.h"

inline constexpr int ID_LOADED_REFRESH = 10008;
inline constexpr int ID_LOADED_EXPAND_ALL = 10010;
inline constexpr int ID_LOADED_COLLAPSE_ALL = 10011;
inline constexpr int ID_LOADED_AUTO_REFRESH = 1033;
inline constexpr int ID_LOADED_INTERVAL = 1036;
inline constexpr int ID_LOADED_COLUMN_FIRST = 10050;

class CAtomicLoadingViewer final : public CPolledView,
                                   public ICopyableList,
                                   public IScreenStateView,
                                   public ISubjectSource {
    Q_OBJECT
public:
    CAtomicLoadingViewer(CAtomicLoadingViewerDoc& document, CAtomicLoadingCommander& commander,
                         QWidget* parent = nullptr);
    // Saves the layout and switches the commander off.
    ~CAtomicLoadingViewer() override;

    // With poll: asks the engine, and the tree follows when it answered; without:
    // the tree follows the set last polled (after a filter change, a column shown).
    void Refresh(bool poll);
    void RunCommand(int id);
    std::unique_ptr<QMenu> BuildColumnMenu();
    // A right click on the objects: Copy, Export Selection..., "Filter to this
    // object" and the columns (only the column menu while no column is shown).
    std::unique_ptr<QMenu> BuildRowMenu();
    // A filter showing only the selected objects becomes current; the tree follows.
    void FilterToSelection();
    void SaveLayout();
    void StoreScreenState() override { SaveLayout(); }
    // An object that is an event's or a resource's data names that sound.
    CSubjectChoice& SubjectChoice() override { return m_subjectChoice; }
    // Selects the object's line; false when the tree shows none of it.
    bool SelectObject(std::uint32_t objectId);

    QTreeView* Tree() const { return m_tree; }
    CLoadedObjectModel* Model() const { return m_model; }
    QCheckBox* AutoRefreshBox() const { return m_autoRefresh; }
    QSpinBox* IntervalSpin() const { return m_interval; }
    QLabel* TotalLabel() const { return m_total; }
    QLabel* FilteredTotalLabel() const { return m_filteredTotal; }
    CFilterBar* FilterBar() const { return m_filterBar; }
    QAbstractItemView* CopyView() const override { return m_tree; }
    QString SelectionText() const override;

protected:
    // The tree follows the set the engine answered.
    void OnPolled() override { Refresh(false); }

private:
    void ShowColumn(std::int32_t id, bool fromMenu);
    void HideColumn(std::int32_t id);
    void OnAutoRefreshClicked(bool checked);
    std::optional<SChosenSubject> SubjectAt(int row) const;

    CAtomicLoadingViewerDoc& m_document;
    CAtomicLoadingCommander& m_commander;
    CAtomicLoadingRefresh m_refresh;
    bool m_bShowedCapture = false;  // the tree holds an open capture's state
    CMessageTarget m_window;
    QSpinBox* m_interval = nullptr;
    QCheckBox* m_autoRefresh = nullptr;
    CFilterBar* m_filterBar = nullptr;
    QTreeView* m_tree = nullptr;
    CLoadedObjectModel* m_model = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_filteredTotal = nullptr;
    std::optional<CHeaderEditWatch> m_headerWatch;  // from the tree's making on
    CSubjectChoice m_subjectChoice;
};
