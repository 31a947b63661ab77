// The list viewers on the offscreen platform: each fills live against norvsim
// from the navigator's tabs; the polled ones against the fake engine, where a
// test can choose the engine's answers and hold them back as a game stopped at a
// breakpoint would. Every list's columns reach the project file and mark it
// modified; a paused logger resumes from the filter pane.

#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QMenu>
#include <QtTest>

#include "live/views/AtomicLoadingViewer.h"
#include "live/views/ObjectViewer.h"
#include "live/views/VoiceListView.h"
#include "loggers/views/LoggerFilterViews.h"
#include "loggers/views/LoggerViews.h"
#include "mixer/SendToMixerMenu.h"
#include "remote/QuorvelFactories.h"
#include "shell/views/MainFrame.h"
#include "shell/views/QuorvelView.h"
#include "support/AppSession.h"
#include "support/FakeEngine.h"
#include "support/FakeEngineHost.h"
#include "support/ServingPeer.h"
#include "support/TestProject.h"
#include "viewers/views/ListFindBar.h"
#include "viewers/views/ListRowMenu.h"

namespace {

// Looks a command's action up by its object name, the decimal command id. QObject::findChild
// searches recursively by default, so an action parented under a submenu of the menu is found too.
// A null result is how callers assert that a command is absent, as at 818.
QAction* FindAction(const QMenu& menu, int id) { return menu.findChild<QAction*>(QString::number(id)); }

// A commander's project against the fake engine, calling it from an engine-call thread.
struct FakeEngineProject {
    // Resets the process-wide FakeEngineLog first, so every project starts from two voices
    // numbered from 1 and an empty loaded set, whatever an earlier slot left there. The host is
    // filled only after engine, caller and callThread are fully constructed, which their
    // declaration order below guarantees.
    FakeEngineProject() {
        FakeEngineLog::Get().Clear();
        FakeEngineLog::Get().voiceCount = 2;
        FakeEngineLog::Get().firstVoiceId = 1;
        FakeEngineLog::Get().SetLoaded({});
        host.pInstance = caller.Instance();
        host.lPort = engine.Port();
        host.pCallThread = &callThread;
    }
    // Opens the gate before any member is destroyed, so a call still held back by CloseGate, as at
    // 341, can finish instead of blocking teardown.
    ~FakeEngineProject() { FakeEngineLog::Get().OpenGate(); }

    // Declared before the other members so it is built first and destroyed last; the caller and
    // host reach the engine through its port.
    ServingPeer engine{FactoryList{CreateFakeEngineFactory()}};
    CallingPeer caller{FactoryList{CreateQuorvelFactory()}};
    CEngineCallThread callThread;
    // Receives its instance, port and call thread only in the constructor body; any commander
    // given &host before that body has run would see it empty.
    FakeEngineHost host;
};

// A viewer of a polled commander on the fake engine, with its document.
template <class Doc, class Commander, class View>
struct TFakeEngineViewer {
    // Members are built in declaration order, so project, owner and document all exist here, and
    // commander already holds &project.host.
    TFakeEngineViewer() { document.Initialise(&owner); }
    // Each call destroys any earlier view and builds a new one over the same document and
    // commander. Callers keep the returned reference only until view is reset, as at 304.
    View& Open() {
        view = std::make_unique<View>(document, commander);
        return *view;
    }
    FakeEngineProject project;
    CTestProject owner;
    Doc document;
    Commander commander{&project.host};
    // Declared last so it is destroyed first, while the document and commander it was built over
    // still exist.
    std::unique_ptr<View> view;
};

// One list of an open viewer: its header, the layout its document keeps, and its
// column menu's command for a column.
struct ShownList {
    const char* name;
    // The header whose moves and resizes the slots below drive like a user's drag; for a tree it
    // is the tree's own header.
    QHeaderView* header;
    CColumnSet* columns;
    // Routes a column-menu command to the widget owning the list. For the object viewer's two
    // lists that widget is the list itself, not the viewer.
    std::function<void(int)> runCommand;
    // The column menu's command for column id c is commandBase + c, as used at 427.
    int commandBase;
};

// The lists of every viewer with columns, each opened in its tab.
std::vector<ShownList> OpenEveryList(Session& session) {
    CQuorvelDoc& document = session.Document();
    auto* events = session.Open<CEventLoggerView>("CEventLoggerView");
    auto* loaded = session.Open<CAtomicLoadingViewer>("CAtomicLoadingViewer");
    auto* objects = session.Open<CObjectViewer>("CObjectViewer");
    auto* voices = session.Open<CVoiceListView>("CVoiceListView");
    if (!events || !loaded || !objects || !voices) return {};
    // Builds the entry for a CRecordListView from its table's horizontal header, and captures the
    // list so its commands run on the list itself.
    const auto recordList = [](const char* name, CRecordListView* list, CColumnSet& columns, int base) {
        return ShownList{name, list->Table()->horizontalHeader(), &columns, [list](int id) { list->RunCommand(id); }, base};
    };
    return {
        {"event logger", events->Table()->horizontalHeader(),
         &document.ViewerDoc<CEventLoggerViewerDoc>(VIEWER_EVENT_LOGGER)->Columns(),
         [events](int id) { events->RunCommand(id); }, 9650},
        {"atomic loading viewer", loaded->Tree()->header(),
         &document.ViewerDoc<CAtomicLoadingViewerDoc>(VIEWER_ATOMIC_LOADING_VIEWER)->Columns(),
         [loaded](int id) { loaded->RunCommand(id); }, ID_LOADED_COLUMN_FIRST},
        recordList("micros", objects->MicroList(), document.ViewerDoc<CObjectViewerDoc>(VIEWER_OBJECTS)->MicroColumns(),
                   ID_MICRO_COLUMN_FIRST),
        recordList("objects", objects->ObjectList(),
                   document.ViewerDoc<CObjectViewerDoc>(VIEWER_OBJECTS)->ObjectColumns(), ID_OBJECT_COLUMN_FIRST),
        recordList("voices", voices->List(), document.ViewerDoc<CVoiceListViewDoc>(VIEWER_VOICE_LIST)->Columns(),
                   ID_VOICE_COLUMN_FIRST),
    };
}

// Every record shares one data type and load and reference counts of 1; only id, size and the
// unloaded flag differ between calls. The flag defaults to 1, and 275 passes 0 to mark a changed
// record.
CNorvLoadedObjectRecord Loaded(std::uint32_t id, std::uint32_t size, std::uint32_t unloaded = 1) {
    // Wire order: id, data type, load count, reference count, unloaded flag, size.
    return {id, 0x20000000, 1, 1, unloaded, size};
}

}  // namespace

class ListViewersTest : public QObject {
    Q_OBJECT
private slots:
    void everyViewerOfTheNavigatorFillsLive() {
        SimOptions options = RunningSimulator::Defaults();
        // Fifty loaded objects and twenty voices set the minimum counts checked at 197 and 194.
        options.scale.ulLoaded = 50;
        options.scale.ulVoices = 20;
        RunningSimulator engine(options);
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        CQuorvelDoc& document = session.Document();
        // Both logger modules are switched on before their views open; a result other than
        // RpcResult(0) fails the slot here.
        for (int kind : {VIEWER_RESOURCE_LOGGER, VIEWER_ATOMIC_LOADING_LOGGER})
            QCOMPARE(document.SwitchModule(kind, true), RpcResult(0));

        auto* resources = session.Open<CResourceLoggerView>("CResourceLoggerView");
        auto* loading = session.Open<CAtomicLoadingLoggerView>("CAtomicLoadingLoggerView");
        auto* loaded = session.Open<CAtomicLoadingViewer>("CAtomicLoadingViewer");
        auto* objects = session.Open<CObjectViewer>("CObjectViewer");
        auto* voices = session.Open<CVoiceListView>("CVoiceListView");
        QVERIFY(resources && loading && loaded && objects && voices);
        // Exactly one tab per opened viewer, so no viewer opened a second tab and none failed
        // silently.
        QCOMPARE(session.Frame().View().Tabs()->count(), 5);

        // The logger feeds get a ten-second window, longer than the polled lists below, and more
        // than two rows must arrive before row 0 is read.
        QTRY_VERIFY_WITH_TIMEOUT(resources->Model()->rowCount() > 2, 10000);
        QVERIFY(resources->Model()->index(0, RESOURCE_COLUMN_TYPE).data().toString().startsWith("RES_"));
        QTRY_VERIFY_WITH_TIMEOUT(loading->Model()->rowCount() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(objects->ObjectList()->Model()->rowCount() == 5, 5000);
        QCOMPARE(objects->MicroList()->Model()->rowCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(voices->List()->Model()->rowCount() >= 20, 5000);
        // The loaded set is asked for on demand.
        loaded->RunCommand(ID_LOADED_REFRESH);
        // The loaded set fills only after the refresh command, so the wait starts here.
        QTRY_VERIFY_WITH_TIMEOUT(loaded->Model()->rowCount() >= 50, 5000);
        // Over 2 GiB in all, said in full.
        const QString total = loaded->TotalLabel()->text();
        // The prefix is 28 characters, so mid(28) is the number alone. toULongLong gives 0 for
        // anything that is not all digits, so a malformed label also fails the comparison. Above
        // 1<<31 means the total is printed as its full 64-bit value.
        QVERIFY2(total.startsWith("Total Memory Usage (Bytes): ") && total.mid(28).toULongLong() > (1ull << 31),
                 qPrintable(total));
        for (int row = 0; row < loaded->Model()->rowCount(); ++row)
            QVERIFY(!loaded->Model()->index(row, 0).data().toString().isEmpty());

        // "Send to Mixer": grayed out without a selection; a row goes to a line once.
        CResourceMixerViewerDoc* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
        // The current preset is required because "Send to Mixer" writes into its lines; LineAt(0)
        // is read at 224.
        QVERIFY(mixer && mixer->CurrentPreset());
        resources->Table()->clearSelection();
        // The row menu's enabled states are decided when it is built, so with the selection
        // cleared the send submenu comes out disabled.
        std::unique_ptr<QMenu> menu = resources->BuildRowMenu();
        QMenu* send = menu->findChild<QMenu*>("sendToMixer");
        QVERIFY(send);
        QVERIFY(!send->isEnabled());
        resources->Table()->selectRow(0);
        // Remembers the selected resource's id, so the mixer line can be checked against it after
        // the send.
        const std::uint32_t chosen = static_cast<const CResourceInfoContainer*>(resources->SelectedRecords().at(0).get())->ResourceId();
        // Rebuilt after selecting row 0, because the menu from 209 still reflects the empty
        // selection.
        menu = resources->BuildRowMenu();
        send = menu->findChild<QMenu*>("sendToMixer");
        QVERIFY(send->isEnabled());
        QCOMPARE(menu->findChild<QAction*>("filterToRows")->text(), QString("Filter to this resource"));
        QVERIFY(menu->findChild<QAction*>("copyRows")->isEnabled());
        // The first mixer line's action is the one whose object name is ID_SEND_TO_MIXER_FIRST;
        // each send command is looked up by its id.
        QAction* line = FindAction(*send, ID_SEND_TO_MIXER_FIRST);
        QVERIFY(line);
        line->trigger();
        // A second send of the same row; 225 then finds one module, so a resource already on the
        // line is not added again.
        line->trigger();
        const CMixerLineDoc* first = mixer->CurrentPreset()->LineAt(0);
        QCOMPARE(first->Modules().size(), std::size_t(1));
        QCOMPARE(first->Modules()[0]->ResourceId(), chosen);
    }

    void theLoadedSetTotalsFilterAndFollowTheEngine() {
        TFakeEngineViewer<CAtomicLoadingViewerDoc, CAtomicLoadingCommander, CAtomicLoadingViewer> fake;
        // Three objects of 100, 200 and 300 bytes, giving the 600 checked at 239.
        FakeEngineLog::Get().SetLoaded({Loaded(0x20000001, 100), Loaded(0x20000002, 200), Loaded(0x20000003, 300)});
        CAtomicLoadingViewerDoc& document = fake.document;
        CAtomicLoadingCommander& commander = fake.commander;
        {
            CAtomicLoadingViewer& viewer = fake.Open();
            // Refresh is asked for only after the commander reports itself enabled, which QTRY
            // waits for.
            QTRY_VERIFY(commander.IsEnabled());
            viewer.RunCommand(ID_LOADED_REFRESH);
            QTRY_COMPARE(viewer.Model()->rowCount(), 3);
            QCOMPARE(viewer.TotalLabel()->text(), QString("Total Memory Usage (Bytes): 600"));
            // An unnamed object shows its id as its name.
            const int nameSlot = viewer.Model()->SlotOf(LOADED_COLUMN_OBJECT_NAME);
            // The object has no name, so the name column shows its id as uppercase hex.
            QCOMPARE(viewer.Model()->index(0, nameSlot).data().toString(), QString("0X20000001"));

            // A filter that accepts only the second object.
            CFilter* filter = document.AddNewFilter();
            auto* only = static_cast<CAtomicLoadingFilterDescriptor*>(filter->AddNewDescriptor());
            only->SetType(FILTER_INCLUDE);
            // SetObjectIdText returns false for text it cannot read as an id, and this text must
            // be accepted.
            QVERIFY(only->SetObjectIdText("0x20000002"));
            document.SetCurrentFilter(filter);
            // Refresh(false) re-applies the current filter on the spot, which is why the row
            // counts after it are compared without waiting.
            viewer.Refresh(false);
            QCOMPARE(viewer.Model()->rowCount(), 1);
            QCOMPARE(viewer.TotalLabel()->text(), QString("Total Memory Usage (Bytes): 600"));
            // The total still covers all three objects (600), while the filtered total sums only
            // the accepted one: 200.
            QCOMPARE(viewer.FilteredTotalLabel()->text(), QString("Filtered Memory Usage (Bytes): 200"));
            // The bar over the tree names the filter; its button turns filtering off.
            filter->SetName("Second only");
            // The new name reaches the bar only after FiltersEdited is called.
            document.FiltersEdited();
            QVERIFY(!viewer.FilterBar()->isHidden());
            QCOMPARE(viewer.FilterBar()->Text(),
                     QString("Filter \"Second only\" is on: only the rows it accepts are shown."));
            // The off button clears the document's current filter and brings back all three rows,
            // without a Refresh call.
            viewer.FilterBar()->OffButton()->click();
            QCOMPARE(document.GetCurrentFilter(), nullptr);
            QVERIFY(viewer.FilterBar()->isHidden());
            QCOMPARE(viewer.Model()->rowCount(), 3);
            // Setting and clearing the filter directly takes effect only when Refresh is called,
            // as at 265 and 268.
            document.SetCurrentFilter(filter);
            viewer.Refresh(false);
            QCOMPARE(viewer.Model()->rowCount(), 1);
            document.SetCurrentFilter(nullptr);
            viewer.Refresh(false);
            QCOMPARE(viewer.Model()->rowCount(), 3);

            // The engine drops one object and changes another: one line goes, one is repainted.
            viewer.Tree()->setCurrentIndex(viewer.Model()->index(2, 0));
            QSignalSpy reset(viewer.Model(), &QAbstractItemModel::modelReset);
            QSignalSpy changed(viewer.Model(), &QAbstractItemModel::dataChanged);
            // 0x20000002 is gone; 0x20000003 grows to 900 bytes with its unloaded flag cleared.
            // The new total is 100 + 900 = 1000.
            FakeEngineLog::Get().SetLoaded({Loaded(0x20000001, 100), Loaded(0x20000003, 900, 0)});
            viewer.RunCommand(ID_LOADED_REFRESH);
            QTRY_COMPARE(viewer.Model()->rowCount(), 2);
            QCOMPARE(viewer.Model()->RowOf(0x20000002), -1);
            // The update is applied row by row: no model reset, and one dataChanged covering the
            // changed record.
            QCOMPARE(reset.count(), 0);
            QCOMPARE(changed.count(), 1);
            // The removed row sat above the current one, so the current index moves from row 2 to
            // row 1 while staying on 0x20000003.
            QCOMPARE(viewer.Tree()->currentIndex().row(), 1);  // the selection follows its object
            QCOMPARE(viewer.TotalLabel()->text(), QString("Total Memory Usage (Bytes): 1000"));

            // A hidden column keeps its place and comes back to it.
            const int idSlot = viewer.Model()->SlotOf(LOADED_COLUMN_OBJECT_ID);
            // The same command toggles the column: first it hides the column, then at 289 it shows
            // it again in its old slot.
            viewer.RunCommand(ID_LOADED_COLUMN_FIRST + LOADED_COLUMN_OBJECT_ID);
            QVERIFY(viewer.Tree()->header()->isSectionHidden(idSlot));
            QVERIFY(!document.Columns().Find(LOADED_COLUMN_OBJECT_ID)->m_bIsVisible);
            viewer.RunCommand(ID_LOADED_COLUMN_FIRST + LOADED_COLUMN_OBJECT_ID);
            QCOMPARE(viewer.Model()->SlotOf(LOADED_COLUMN_OBJECT_ID), idSlot);
            QVERIFY(!viewer.Tree()->header()->isSectionHidden(idSlot));
            viewer.RunCommand(ID_HIDE_ALL_COLUMNS);
            // Hiding every column empties the order, and showing every column brings back all
            // seven.
            QVERIFY(document.Columns().Order().empty());
            viewer.RunCommand(ID_DISPLAY_ALL_COLUMNS);
            QCOMPARE(document.Columns().Order().size(), std::size_t(7));

            // Off: the tree stays, the totals read 0.
            commander.Enable(false);
            viewer.Refresh(true);
            QCOMPARE(viewer.Model()->rowCount(), 2);
            QCOMPARE(viewer.TotalLabel()->text(), QString("Total Memory Usage (Bytes): 0"));
            // Re-enabled so that 305 can show that destroying the view, and nothing else, turns
            // the commander off.
            commander.Enable(true);
        }
        // Destroys the viewer while the commander and document it used are still alive inside
        // fake.
        fake.view.reset();
        QTRY_VERIFY(!commander.IsEnabled());
    }

    void autoRefreshKeepsItsIntervalUntilSwitchedAgain() {
        TFakeEngineViewer<CAtomicLoadingViewerDoc, CAtomicLoadingCommander, CAtomicLoadingViewer> fake;
        CAtomicLoadingViewerDoc& document = fake.document;
        CAtomicLoadingViewer& viewer = fake.Open();
        // The interval is set before auto refresh is switched on, so the poller starts at 3 s,
        // that is 3000 ms.
        viewer.IntervalSpin()->setValue(3);
        viewer.AutoRefreshBox()->click();
        QVERIFY(document.AutoRefresh());
        QCOMPARE(viewer.Poller().Interval(), 3000);
        // The document takes the new value at once, but the running poller keeps 3000 ms until it
        // is stopped and started again.
        viewer.IntervalSpin()->setValue(5);
        QCOMPARE(document.RefreshInterval(), 5);
        QCOMPARE(viewer.Poller().Interval(), 3000);
        viewer.AutoRefreshBox()->click();
        QVERIFY(!viewer.Poller().IsRunning());
        // Switched back on, the poller starts with the stored interval of 5 s, giving 5000 ms.
        viewer.AutoRefreshBox()->click();
        QCOMPARE(viewer.Poller().Interval(), 5000);
        // A value of 11 is stored as QV_MAX_REFRESH_SECONDS.
        viewer.IntervalSpin()->setValue(11);
        QCOMPARE(document.RefreshInterval(), QV_MAX_REFRESH_SECONDS);
    }

    void thePolledListsFollowTheEngineAndAStalledOneLeavesTheWindowFree() {
        TFakeEngineViewer<CVoiceListViewDoc, CVoiceListCommander, CVoiceListView> fake;
        // Ten voices from the fake engine; column 9 of the first row reads "Rain".
        FakeEngineLog::Get().voiceCount = 10;
        CVoiceListView& view = fake.Open();
        CVoiceListCommander& commander = fake.commander;
        QTRY_COMPARE(view.List()->Model()->rowCount(), 10);
        QCOMPARE(view.List()->Model()->index(0, 9).data().toString(), QString("Rain"));
        // Row 1 is selected before the list shrinks to three voices; 337 finds the current row
        // still at 1.
        view.List()->Table()->selectRow(1);
        FakeEngineLog::Get().voiceCount = 3;
        QTRY_COMPARE(view.List()->Model()->rowCount(), 3);
        QCOMPARE(view.List()->Table()->currentIndex().row(), 1);

        // The engine stops answering: the window goes on, the list keeps its rows,
        // and the engine is asked once, not once a tick.
        FakeEngineLog::Get().CloseGate();
        FakeEngineLog::Get().Clear();
        FakeEngineLog::Get().voiceCount = 7;
        // Waits until a poll has been sent and not yet answered, so the count below starts with
        // that poll outstanding.
        QTRY_VERIFY(commander.PollInFlight());
        QTest::qWait(1600);  // three ticks
        QCOMPARE(view.List()->Model()->rowCount(), 3);
        int asked = 0;
        // Exactly one GetVoices across three ticks shows that no new poll is sent while one is in
        // flight, and the list keeps its three rows meanwhile.
        for (const std::string& line : FakeEngineLog::Get().Take()) asked += line == "GetVoices";
        QCOMPARE(asked, 1);
        // Releasing the gate lets the held poll answer, and the seven voices appear.
        FakeEngineLog::Get().OpenGate();
        QTRY_COMPARE(view.List()->Model()->rowCount(), 7);
    }

    void theVoiceListTintsAudibleAndVirtualVoicesAndNamesTheResourceNextToItsId() {
        // Audible and virtual voices both get a brush, each in its own colour. Every other status,
        // 3 and the all-ones value included, gets an invalid QVariant, meaning no tint.
        const QVariant audible = VoiceRowBackground(VOICE_STATUS_AUDIBLE);
        const QVariant virtualVoice = VoiceRowBackground(VOICE_STATUS_VIRTUAL);
        QVERIFY(audible.canConvert<QBrush>() && virtualVoice.canConvert<QBrush>());
        QVERIFY(audible.value<QBrush>().color() != virtualVoice.value<QBrush>().color());
        for (std::uint32_t other : {std::uint32_t(VOICE_STATUS_INVALID), 3u, 0xFFFFFFFFu})
            QVERIFY2(!VoiceRowBackground(other).isValid(), QByteArray::number(other).constData());

        TFakeEngineViewer<CVoiceListViewDoc, CVoiceListCommander, CVoiceListView> fake;
        // Two voices are the default from FakeEngineProject, and 366 finds both the first column
        // and column 9 of row 1 tinted audible.
        FakeEngineLog::Get().voiceCount = 2;  // audible voices
        CVoiceListView& view = fake.Open();
        QTRY_COMPARE(view.List()->Model()->rowCount(), 2);
        for (int column : {0, 9})
            QCOMPARE(view.List()->Model()->index(1, column).data(Qt::BackgroundRole).value<QBrush>().color(),
                     audible.value<QBrush>().color());

        // A new list shows the name right after the id; the header follows the order.
        const std::vector<std::int32_t>& order = fake.document.Columns().Order();
        // Position of a column id in the displayed order; an absent id yields the order's size.
        const auto at = [&](std::int32_t id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        // In a freshly made order, the resource name column sits right after column id 5, and the
        // header titles at those positions are "Res Id" and "ResName".
        QCOMPARE(at(VOICE_COLUMN_RESOURCE_NAME), at(5) + 1);
        const QAbstractItemModel& model = *view.List()->Model();
        QCOMPARE(model.headerData(int(at(5)), Qt::Horizontal, Qt::DisplayRole).toString(), QString("Res Id"));
        QCOMPARE(model.headerData(int(at(5)) + 1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("ResName"));
    }

    void fileSaveStoresTheColumnsOfEveryOpenList() {
        Session session;
        QVERIFY(session.Start());
        const std::vector<ShownList> lists = OpenEveryList(session);
        // Five lists come back, so every viewer opened (see OpenEveryList).
        QCOMPARE(lists.size(), std::size_t(5));
        // What is on screen and not yet in the documents, as widths fitted to the
        // first rows are: each list's last column dragged first and widened.
        std::vector<std::int32_t> moved;
        for (const ShownList& list : lists) {
            // Remembers each list's last column id, which the header edits below move to the
            // front.
            moved.push_back(list.columns->Order().back());
            // With the header's signals blocked, the move and resize reach the screen only, not
            // the column sets. Saving therefore has to read the headers themselves to store them.
            const QSignalBlocker unheard(list.header);
            list.header->moveSection(list.header->count() - 1, 0);
            // After the move, visual index 0 holds the moved column, so its logical index is
            // looked up before it is widened to 123.
            list.header->resizeSection(list.header->logicalIndex(0), 123);
        }
        const QString path = session.dir.filePath("layouts.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));
        // A successful save clears the modified flag.
        QVERIFY(!session.Document().IsModified());

        // Opening the project rebuilds the viewers, so the lists are fetched again; nothing from
        // the first vector is used after this point.
        QVERIFY(session.Frame().OpenProject(path));
        const std::vector<ShownList> reopened = OpenEveryList(session);
        QCOMPARE(reopened.size(), lists.size());
        for (std::size_t i = 0; i < reopened.size(); ++i) {
            const CColumnSet& columns = *reopened[i].columns;
            // Both the document's order and its stored width come back for the moved column, and
            // 404 finds the header drawn at 123 as well.
            QVERIFY2(columns.Order().front() == moved[i], reopened[i].name);
            QVERIFY2(columns.Find(moved[i])->m_nWidth == 123, reopened[i].name);
            QCOMPARE(reopened[i].header->sectionSize(reopened[i].header->logicalIndex(0)), 123);
        }
    }

    void movingResizingHidingOrShowingAColumnMarksTheProjectModified() {
        Session session;
        QVERIFY(session.Start());
        CQuorvelDoc& document = session.Document();
        const std::vector<ShownList> lists = OpenEveryList(session);
        QCOMPARE(lists.size(), std::size_t(5));
        for (const ShownList& list : lists) {
            // The column shown second; moving header section 1 to 0 makes it the first, and every
            // later step in the loop acts on it.
            const std::int32_t second = list.columns->Order().at(1);
            // The flag is cleared before each edit, so each of the four edits must set it on its
            // own.
            document.SetModifiedFlag(false);
            // Signals are not blocked here, so the header's sectionMoved reaches the list just as
            // a drag would.
            list.header->moveSection(1, 0);  // as the user's drag does
            QVERIFY2(document.IsModified(), list.name);
            QVERIFY2(list.columns->Order().front() == second, list.name);

            document.SetModifiedFlag(false);
            list.header->resizeSection(list.header->logicalIndex(0), 77);
            QVERIFY2(document.IsModified(), list.name);
            QVERIFY2(list.columns->Find(second)->m_nWidth == 77, list.name);

            document.SetModifiedFlag(false);
            // The column menu's command id is commandBase plus the column id; the same command
            // toggles it hidden and then, at 432, visible again.
            list.runCommand(list.commandBase + second);  // hidden from the column menu
            QVERIFY2(document.IsModified(), list.name);
            QVERIFY2(!list.columns->Find(second)->m_bIsVisible, list.name);

            document.SetModifiedFlag(false);
            list.runCommand(list.commandBase + second);  // shown again
            QVERIFY2(document.IsModified(), list.name);
            QVERIFY2(list.columns->Find(second)->m_bIsVisible, list.name);
        }

        // Columns widening to the first rows that come are the list's doing, not an edit.
        auto* events = static_cast<CEventLoggerSource*>(document.GetLoggerSource(SOURCE_EVENTS));
        auto* view = qobject_cast<CEventLoggerView*>(session.Frame().View().FindViewerWidget("CEventLoggerView"));
        document.SetModifiedFlag(false);
        events->OnEvent(0x30011, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 1);
        // The widening to fit the first row's contents does not count as an edit.
        QVERIFY(!document.IsModified());
        // Nor is the list emptied (its model reset) and filled again, nor the loaded
        // set drawn again.
        const int width = lists[0].header->sectionSize(lists[0].header->logicalIndex(0));
        view->RunCommand(ID_EMPTY_LIST);
        events->OnEvent(0x30012, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 1);
        auto* loaded = qobject_cast<CAtomicLoadingViewer*>(session.Frame().View().FindViewerWidget("CAtomicLoadingViewer"));
        // Redrawing the loaded set must not mark the project modified either.
        loaded->Refresh(false);
        QVERIFY(!document.IsModified());
        QCOMPARE(lists[0].header->sectionSize(lists[0].header->logicalIndex(0)), width);
    }

    void aPausedLoggerResumesWhenTheFilterPaneRefreshesFromHistory() {
        Session session;
        QVERIFY(session.Start());
        auto* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        QTabWidget* tabs = session.Frame().View().Tabs();
        // Pausing refresh checks the action and adds "(paused)" to the tab title.
        view->RunCommand(ID_DISABLE_REFRESH);
        QVERIFY(view->Action(ID_DISABLE_REFRESH)->isChecked());
        QCOMPARE(tabs->tabText(tabs->indexOf(view)), QString("Event Logger (paused)"));

        // The pane's "Refresh From History" posts to the list's window.
        auto* doc = session.Document().ViewerDoc<CEventLoggerViewerDoc>(VIEWER_EVENT_LOGGER);
        // Posting WM_REFRESH_FROM_HISTORY to the list's window stands for the pane's button; QTRY
        // waits for the list to handle it.
        doc->ViewWindow()->PostMessage(WM_REFRESH_FROM_HISTORY, 0, 0);
        QTRY_VERIFY(doc->RefreshList());
        // Refreshing from history also unpauses: the action is unchecked and the tab title loses
        // its suffix.
        QVERIFY(!view->Action(ID_DISABLE_REFRESH)->isChecked());
        QCOMPARE(tabs->tabText(tabs->indexOf(view)), QString("Event Logger"));
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(SOURCE_EVENTS));
        // A new event now reaches the list, which paused it would not.
        events->OnEvent(0x30011, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 1);
    }

    // A capture reopened with a filter on shows some rows only: the list says which
    // filter applies, the pane shows it, and turning it off shows every row again.
    void aFilteredLoggerNamesItsFilterAndShowsEveryRowOnceItIsOff() {
        Session session;
        QVERIFY(session.Start());
        auto* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        auto* doc = session.Document().ViewerDoc<CEventLoggerViewerDoc>(VIEWER_EVENT_LOGGER);
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(SOURCE_EVENTS));
        auto* pane = session.Frame().findChild<CEventLoggerFilterView*>();
        QVERIFY(pane);
        QVERIFY(view->FilterBar()->isHidden());

        // A filter on event id 0x30011 is made current before any event arrives, so of the four
        // events sent, the two with that id show.
        CFilter* filter = doc->AddNewFilter();
        filter->SetName("Ambience stop");
        static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor())->m_eventId.Set("0x30011");
        doc->SetCurrentFilter(filter);
        for (std::uint32_t id : {0x30011u, 0x30012u, 0x30011u, 0x30013u}) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 2);
        QVERIFY(!view->FilterBar()->isHidden());
        QCOMPARE(view->FilterBar()->Text(), QString("Filter \"Ambience stop\" is on: only the rows it accepts are shown."));
        // The filter pane's combo box follows the current filter and shows its name.
        QTRY_COMPARE(pane->FilterList()->currentText(), QString("Ambience stop"));

        view->FilterBar()->OffButton()->click();
        QCOMPARE(doc->GetCurrentFilter(), nullptr);
        QVERIFY(view->FilterBar()->isHidden());
        // Turning the filter off shows all four events, so the two rejected rows were kept and not
        // dropped.
        QTRY_COMPARE(view->Model()->rowCount(), 4);
        QTRY_COMPARE(pane->FilterList()->currentText(), QString("No filter"));
    }

    // Ctrl+F in a list opens a bar that finds a text in the cells shown, row after
    // row and around the ends, without hiding a row; Escape closes it. The logger
    // lists and the polled lists have the same bar.
    void ctrlFFindsInTheCellsShownInOrderAroundTheEndsWithoutFiltering() {
        Session session;
        QVERIFY(session.Start());
        auto* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(SOURCE_EVENTS));
        // Newest on top: rows 0, 2 and 4 are 0X30011.
        for (std::uint32_t id : {0x30011u, 0x30012u, 0x30011u, 0x30013u, 0x30011u}) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 5);
        // Key clicks need an active window with focus; offscreen, QTRY-free checks would otherwise
        // see no key handling.
        session.Frame().show();
        session.Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&session.Frame()));
        view->Table()->setFocus();
        CListFindBar* find = CListFindBar::Of(*view);
        QVERIFY(find && find->isHidden());
        // Ctrl+F on the table shows the find bar and moves focus into its edit.
        QTest::keyClick(view->Table(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!find->isHidden());
        QVERIFY(find->Edit()->hasFocus());

        const auto currentRow = [view] { return view->Table()->currentIndex().row(); };
        // Searching starts as the text is typed, from the top, so row 0, the first 0X30011,
        // becomes current.
        QTest::keyClicks(find->Edit(), "0x30011");  // found as typed, from the top
        QCOMPARE(currentRow(), 0);
        // Rows holding 0X30011 are 0, 2 and 4. Return and F3 step forward (2, then 4). FindNext
        // from 4 wraps to 0 and says so. Shift+Return goes backward from 0, wraps to 4 and says
        // so. FindPrevious then reaches 2. A step that neither wraps nor fails leaves an empty
        // status.
        const struct {
            std::function<void()> step;
            int row;
            const char* status;
        } steps[] = {
            {[&] { QTest::keyClick(find->Edit(), Qt::Key_Return); }, 2, ""},
            {[&] { QTest::keyClick(find->Edit(), Qt::Key_F3); }, 4, ""},
            {[&] { QVERIFY(find->FindNext()); }, 0, "Wrapped around to the top"},
            {[&] { QTest::keyClick(find->Edit(), Qt::Key_Return, Qt::ShiftModifier); }, 4, "Wrapped around to the bottom"},
            {[&] { QVERIFY(find->FindPrevious()); }, 2, ""},
        };
        for (const auto& step : steps) {
            step.step();
            QCOMPARE(currentRow(), step.row);
            QCOMPARE(find->Status(), QString(step.status));
            // Each find leaves exactly one selected row.
            QCOMPARE(view->Table()->selectionModel()->selectedRows().size(), 1);
        }
        const int idColumn = view->Model()->LogicalIndexOf(EVENT_COLUMN_ID);
        // Matching cells are highlighted and others are not; the row count staying at 5 shows that
        // finding hides no row.
        QVERIFY(find->Highlights(view->Model()->index(4, idColumn)));
        QVERIFY(!find->Highlights(view->Model()->index(3, idColumn)));
        QCOMPARE(view->Model()->rowCount(), 5);  // found, not filtered

        // A text with no match: FindNext returns false, the status names the text, and the current
        // row stays at 2.
        find->SetText("0x99999");
        QVERIFY(!find->FindNext());
        QCOMPARE(find->Status(), QString("No match for \"0x99999\""));
        QCOMPARE(currentRow(), 2);
        QCOMPARE(view->Model()->rowCount(), 5);
        // Escape hides the bar and removes the highlights.
        QTest::keyClick(find->Edit(), Qt::Key_Escape);
        QVERIFY(find->isHidden());
        QVERIFY(!find->Highlights(view->Model()->index(4, idColumn)));

        // A polled list: the same bar, opened and closed from the list itself.
        TFakeEngineViewer<CVoiceListViewDoc, CVoiceListCommander, CVoiceListView> fake;
        FakeEngineLog::Get().voiceCount = 4;
        CVoiceListView& voices = fake.Open();
        QTRY_COMPARE(voices.List()->Model()->rowCount(), 4);
        voices.show();
        voices.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&voices));
        QTableView* table = voices.List()->Table();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
        CListFindBar* voiceFind = CListFindBar::Of(*voices.List());
        QVERIFY(voiceFind && !voiceFind->isHidden());
        // The lower-case text finds "Rain" in the first voice, so the search ignores case.
        QTest::keyClicks(voiceFind->Edit(), "rain");  // the first voice's name, whatever the case
        QCOMPARE(table->currentIndex().row(), 0);
        // The only match is row 0, so FindNext wraps back onto it and reports the wrap.
        QVERIFY(voiceFind->FindNext());
        QCOMPARE(table->currentIndex().row(), 0);
        QCOMPARE(voiceFind->Status(), QString("Wrapped around to the top"));
        // Focus goes back to the table first, showing that Escape pressed in the list, not only in
        // the edit, closes the bar.
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Escape);
        QVERIFY(voiceFind->isHidden());
        QCOMPARE(voices.List()->Model()->rowCount(), 4);
    }

    // A right click on a row offers Copy, Export Selection..., "Filter to this
    // event" and the columns; the filter it makes leaves only the rows of the ids
    // chosen. The polled lists offer the same, without a filter.
    void aRowsMenuCopiesExportsAndFiltersToTheRowsChosen() {
        Session session;
        QVERIFY(session.Start());
        auto* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        auto* doc = session.Document().ViewerDoc<CEventLoggerViewerDoc>(VIEWER_EVENT_LOGGER);
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(SOURCE_EVENTS));
        // Newest on top: 0X30013, 0X30011, 0X30012, 0X30011.
        for (std::uint32_t id : {0x30011u, 0x30012u, 0x30011u, 0x30013u}) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 4);
        const int idColumn = view->Model()->LogicalIndexOf(EVENT_COLUMN_ID);
        const auto ids = [&] {
            QStringList shown;
            for (int row = 0; row < view->Model()->rowCount(); ++row)
                shown << view->Model()->index(row, idColumn).data().toString();
            return shown;
        };
        const auto action = [](const QMenu& menu, const char* name) { return menu.findChild<QAction*>(name); };

        // Row 2 holds 0X30012, the only row with that id.
        view->Table()->selectRow(2);
        std::unique_ptr<QMenu> menu = view->BuildRowMenu();
        for (const char* name : {"copyRows", "exportSelection", "filterToRows"})
            QVERIFY2(action(*menu, name) && action(*menu, name)->isEnabled(), name);
        QCOMPARE(action(*menu, "filterToRows")->text(), QString("Filter to this event"));
        QMenu* columns = menu->findChild<QMenu*>("columns");
        // The column submenu uses the event logger's column command base, 9650, the same one the
        // header's menu uses (see OpenEveryList).
        QVERIFY(columns && FindAction(*columns, 9650 + EVENT_COLUMN_ID));  // the header's menu, also here

        action(*menu, "copyRows")->trigger();
        // Copy puts exactly the view's SelectionText on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), view->SelectionText());
        QVERIFY(view->SelectionText().contains("0X30012"));
        const QString path = session.dir.filePath("selection.csv");
        // The export writes the one selected row and returns the count 1; the file holds a title
        // line and a row line.
        QCOMPARE(ExportSelectedRows(*view->Table(), *view->Table()->horizontalHeader(), path), std::optional<std::size_t>(1));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().count('\n'), 2);  // the titles and the row

        action(*menu, "filterToRows")->trigger();
        QVERIFY(doc->GetCurrentFilter());
        // A filter made from one row is named after its single event id, and only that id's row
        // remains.
        QCOMPARE(doc->GetCurrentFilter()->GetName(), std::string("Event 0X30012"));
        QTRY_COMPARE(ids(), QStringList{"0X30012"});
        QCOMPARE(view->FilterBar()->Text(), QString("Filter \"Event 0X30012\" is on: only the rows it accepts are shown."));

        // Two ids at once, after filtering was turned off; asked twice, one filter.
        view->FilterBar()->OffButton()->click();
        QTRY_COMPARE(view->Model()->rowCount(), 4);
        for (int pass = 0; pass < 2; ++pass) {
            view->Table()->clearSelection();
            // indexOf gives the first row of each id, so one 0X30013 row and one 0X30011 row are
            // selected. The filter then accepts all three rows holding either id. Its name lists
            // the ids in ascending order.
            const int first = ids().indexOf("0X30013"), second = ids().indexOf("0X30011");
            view->Table()->selectionModel()->select(view->Model()->index(first, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            view->Table()->selectionModel()->select(view->Model()->index(second, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            menu = view->BuildRowMenu();
            QCOMPARE(action(*menu, "filterToRows")->text(), QString("Filter to these events"));
            action(*menu, "filterToRows")->trigger();
            QTRY_COMPARE(ids(), (QStringList{"0X30013", "0X30011", "0X30011"}));
            QCOMPARE(doc->GetCurrentFilter()->GetName(), std::string("Events 0X30011, 0X30013"));
        }
        // Two filters in all: the one-id filter and one shared by both passes over the same pair
        // of ids.
        QCOMPARE(doc->FilterCount(), std::size_t(2));

        // Nothing selected: the row commands are there, greyed out.
        view->Table()->clearSelection();
        // With nothing selected, the row commands are still built but disabled.
        menu = view->BuildRowMenu();
        for (const char* name : {"copyRows", "exportSelection", "filterToRows"})
            QVERIFY2(!action(*menu, name)->isEnabled(), name);

        // The atomic loading viewer filters to its objects; the voice list has no filter.
        TFakeEngineViewer<CAtomicLoadingViewerDoc, CAtomicLoadingCommander, CAtomicLoadingViewer> fake;
        FakeEngineLog::Get().SetLoaded({Loaded(0x20000001, 100), Loaded(0x20000002, 200), Loaded(0x20000003, 300)});
        CAtomicLoadingViewer& loaded = fake.Open();
        QTRY_VERIFY(fake.commander.IsEnabled());
        loaded.RunCommand(ID_LOADED_REFRESH);
        QTRY_COMPARE(loaded.Model()->rowCount(), 3);
        // Row 1 is 0x20000002. ClearAndSelect makes it the only selection, and the filter made
        // from it takes effect at once, with no wait.
        loaded.Tree()->selectionModel()->select(loaded.Model()->index(1, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        menu = loaded.BuildRowMenu();
        QCOMPARE(action(*menu, "filterToRows")->text(), QString("Filter to this object"));
        action(*menu, "filterToRows")->trigger();
        QCOMPARE(loaded.Model()->rowCount(), 1);
        QCOMPARE(loaded.Model()->RecordAt(0)->ObjectId(), 0x20000002u);
        QVERIFY(menu->findChild<QMenu*>("columns"));

        // A second fake project, which resets the log to two voices; the voice list's row menu has
        // copy and export but no filter command.
        TFakeEngineViewer<CVoiceListViewDoc, CVoiceListCommander, CVoiceListView> voices;
        CVoiceListView& voiceView = voices.Open();
        QTRY_COMPARE(voiceView.List()->Model()->rowCount(), 2);
        voiceView.List()->Table()->selectRow(0);
        menu = voiceView.List()->BuildRowMenu();
        QVERIFY(action(*menu, "copyRows") && action(*menu, "copyRows")->isEnabled());
        QVERIFY(action(*menu, "exportSelection"));
        QVERIFY(!action(*menu, "filterToRows"));
        QVERIFY(menu->findChild<QMenu*>("columns"));
    }

    // Rows arriving at the top of a logger do not move what the user holds: the
    // selected record keeps its place on screen (the view scrolls with the rows, or,
    // in a list too short to scroll, the rows wait), a Shift-click then picks the
    // records aimed at, and while a mouse button is down new rows wait, none lost.
    void aLoggerStaysPutUnderTheMouseWhileRowsArrive() {
        Session session;
        QVERIFY(session.Start());
        auto* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(SOURCE_EVENTS));
        // A window tall enough for the short list at 719 to fit without scrolling, yet too short
        // for a hundred rows (checked at 733).
        session.Frame().resize(1000, 800);
        session.Frame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&session.Frame()));
        QTabWidget* tabs = session.Frame().View().Tabs();
        // Ids are handed out in ascending order, so after n feeds the newest id is next - 1 and
        // every fed id lies in [0x30001, next).
        std::uint32_t next = 0x30001;
        const auto feed = [&](int count) {
            for (int i = 0; i < count; ++i) events->OnEvent(next++, 1, 5, 2, 1);
        };
        QTableView* table = view->Table();
        // Returns 0 for a row with no record, so a missing row can never match an expected id.
        const auto idAt = [view](int row) {
            const TInfoPtr<CInfoContainer> record = view->Model()->RecordAt(row);
            return record ? static_cast<const CEventInfoContainer*>(record.get())->EventId() : 0u;
        };
        const auto selectedIds = [&] {
            std::vector<std::uint32_t> ids;
            for (const TInfoPtr<CInfoContainer>& record : view->SelectedRecords())
                ids.push_back(static_cast<const CEventInfoContainer*>(record.get())->EventId());
            return ids;
        };
        feed(1);
        QTRY_COMPARE(view->Model()->rowCount(), 1);
        // The point two row heights below row 0's centre lies over the third row shown, and fifth
        // three rows lower. Both are fixed screen points: 725 and 741 check which record lies
        // under them.
        const QPoint second = table->visualRect(view->Model()->index(0, 0)).center() + QPoint(0, 2 * table->rowHeight(0));
        const QPoint fifth = second + QPoint(0, 3 * table->rowHeight(0));

        // A short list: selected rows hold the new ones back, and the tab says so.
        feed(4);  // newest on top: 0X30005 down to 0X30001
        QTRY_COMPARE(view->Model()->rowCount(), 5);
        // With 0X30005 to 0X30001 shown newest first, the point lands on 0X30003.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(selectedIds(), std::vector<std::uint32_t>{0x30003});
        feed(2);
        // The two new rows wait while a row is selected: the count stays at 5, the tab title
        // reports them, and 0X30003 stays under the point.
        QTRY_COMPARE(tabs->tabText(tabs->indexOf(view)), QString("Event Logger (2 new rows wait)"));
        QCOMPARE(view->Model()->rowCount(), 5);
        QCOMPARE(idAt(table->rowAt(second.y())), 0x30003u);
        // Clearing the selection releases the waiting rows, giving 7, and the tab title returns to
        // normal.
        table->clearSelection();
        QTRY_COMPARE(view->Model()->rowCount(), 7);
        QCOMPARE(tabs->tabText(tabs->indexOf(view)), QString("Event Logger"));

        // A list longer than its view: it scrolls with the new rows.
        feed(93);  // 0X30064 on top
        QTRY_COMPARE(view->Model()->rowCount(), 100);
        QVERIFY(table->verticalScrollBar()->maximum() > 0);
        QVERIFY(table->viewport()->rect().contains(fifth));
        QCOMPARE(idAt(table->rowAt(second.y())), 0x30062u);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(selectedIds(), std::vector<std::uint32_t>{0x30062});
        feed(5);
        QTRY_COMPARE(view->Model()->rowCount(), 105);
        QCOMPARE(selectedIds(), std::vector<std::uint32_t>{0x30062});
        // Five new rows arrive above the selection and the view scrolls with them, so 0x30062 is
        // still under the same point, and 0x3005F sits three rows below it.
        QTRY_COMPARE(idAt(table->rowAt(second.y())), 0x30062u);
        QCOMPARE(idAt(table->rowAt(fifth.y())), 0x3005Fu);
        // Shift-click ranges from the selected record to the one under the point: four records,
        // 0x30062 down to 0x3005F.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, fifth);
        QCOMPARE(selectedIds(), (std::vector<std::uint32_t>{0x30062, 0x30061, 0x30060, 0x3005F}));

        // A button held down: the rows wait, the record under it stays.
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, fifth);
        feed(3);
        QTest::qWait(200);  // eight announcement periods
        QCOMPARE(view->Model()->rowCount(), 105);
        QCOMPARE(idAt(table->rowAt(fifth.y())), 0x3005Fu);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, fifth);
        // On release the three rows arrive. Press and release together form a click, so 0x3005F
        // alone is selected and stays under the point.
        QTRY_COMPARE(view->Model()->rowCount(), 108);
        QCOMPARE(selectedIds(), std::vector<std::uint32_t>{0x3005F});
        QTRY_COMPARE(idAt(table->rowAt(fifth.y())), 0x3005Fu);
        std::vector<std::uint32_t> all;
        for (int row = 0; row < view->Model()->rowCount(); ++row) all.push_back(idAt(row));
        // Every fed id appears exactly once: next is 0x30001 + 108 here, matching the 108 rows.
        for (std::uint32_t id = 0x30001; id < next; ++id)
            QVERIFY2(std::count(all.begin(), all.end(), id) == 1, qPrintable(QString::number(id, 16)));

        // With nothing selected at the top, the list follows the newest again.
        table->clearSelection();
        table->scrollToTop();
        feed(2);
        QTRY_COMPARE(view->Model()->rowCount(), 110);
        QCOMPARE(table->verticalScrollBar()->value(), 0);
        QCOMPARE(idAt(table->rowAt(second.y())), next - 3);
    }

    // A polled list answers a new list at each poll: the selection follows its
    // voices by id, a Shift-click afterwards ranges from the voice first clicked,
    // and while a mouse button is down the polls wait for its release.
    void aPolledListKeepsItsSelectionOnItsRecordsAcrossPolls() {
        TFakeEngineViewer<CVoiceListViewDoc, CVoiceListCommander, CVoiceListView> fake;
        FakeEngineLog::Get().voiceCount = 6;
        CVoiceListView& view = fake.Open();
        CRecordListModel& model = *view.List()->Model();
        QTableView* table = view.List()->Table();
        QTRY_COMPARE(model.rowCount(), 6);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // KeyOf gives a row's record key, the voice id; 0 stands for a row without one.
        const auto key = [&](int row) { return model.KeyOf(row).value_or(0); };
        const auto selectedKeys = [&] {
            std::vector<std::uint64_t> keys;
            for (int row : SelectedModelRows(*table)) keys.push_back(key(row));
            return keys;
        };
        const auto centre = [&](int row) { return table->visualRect(model.index(row, 0)).center(); };

        // Voices start at id 1, so row 3 is voice 4.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre(3));  // voice 4
        QCOMPARE(selectedKeys(), std::vector<std::uint64_t>{4});
        // The next poll answers voices 3 to 8, six voices again. Voice 4 moves to row 1 and both
        // its selection and current index follow it.
        FakeEngineLog::Get().firstVoiceId = 3;  // voices 1 and 2 end, 7 and 8 start
        QTRY_COMPARE(key(0), std::uint64_t(3));
        QCOMPARE(selectedKeys(), std::vector<std::uint64_t>{4});
        QCOMPARE(table->currentIndex().row(), 1);
        // Row 3 now holds voice 6. The range runs from voice 4, the voice first clicked, giving 4,
        // 5 and 6.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3));  // voice 6
        QCOMPARE(selectedKeys(), (std::vector<std::uint64_t>{4, 5, 6}));

        // Row 2 is voice 5. While the button is down, the polls wait, so after two polling periods
        // row 0 still holds voice 3.
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, centre(2));  // voice 5
        FakeEngineLog::Get().firstVoiceId = 5;
        QTest::qWait(1200);  // two polls
        QCOMPARE(key(0), std::uint64_t(3));
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre(2));
        // On release the held poll brings voices 5 to 10. The click selected voice 5, and the
        // selection stays on it.
        QTRY_COMPARE(key(0), std::uint64_t(5));
        QCOMPARE(selectedKeys(), std::vector<std::uint64_t>{5});
        QCOMPARE(model.rowCount(), 6);
    }

    void eachListOfTheObjectViewerHasItsOwnColumns() {
        TFakeEngineViewer<CObjectViewerDoc, CObjectCommander, CObjectViewer> fake;
        CObjectViewerDoc& document = fake.document;
        CObjectViewer& viewer = fake.Open();
        // The fake engine answers two objects and one micro.
        QTRY_COMPARE(viewer.ObjectList()->Model()->rowCount(), 2);
        QCOMPARE(viewer.MicroList()->Model()->rowCount(), 1);
        // The object list's column menu has the object column commands (here column 8) and none of
        // the micro list's.
        std::unique_ptr<QMenu> menu = viewer.ObjectList()->BuildColumnMenu();
        QVERIFY(FindAction(*menu, ID_OBJECT_COLUMN_FIRST + 8));
        QVERIFY(!FindAction(*menu, ID_MICRO_COLUMN_FIRST));
        // Hide all, triggered from the object list's menu, empties only the object list; the micro
        // list keeps its ten columns.
        FindAction(*menu, ID_HIDE_ALL_COLUMNS)->trigger();
        QCOMPARE(viewer.ObjectList()->Model()->columnCount(), 0);
        QCOMPARE(viewer.MicroList()->Model()->columnCount(), 10);
        QVERIFY(document.ObjectColumns().Order().empty());
        QCOMPARE(document.MicroColumns().Order().size(), std::size_t(10));
        // Toggling micro column 0 hides it, so the model no longer maps it to a logical index.
        viewer.MicroList()->RunCommand(ID_MICRO_COLUMN_FIRST + 0);
        QCOMPARE(viewer.MicroList()->Model()->LogicalIndexOf(0), -1);
        viewer.ObjectList()->RunCommand(ID_DISPLAY_ALL_COLUMNS);
        // Display all on the object list brings back its nine columns, the first showing the first
        // object's value in that format.
        QCOMPARE(viewer.ObjectList()->Model()->columnCount(), 9);
        QCOMPARE(viewer.ObjectList()->Model()->index(0, 0).data().toString(), QString("0X00000064"));
    }
};

// QTEST_MAIN makes main create the application and run each private slot in turn; the moc include
// supplies the meta-object code Q_OBJECT needs.
QTEST_MAIN(ListViewersTest)
#include "ListViewersTest.moc"
