// The event logger's filter pane driven like a user: toolbar actions, the filter
// list box and edits in the property grid; the document's filters are checked after.

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "base/ConfigArchive.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "loggers/EventLogger.h"
#include "loggers/views/LoggerFilterViews.h"
#include "viewers/views/FilterBar.h"
#include "support/RecordingPrompt.h"
#include "support/TestProject.h"

namespace {

// Keeps posted and sent message ids apart, so a test can tell a post from a send.
struct CRecordingWindow final : IMessageTarget {
    void PostMessage(std::uint32_t message, std::uintptr_t, std::intptr_t) override { posted.push_back(message); }
    void SendMessage(std::uint32_t message, std::uintptr_t, std::intptr_t) override { sent.push_back(message); }
    std::vector<std::uint32_t> posted;
    std::vector<std::uint32_t> sent;
};

// A project, a logger's document and its pane, refreshed as the shell does.
template <class Doc, class View>
struct TPane {
    // The view is given doc and prompt and is declared last, so project, doc and prompt already
    // exist when it is built and are destroyed after it.
    TPane() {
        doc.Initialise(&project);
        view = std::make_unique<View>(doc, prompt);
        view->Refresh();
    }

    // Finds the toolbar action whose object name is the command number and triggers it as a click
    // would. When the action is not there, QVERIFY2 fails the test and returns from this helper.
    void Trigger(int command) {
        QAction* action = view->template findChild<QAction*>(QString::number(command));
        QVERIFY2(action, qPrintable(QString("no action %1").arg(command)));
        action->trigger();
    }
    // Sets the list box index. Entry 0 is No filter and entry n is filter n-1.
    void Select(int entry) { view->FilterList()->setCurrentIndex(entry); }
    CPropertyGrid& Grid() { return *view->Grid(); }
    QTreeWidgetItem* Group(int index) { return Grid().Group(index); }
    // Looks a row up by caption inside one group only, so equal captions in other groups do not
    // interfere.
    QTreeWidgetItem* Row(int group, const char* caption) { return CPropertyGrid::Row(Group(group), caption); }
    // Edits go through the grid's user entry points, so the view's checks and warnings run as they
    // would for a user's edit.
    void SetText(int group, const char* caption, const QString& text) {
        QTreeWidgetItem* row = Row(group, caption);
        QVERIFY2(row, caption);
        Grid().UserSetText(row, text);
    }
    void Choose(int group, const char* caption, std::int32_t value) {
        QTreeWidgetItem* row = Row(group, caption);
        QVERIFY2(row, caption);
        Grid().UserChooseValue(row, value);
    }

    QStringList Entries() const {
        QStringList entries;
        for (int i = 0; i < view->FilterList()->count(); ++i) entries << view->FilterList()->itemText(i);
        return entries;
    }
    // Reads the names from the document rather than from the pane, so the model and the list box
    // can be compared.
    QStringList FilterNames() const {
        QStringList names;
        for (std::size_t i = 0; i < doc.FilterCount(); ++i) names << QString::fromStdString(doc.GetFilter(i)->GetName());
        return names;
    }
    QStringList GroupCaptions() {
        QStringList captions;
        for (int i = 0; i < Grid().GroupCount(); ++i) captions << CPropertyGrid::Caption(Group(i));
        return captions;
    }
    QStringList DescriptorNames(std::size_t filter) const {
        QStringList names;
        const CFilter* f = doc.GetFilter(filter);
        for (std::size_t i = 0; f && i < f->DescriptorCount(); ++i)
            names << QString::fromStdString(f->GetDescriptor(i)->GetName());
        return names;
    }
    // Casts to the descriptor class the caller picks in D, which must match the document type, as
    // in the resource and atomic loading tests.
    template <class D = CEventFilterDescriptor>
    D& Descriptor(std::size_t filter, std::size_t index) {
        return static_cast<D&>(*doc.GetFilter(filter)->GetDescriptor(index));
    }
    // Filters made through the model, as a loaded project holds them.
    void AddFilters(const QStringList& names) {
        // Nothing is refreshed here, so the pane shows these filters only after view->Refresh.
        for (const QString& name : names) doc.AddNewFilter()->SetName(name.toStdString());
    }

    CTestProject project;
    Doc doc;
    CRecordingPrompt prompt;
    std::unique_ptr<View> view;
};
using CPane = TPane<CEventLoggerViewerDoc, CEventLoggerFilterView>;

// A criterion row's state read back from the model, whatever the criterion's type.
struct CCriterion {
    std::int32_t used;
    QString text;
    qint64 value;
};

// Maps a row caption to the descriptor's criterion. Text criteria have no number, so their value
// is 0, and an unknown caption gives -1 for both used and value.
CCriterion ReadCriterion(const CEventFilterDescriptor& d, const QString& caption) {
    auto numeric = [](const auto& c) { return CCriterion{c.bUsed, QString::fromStdString(c.csText), c.value}; };
    auto text = [](const CTextCriterion& c) { return CCriterion{c.bUsed, QString::fromStdString(c.csText), 0}; };
    if (caption == "Event name") return text(d.m_eventName);
    if (caption == "Event group name") return text(d.m_eventGroupName);
    if (caption == "Event Group Id") return numeric(d.m_eventGroupId);
    if (caption == "Event Id") return numeric(d.m_eventId);
    if (caption == "Event priority") return numeric(d.m_eventPriority);
    if (caption == "Object Id") return numeric(d.m_objectId);
    if (caption == "Object type") return numeric(d.m_objectType);
    return {-1, {}, -1};
}

}  // namespace

// QTest runs each private slot as a test, and a slot with the _data suffix supplies the rows for
// the slot of the same name.
class FilterViewTest : public QObject {
    Q_OBJECT

private slots:
    void refreshOfAnEmptyDocumentShowsOnlyNoFilter();
    void newFiltersTakeTheFirstFreeNumber();
    void choosingAnEntryMakesItCurrent();
    void removingTheSelectedFilterSelectsItsNeighbour_data();
    void removingTheSelectedFilterSelectsItsNeighbour();
    void removingWithNoFilterSelectedDoesNothing();
    void renamingAFilter_data();
    void renamingAFilter();
    void newDescriptorsTakeTheFirstFreeNumber();
    void renamingADescriptor_data();
    void renamingADescriptor();
    void removingTheFocusedDescriptor_data();
    void removingTheFocusedDescriptor();
    void firstOccurrenceAndFilteringTypeReachTheModel();
    void textCriterionRows_data();
    void textCriterionRows();
    void numericCriterionRows_data();
    void numericCriterionRows();
    void eventTypeIgnoredKeepsTheValue();
    void rowsShowTheDescriptorsCriteria();
    void refreshAfterLoadingShowsTheCurrentFilter();
    void refreshFromHistoryPostsToTheViewWindow();
    void theResourceAndAtomicLoadingPanesOfferTheirCriteria();
    void aDescriptorThatTestsNothingIsSaidToMatchNothing();
    void aChoiceInTheGridAppliesBeforeTheFocusLeaves();
    void thePaneFollowsTheCurrentFilterChangedElsewhere();
};

void FilterViewTest::refreshOfAnEmptyDocumentShowsOnlyNoFilter() {
    CPane pane;
    const int before = pane.project.nModified;
    // A second Refresh of an empty document must show the same list, no groups, and leave the
    // project unmodified.
    pane.view->Refresh();
    QCOMPARE(pane.Entries(), QStringList{"No filter"});
    QCOMPARE(pane.view->FilterList()->currentIndex(), 0);
    QCOMPARE(pane.Grid().GroupCount(), 0);
    QCOMPARE(pane.project.nModified, before);
    // Each toolbar action is found by its tooltip, so the check does not depend on the actions'
    // order.
    for (const char* tip : {"New Filter", "Remove Current Filter", "New Descriptor", "Remove Focused Descriptor",
                            "Refresh From History"}) {
        const QList<QAction*> actions = pane.view->ToolBar()->actions();
        QVERIFY2(std::any_of(actions.begin(), actions.end(), [&](QAction* a) { return a->toolTip() == tip; }), tip);
    }
}

void FilterViewTest::newFiltersTakeTheFirstFreeNumber() {
    CPane pane;
    // Each trigger adds a filter and makes it current. A taken name gets the first free number in
    // parentheses, starting at 2.
    for (int i = 0; i < 3; ++i) pane.Trigger(9904);
    const QStringList three{"New filter", "New filter (2)", "New filter (3)"};
    QCOMPARE(pane.FilterNames(), three);
    QCOMPARE(pane.Entries(), QStringList{"No filter"} + three);
    QCOMPARE(pane.view->FilterList()->currentIndex(), 3);
    QCOMPARE(pane.doc.GetCurrentFilter(), pane.doc.GetFilter(2));
    // Only the current filter's group is shown, and its name row follows the filter's name.
    QCOMPARE(pane.GroupCaptions(), QStringList{"New filter (3)"});
    QCOMPARE(CPropertyGrid::Text(pane.Row(0, "Filter name")), QString("New filter (3)"));
    QVERIFY(pane.project.nModified > 0);

    // Entry 2 is New filter (2). Removing it frees that number, so the next new filter takes (2)
    // again and is appended at the end, not put back in the freed place.
    pane.Select(2);
    pane.Trigger(9905);
    pane.Trigger(9904);
    QCOMPARE(pane.FilterNames(), (QStringList{"New filter", "New filter (3)", "New filter (2)"}));
    QCOMPARE(pane.doc.GetCurrentFilter(), pane.doc.GetFilter(2));
    QCOMPARE(pane.view->FilterList()->currentText(), QString("New filter (2)"));
}

void FilterViewTest::choosingAnEntryMakesItCurrent() {
    CPane pane;
    pane.AddFilters({"A", "B"});
    pane.doc.GetFilter(0)->SetDisplayOnlyFirstOccurrence(true);
    pane.view->Refresh();
    const int before = pane.project.nModified;

    // Choosing an entry in the list box is itself a change: it sets the document's current filter
    // and so marks the project modified.
    pane.Select(1);
    QCOMPARE(pane.doc.GetCurrentFilter(), pane.doc.GetFilter(0));
    QCOMPARE(pane.GroupCaptions(), QStringList{"A"});
    QCOMPARE(CPropertyGrid::Description(pane.Group(0)), QString("A"));
    QCOMPARE(CPropertyGrid::Text(pane.Row(0, "First occurrence only")), QString("True"));
    QVERIFY(pane.project.nModified > before);

    // Entry 0 clears the current filter and leaves the grid with no groups.
    pane.Select(0);
    QCOMPARE(pane.doc.GetCurrentFilter(), nullptr);
    QCOMPARE(pane.Grid().GroupCount(), 0);
}

void FilterViewTest::removingTheSelectedFilterSelectsItsNeighbour_data() {
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<int>("removed");  // list box entry
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("selected");

    // Entries count No filter as 0. After a removal, the entry that took the removed one's place
    // is selected; when the last filter was removed, the one before it is selected, and when none
    // is left, No filter is.
    QTest::newRow("middle") << QStringList{"A", "B", "C"} << 2 << QStringList{"A", "C"} << "C";
    QTest::newRow("last") << QStringList{"A", "B", "C"} << 3 << QStringList{"A", "B"} << "B";
    QTest::newRow("only") << QStringList{"A"} << 1 << QStringList{} << "No filter";
}

void FilterViewTest::removingTheSelectedFilterSelectsItsNeighbour() {
    QFETCH(QStringList, filters);
    QFETCH(int, removed);
    QFETCH(QStringList, left);
    QFETCH(QString, selected);
    CPane pane;
    pane.AddFilters(filters);
    pane.view->Refresh();
    pane.Select(removed);

    pane.Trigger(9905);
    QCOMPARE(pane.FilterNames(), left);
    QCOMPARE(pane.Entries(), QStringList{"No filter"} + left);
    QCOMPARE(pane.view->FilterList()->currentText(), selected);
    // What the pane shows is what the logger applies.
    const int current = pane.doc.FindFilter(selected.toStdString());
    // When No filter is selected, FindFilter finds no filter by that text, and the current filter
    // must be null.
    QCOMPARE(pane.doc.GetCurrentFilter(), current < 0 ? nullptr : pane.doc.GetFilter(std::size_t(current)));
    QCOMPARE(pane.GroupCaptions(), current < 0 ? QStringList{} : QStringList{selected});
}

void FilterViewTest::removingWithNoFilterSelectedDoesNothing() {
    CPane pane;
    pane.AddFilters({"A"});
    pane.view->Refresh();
    const int before = pane.project.nModified;
    // With No filter selected, removing a filter, adding a descriptor and removing a descriptor
    // all do nothing and leave the project unmodified.
    pane.Trigger(9905);
    pane.Trigger(9906);
    pane.Trigger(9907);
    QCOMPARE(pane.FilterNames(), QStringList{"A"});
    QCOMPARE(pane.DescriptorNames(0), QStringList{});
    QCOMPARE(pane.project.nModified, before);
}

void FilterViewTest::renamingAFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");     // of the filter afterwards
    QTest::addColumn<QString>("warning");  // empty: none
    QTest::addColumn<bool>("modified");

    // A clash with another filter's name is refused with a warning and the old name is kept. Names
    // are compared with case, so b is a free name beside B.
    QTest::newRow("free name") << "Voices" << "Voices" << "" << true;
    QTest::newRow("another filter's name") << "B" << "A" << "\"B\" already exist" << false;
    QTest::newRow("its own name") << "A" << "A" << "" << false;
    QTest::newRow("differs only in case") << "b" << "b" << "" << true;
}

void FilterViewTest::renamingAFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QFETCH(bool, modified);
    CPane pane;
    pane.AddFilters({"A", "B"});
    pane.view->Refresh();
    pane.Select(1);
    const int before = pane.project.nModified;

    // Group 0 is the filter's own group. The name must reach the model, the row, the group
    // caption, its description and the list entry, and A must stay current.
    pane.SetText(0, "Filter name", typed);
    QCOMPARE(pane.FilterNames(), (QStringList{name, "B"}));
    QCOMPARE(QString::fromStdString(pane.prompt.Last()), warning);
    QCOMPARE(pane.project.nModified > before, modified);
    QCOMPARE(CPropertyGrid::Text(pane.Row(0, "Filter name")), name);
    QCOMPARE(CPropertyGrid::Caption(pane.Group(0)), name);
    QCOMPARE(CPropertyGrid::Description(pane.Group(0)), name);
    QCOMPARE(pane.Entries(), (QStringList{"No filter", name, "B"}));
    QCOMPARE(pane.view->FilterList()->currentIndex(), 1);
    QCOMPARE(pane.doc.GetCurrentFilter(), pane.doc.GetFilter(0));
}

void FilterViewTest::newDescriptorsTakeTheFirstFreeNumber() {
    CPane pane;
    pane.Trigger(9904);
    // Each new descriptor is appended with the first free number, includes by default, and gets
    // its own group after the filter's. The newest group is expanded.
    for (int i = 0; i < 3; ++i) pane.Trigger(9906);
    const QStringList three{"New Descriptor", "New Descriptor (2)", "New Descriptor (3)"};
    QCOMPARE(pane.DescriptorNames(0), three);
    QCOMPARE(pane.GroupCaptions(), QStringList{"New filter"} + three);
    QCOMPARE(CPropertyGrid::Description(pane.Group(2)), QString("Settings of the selected connection (New Descriptor (2))"));
    QVERIFY(pane.Group(3)->isExpanded());
    QCOMPARE(pane.Descriptor(0, 2).GetType(), std::int32_t(FILTER_INCLUDE));
    QCOMPARE(CPropertyGrid::Text(pane.Row(3, "Filtering type")), QString("Include equivalence"));

    // Group 2 is New Descriptor (2), since group 0 is the filter. Removing it frees (2) for the
    // next new descriptor.
    pane.Grid().SetFocusedRow(pane.Group(2));
    pane.Trigger(9907);
    pane.Trigger(9906);
    QCOMPARE(pane.DescriptorNames(0), (QStringList{"New Descriptor", "New Descriptor (3)", "New Descriptor (2)"}));
}

void FilterViewTest::renamingADescriptor_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("modified");

    QTest::newRow("free name") << "Footsteps" << "Footsteps" << "" << true;
    // A sibling descriptor's name is refused with the same warning text that filters get.
    QTest::newRow("another descriptor's name") << "D2" << "D1" << "\"D2\" already exist" << false;
    QTest::newRow("its own name") << "D1" << "D1" << "" << false;
}

void FilterViewTest::renamingADescriptor() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QFETCH(bool, modified);
    CPane pane;
    pane.AddFilters({"A"});
    CFilter* filter = pane.doc.GetFilter(0);
    filter->AddNewDescriptor()->SetName("D1");
    filter->AddNewDescriptor()->SetName("D2");
    pane.doc.SetCurrentFilter(filter);
    pane.view->Refresh();
    const int before = pane.project.nModified;

    // Group 1 belongs to D1, the first descriptor.
    pane.SetText(1, "Descriptor name", typed);
    QCOMPARE(pane.DescriptorNames(0), (QStringList{name, "D2"}));
    QCOMPARE(QString::fromStdString(pane.prompt.Last()), warning);
    QCOMPARE(pane.project.nModified > before, modified);
    QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Descriptor name")), name);
    QCOMPARE(CPropertyGrid::Caption(pane.Group(1)), name);
    QCOMPARE(CPropertyGrid::Description(pane.Group(1)), "Settings of the selected connection (" + name + ")");

    // The renamed group still edits its own descriptor.
    pane.SetText(1, "Event name", "Play");
    QCOMPARE(pane.Descriptor(0, 0).m_eventName.csText, std::string("Play"));
    // D2's event name stays unused, so the edit reached D1 only.
    QCOMPARE(pane.Descriptor(0, 1).m_eventName.bUsed, 0);
}

void FilterViewTest::removingTheFocusedDescriptor_data() {
    QTest::addColumn<int>("group");  // -1: nothing focused
    QTest::addColumn<QString>("row");  // empty: the group itself
    QTest::addColumn<QStringList>("left");

    const QStringList all{"D1", "Event name", "D3"};
    // Group 0 is the filter, and groups 1 to 3 are D1, Event name and D3. Focus on a group, or on
    // any row inside it, picks that group's descriptor.
    QTest::newRow("group focused") << 3 << "" << QStringList{"D1", "Event name"};
    QTest::newRow("row focused") << 1 << "Object Id" << QStringList{"Event name", "D3"};
    // The row's caption names another descriptor; the row's own group decides.
    QTest::newRow("row named like a descriptor") << 3 << "Event name" << QStringList{"D1", "Event name"};
    // Focus in group 0 picks no descriptor, so all three remain.
    QTest::newRow("filter's row focused") << 0 << "Filter name" << all;
    QTest::newRow("filter's group focused") << 0 << "" << all;
    QTest::newRow("nothing focused") << -1 << "" << all;
}

void FilterViewTest::removingTheFocusedDescriptor() {
    QFETCH(int, group);
    QFETCH(QString, row);
    QFETCH(QStringList, left);
    CPane pane;
    // The filter is named like one of its descriptors: only groups of descriptors count.
    pane.AddFilters({"D1"});
    CFilter* filter = pane.doc.GetFilter(0);
    for (const char* name : {"D1", "Event name", "D3"}) filter->AddNewDescriptor()->SetName(name);
    pane.doc.SetCurrentFilter(filter);
    pane.view->Refresh();
    if (group >= 0) {
        QTreeWidgetItem* item = row.isEmpty() ? pane.Group(group) : CPropertyGrid::Row(pane.Group(group), row);
        QVERIFY(item);
        pane.Grid().SetFocusedRow(item);
    }

    pane.Trigger(9907);
    QCOMPARE(pane.DescriptorNames(0), left);
    // The filter's group stays first, so the captions are its name followed by the descriptors
    // left.
    QCOMPARE(pane.GroupCaptions(), QStringList{"D1"} + left);
}

void FilterViewTest::firstOccurrenceAndFilteringTypeReachTheModel() {
    CPane pane;
    pane.Trigger(9904);
    pane.Trigger(9906);
    CFilter& filter = *pane.doc.GetFilter(0);

    // Choosing 1 and then 0 on the filter's row sets and clears first-occurrence in the model
    // straight away, with no separate apply step.
    pane.Choose(0, "First occurrence only", 1);
    QVERIFY(filter.DisplayOnlyFirstOccurrence());
    pane.Choose(0, "First occurrence only", 0);
    QVERIFY(!filter.DisplayOnlyFirstOccurrence());

    // Each type choice reaches the descriptor and marks the project. The loop ends on include, the
    // type a new descriptor starts with.
    for (std::int32_t type : {FILTER_EXCLUDE, FILTER_DISABLED, FILTER_INCLUDE}) {
        const int before = pane.project.nModified;
        pane.Choose(1, "Filtering type", type);
        QCOMPARE(pane.Descriptor(0, 0).GetType(), type);
        QVERIFY(pane.project.nModified > before);
    }
}

void FilterViewTest::textCriterionRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("shown");

    // Both text criteria behave alike: any text switches them on, while an empty text or the
    // literal ITEM IGNORED switches them off and shows ITEM IGNORED.
    for (const char* caption : {"Event name", "Event group name"}) {
        QTest::addRow("%s: text", caption) << caption << "Ambience" << 1 << "Ambience";
        QTest::addRow("%s: empty", caption) << caption << "" << 0 << "ITEM IGNORED";
        QTest::addRow("%s: ignored", caption) << caption << "ITEM IGNORED" << 0 << "ITEM IGNORED";
    }
}

void FilterViewTest::textCriterionRows() {
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(int, used);
    QFETCH(QString, shown);
    CPane pane;
    pane.Trigger(9904);
    pane.Trigger(9906);
    // A previous value is set first, so the cases that switch the criterion off are seen changing
    // it.
    pane.SetText(1, qPrintable(caption), "Previous");

    pane.SetText(1, qPrintable(caption), typed);
    const CCriterion criterion = ReadCriterion(pane.Descriptor(0, 0), caption);
    QCOMPARE(criterion.used, used);
    QCOMPARE(criterion.text, shown);
    QCOMPARE(CPropertyGrid::Text(pane.Row(1, qPrintable(caption))), shown);
}

void FilterViewTest::numericCriterionRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("previous");  // typed first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("warned");

    QTest::newRow("hex id") << "Event Id" << "" << "0x1F" << 1 << "0x1F" << qint64(31) << false;
    // A refused number brings back the previous text and value and raises one warning. With no
    // previous text, as in the next row, the criterion stays off.
    QTest::newRow("hex beyond F restores") << "Event Id" << "42" << "0x1G" << 1 << "42" << qint64(42) << true;
    QTest::newRow("hex beyond F, nothing before") << "Event Id" << "" << "0X2H" << 0 << "ITEM IGNORED" << qint64(0)
                                                  << true;
    QTest::newRow("letters in decimal") << "Event Group Id" << "0x10" << "12AB" << 1 << "0x10" << qint64(16) << true;
    QTest::newRow("prefix alone") << "Object type" << "7" << "0x" << 1 << "7" << qint64(7) << true;
    QTest::newRow("negative priority") << "Event priority" << "" << "-7" << 1 << "-7" << qint64(-7) << false;
    QTest::newRow("signed object id") << "Object Id" << "" << "+16" << 1 << "+16" << qint64(16) << false;
    // Emptying the row or typing ITEM IGNORED switches the criterion off without a warning, but
    // the old value, 5 here, is kept.
    QTest::newRow("emptied") << "Object Id" << "5" << "" << 0 << "ITEM IGNORED" << qint64(5) << false;
    QTest::newRow("typed ignored") << "Event Id" << "5" << "ITEM IGNORED" << 0 << "ITEM IGNORED" << qint64(5)
                                   << false;
}

void FilterViewTest::numericCriterionRows() {
    QFETCH(QString, caption);
    QFETCH(QString, previous);
    QFETCH(QString, typed);
    QFETCH(int, used);
    QFETCH(QString, shown);
    QFETCH(qint64, value);
    QFETCH(bool, warned);
    CPane pane;
    pane.Trigger(9904);
    pane.Trigger(9906);
    // The previous text is typed only when a row gives one, and it must be accepted without a
    // warning, so any warning seen later belongs to the tested text.
    if (!previous.isEmpty()) pane.SetText(1, qPrintable(caption), previous);
    QVERIFY(pane.prompt.shown.empty());
    const CCriterion before = ReadCriterion(pane.Descriptor(0, 0), caption);
    const int modifiedBefore = pane.project.nModified;

    pane.SetText(1, qPrintable(caption), typed);
    const CCriterion criterion = ReadCriterion(pane.Descriptor(0, 0), caption);
    QCOMPARE(criterion.used, used);
    QCOMPARE(criterion.text, shown);
    QCOMPARE(criterion.value, value);
    QCOMPARE(CPropertyGrid::Text(pane.Row(1, qPrintable(caption))), shown);
    QCOMPARE(pane.prompt.shown, warned ? std::vector<std::string>{"Invalid numeric value"} : std::vector<std::string>{});
    // A refused number leaves the descriptor as it was, and the project unmodified.
    const bool changed = criterion.used != before.used || criterion.text != before.text;
    QCOMPARE(pane.project.nModified > modifiedBefore, changed);
}

void FilterViewTest::eventTypeIgnoredKeepsTheValue() {
    CPane pane;
    pane.Trigger(9904);
    pane.Trigger(9906);
    const TListCriterion<std::uint32_t>& type = pane.Descriptor(0, 0).m_eventType;
    QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Event type")), QString("ITEM IGNORED"));

    // Choosing codes 0, 5 and 11 switches the criterion on with that value and shows the matching
    // name.
    for (std::int32_t code : {0, 5, 11}) {
        pane.Choose(1, "Event type", code);
        QCOMPARE(type.bUsed, 1);
        QCOMPARE(type.value, std::uint32_t(code));
        QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Event type")), QString(EventTypeName(std::uint32_t(code))));
    }
    const int before = pane.project.nModified;
    // Choosing -1 switches the criterion off but keeps the last chosen value, 11.
    pane.Choose(1, "Event type", -1);
    QCOMPARE(type.bUsed, 0);
    QCOMPARE(type.value, 11u);
    QCOMPARE(type.csText, std::string("ITEM IGNORED"));
    QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Event type")), QString("ITEM IGNORED"));
    QVERIFY(pane.project.nModified > before);
}

void FilterViewTest::rowsShowTheDescriptorsCriteria() {
    CPane pane;
    pane.AddFilters({"A"});
    auto& d = static_cast<CEventFilterDescriptor&>(*pane.doc.GetFilter(0)->AddNewDescriptor());
    d.SetName("Loud");
    d.SetType(7);  // unknown types are skipped like disabled ones
    d.m_eventName.Set("Explosion");
    d.m_eventId.Set("0X20");
    d.m_eventType.Choose(3);
    d.m_objectType.Set("12");
    pane.doc.SetCurrentFilter(pane.doc.GetFilter(0));
    pane.view->Refresh();

    // Rows come in a fixed order, name and type first and then the criteria in their own order,
    // not the order they were set. Unused criteria read ITEM IGNORED, and set ones show their text
    // as typed, so 0X20 keeps its upper-case prefix.
    QTreeWidgetItem* group = pane.Group(1);
    QStringList captions, texts;
    for (int i = 0; i < group->childCount(); ++i) {
        captions << CPropertyGrid::Caption(group->child(i));
        texts << CPropertyGrid::Text(group->child(i));
    }
    QCOMPARE(captions, (QStringList{"Descriptor name", "Filtering type", "Event name", "Event Group Id",
                                    "Event group name", "Event Id", "Event type", "Event priority", "Object Id",
                                    "Object type"}));
    QCOMPARE(texts, (QStringList{"Loud", "Disable descriptor", "Explosion", "ITEM IGNORED", "ITEM IGNORED", "0X20",
                                 EventTypeName(3), "ITEM IGNORED", "ITEM IGNORED", "12"}));
    QCOMPARE(CPropertyGrid::Description(pane.Row(1, "Object Id")), QString("Object Id to filter (empty to ignore)"));
    // Only list criteria such as the event type are drop-down rows; numeric criteria are typed.
    QVERIFY(!CPropertyGrid::IsListRow(pane.Row(1, "Event Id")));
    QVERIFY(CPropertyGrid::IsListRow(pane.Row(1, "Event type")));
}

void FilterViewTest::refreshAfterLoadingShowsTheCurrentFilter() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("filters.qvl").toStdString();
    {
        CTestProject project;
        CEventLoggerViewerDoc saved;
        saved.Initialise(&project);
        for (const char* name : {"A", "B", "C"}) saved.AddNewFilter()->SetName(name);
        saved.GetFilter(1)->AddNewDescriptor()->SetName("Only in B");
        saved.SetCurrentFilter(saved.GetFilter(1));
        CConfigArchive store(CConfigArchive::STORE);
        QCOMPARE(saved.SerializeXml(store), 0);
        std::string error;
        QVERIFY2(store.Save(path, &error), error.c_str());
    }

    CPane pane;
    pane.Trigger(9904);  // shown before the project is replaced
    // Reset and Initialise come before the load, so the loaded filters replace the one added above
    // rather than join it.
    pane.doc.Reset();
    pane.doc.Initialise(&pane.project);
    CConfigArchive load(CConfigArchive::LOAD);
    QVERIFY(load.Load(path));
    QCOMPARE(pane.doc.SerializeXml(load), 0);
    const int before = pane.project.nModified;

    // This Refresh lists the loaded filters, selects B as the saved current filter, and does not
    // mark the project modified.
    pane.view->Refresh();
    QCOMPARE(pane.Entries(), (QStringList{"No filter", "A", "B", "C"}));
    QCOMPARE(pane.view->FilterList()->currentText(), QString("B"));
    QCOMPARE(pane.GroupCaptions(), (QStringList{"B", "Only in B"}));
    QCOMPARE(pane.doc.GetCurrentFilter(), pane.doc.GetFilter(1));
    QCOMPARE(pane.project.nModified, before);

    // The pane edits the loaded filters, not what it showed before.
    pane.Trigger(9906);
    QCOMPARE(pane.DescriptorNames(1), (QStringList{"Only in B", "New Descriptor"}));
}

void FilterViewTest::refreshFromHistoryPostsToTheViewWindow() {
    CPane pane;
    pane.Trigger(9908);  // no view window yet: nothing to post to

    CRecordingWindow window;
    pane.doc.SetViewWindow(&window);
    // With a window set, the command posts the refresh message and sends nothing.
    pane.Trigger(9908);
    QCOMPARE(window.posted, std::vector<std::uint32_t>{WM_REFRESH_FROM_HISTORY});
    QVERIFY(window.sent.empty());
    // The window is a local, so it is unset before it goes out of scope.
    pane.doc.SetViewWindow(nullptr);
}

// What the pane says of a descriptor is what the filter does with it: a descriptor
// whose tested criteria are all unused matches no record, and as the only include
// descriptor it hides every record.
void FilterViewTest::aDescriptorThatTestsNothingIsSaidToMatchNothing() {
    CPane pane;
    pane.Trigger(9904);
    pane.Trigger(9906);
    CFilter& filter = *pane.doc.GetFilter(0);
    // The note has one line for each descriptor that can match nothing, followed by a line about
    // the whole filter when no include descriptor can match.
    const QString matchesNothing = "Descriptor \"New Descriptor\" matches nothing: every criterion is ITEM IGNORED.";
    const QString showsNoRow = "This filter shows no row: it needs an include descriptor that can match.";
    QCOMPARE(pane.view->Note(), matchesNothing + "\n" + showsNoRow);
    QVERIFY(!pane.view->findChild<QLabel*>("filterNote")->isHidden());
    // One event is checked with Accept at each step, so the note can be compared with what the
    // filter really does.
    TInfoPtr<CEventInfoContainer> event(new CEventInfoContainer(0x30011, 1, 5, 2, 1));
    QCOMPARE(filter.Accept(*event), 0);

    // An exclude descriptor that can match, beside it: still nothing to show.
    pane.Trigger(9906);
    // Group 2 is the second descriptor. As an exclude on another Event Id it can match, but with
    // no include able to match, still nothing shows.
    pane.Choose(2, "Filtering type", FILTER_EXCLUDE);
    pane.SetText(2, "Event Id", "0x30012");
    QCOMPARE(pane.view->Note(), matchesNothing + "\n" + showsNoRow);
    QCOMPARE(filter.Accept(*event), 0);

    // A criterion in use: the first descriptor matches, the record shows, the note goes.
    pane.SetText(1, "Event Id", "0x30011");
    QCOMPARE(pane.view->Note(), QString());
    QVERIFY(pane.view->findChild<QLabel*>("filterNote")->isHidden());
    QCOMPARE(filter.Accept(*event), 1);
    pane.SetText(1, "Event Id", "");
    QCOMPARE(pane.view->Note(), matchesNothing + "\n" + showsNoRow);
    QCOMPARE(filter.Accept(*event), 0);

    // A criterion the filter keeps but does not test counts for nothing: the resource
    // descriptor's priority is saved, never evaluated.
    TPane<CResourceLoggerViewerDoc, CResourceLoggerFilterView> resources;
    CFilter* resourceFilter = resources.doc.AddNewFilter();
    resourceFilter->SetName("R");
    auto& d = static_cast<CResourceFilterDescriptor&>(*resourceFilter->AddNewDescriptor());
    d.SetName("Priority only");
    d.m_resourcePriority.Set("4");
    resources.doc.SetCurrentFilter(resourceFilter);
    resources.view->Refresh();
    // The note names the descriptor even though its only set criterion is one the filter does not
    // test.
    QVERIFY(resources.view->Note().startsWith("Descriptor \"Priority only\" matches nothing"));
    TInfoPtr<CResourceInfoContainer> resource(new CResourceInfoContainer(0x50001, 1, 0x10000));
    QCOMPARE(resourceFilter->Accept(*resource), 0);

    // The load count is the atomic loading viewer's criterion, not the logger's.
    for (const bool viewer : {false, true}) {
        std::unique_ptr<CFilteredViewerDoc> doc;
        if (viewer)
            doc = std::make_unique<CAtomicLoadingViewerDoc>();
        else
            doc = std::make_unique<CAtomicLoadingLoggerViewerDoc>();
        auto* loading = static_cast<CAtomicLoadingFilterDescriptor*>(doc->AddNewFilter()->AddNewDescriptor());
        QVERIFY(loading->SetLoadCountText("2"));
        // With the same load count set, CanMatch is false in the logger's document and true in the
        // viewer's.
        QCOMPARE(doc->GetFilter(0)->CanMatch(*loading), viewer);
    }
}

// A drop-down cell of the grid applies its choice as it is made: the descriptor
// changes while the editor is still open, with no focus change.
void FilterViewTest::aChoiceInTheGridAppliesBeforeTheFocusLeaves() {
    CPane pane;
    // The view is shown and exposed so that editItem opens a real editor inside the tree's
    // viewport.
    pane.view->resize(400, 600);
    pane.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.view.get()));
    pane.Trigger(9904);
    pane.Trigger(9906);
    CEventFilterDescriptor& d = pane.Descriptor(0, 0);
    QCOMPARE(d.GetType(), std::int32_t(FILTER_INCLUDE));
    QTreeWidget* tree = pane.Grid().Tree();
    for (const auto& [caption, check] :
         std::vector<std::pair<const char*, std::function<bool()>>>{
             {"Filtering type", [&] { return d.GetType() == FILTER_EXCLUDE; }},
             {"Event type", [&] { return d.m_eventType.bUsed == 1 && d.m_eventType.value == 0; }}}) {
        QTreeWidgetItem* row = pane.Row(1, caption);
        QVERIFY2(row, caption);
        // Column 1 holds the value. The open editor is then found as a QComboBox child of the
        // viewport.
        tree->setCurrentItem(row, 1);
        tree->editItem(row, 1);
        auto* combo = tree->viewport()->findChild<QComboBox*>();
        QVERIFY2(combo, caption);
        // One Down key moves the choice by one, from include to exclude and from ITEM IGNORED to
        // event type 0, and the check runs while the editor is still open.
        QTest::keyClick(combo, Qt::Key_Down);
        QVERIFY2(check(), caption);
        QVERIFY2(tree->viewport()->findChild<QComboBox*>() == combo, caption);  // still open
        QTest::keyClick(combo, Qt::Key_Escape);
        // QTRY_VERIFY polls until the editor has gone, since its removal need not finish within
        // the key press.
        QTRY_VERIFY(!tree->viewport()->findChild<QComboBox*>());
    }
}

// The list's bar (or its row menu, or a load) changes the current filter: the pane
// shows the document's current filter, and the bar names it.
void FilterViewTest::thePaneFollowsTheCurrentFilterChangedElsewhere() {
    CPane pane;
    bool shownAll = false;
    // The bar watches the document and is given a callback that runs when its off button is
    // clicked.
    CFilterBar bar(pane.doc, [&] { shownAll = true; });
    // There is no current filter yet, so the bar starts hidden.
    QVERIFY(bar.isHidden());
    pane.AddFilters({"Ambience stop", "B"});
    pane.doc.SetCurrentFilter(pane.doc.GetFilter(0));
    QCOMPARE(bar.Text(), QString("Filter \"Ambience stop\" is on: only the rows it accepts are shown."));
    QVERIFY(!bar.isHidden());
    // The pane's list box may catch up only once events are processed, so the check polls.
    QTRY_COMPARE(pane.view->FilterList()->currentText(), QString("Ambience stop"));
    QCOMPARE(pane.Entries(), (QStringList{"No filter", "Ambience stop", "B"}));

    // Renamed in the pane: the bar follows.
    pane.SetText(0, "Filter name", "Ambience");
    QCOMPARE(bar.Text(), QString("Filter \"Ambience\" is on: only the rows it accepts are shown."));
    // Turning first-occurrence on in the pane adds a suffix to the bar's text.
    pane.Choose(0, "First occurrence only", 1);
    QCOMPARE(bar.Text(), QString("Filter \"Ambience\" is on: only the rows it accepts are shown (first occurrence only)."));
    pane.Trigger(9906);  // a descriptor that tests nothing: nothing shows
    QCOMPARE(bar.Text(), QString("Filter \"Ambience\" is on and shows no row: none of its include descriptors can "
                                 "match (first occurrence only)."));

    // The off button clears the current filter, runs the callback, hides the bar and returns the
    // pane to No filter with an empty grid.
    bar.OffButton()->click();
    QVERIFY(shownAll);
    QCOMPARE(pane.doc.GetCurrentFilter(), nullptr);
    QVERIFY(bar.isHidden());
    QTRY_COMPARE(pane.view->FilterList()->currentText(), QString("No filter"));
    QCOMPARE(pane.Grid().GroupCount(), 0);
}

QTEST_MAIN(FilterViewTest)
#include "FilterViewTest.moc"

void FilterViewTest::theResourceAndAtomicLoadingPanesOfferTheirCriteria() {
    // Starts at row 2, skipping the descriptor's name and filtering type rows, so only the
    // criteria are compared.
    const auto captions = [](QTreeWidgetItem* group) {
        QStringList list;
        for (int i = 2; i < group->childCount(); ++i) list << CPropertyGrid::Caption(group->child(i));
        return list;
    };
    {
        TPane<CResourceLoggerViewerDoc, CResourceLoggerFilterView> pane;
        pane.Trigger(9904);
        pane.Trigger(9906);
        QCOMPARE(captions(pane.Group(1)),
                 QStringList({"Resource Name", "Resource group name", "Resource Id", "Resource type"}));
        auto& d = pane.Descriptor<CResourceFilterDescriptor>(0, 0);
        // Ten types after "ITEM IGNORED"; 9 reads as 0 does.
        for (auto [code, text] : {std::pair{0, "RES_INVALID"}, std::pair{1, "RES_SAMPLE"}, std::pair{9, "RES_INVALID"}}) {
            pane.Choose(1, "Resource type", code);
            QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Resource type")), QString(text));
            QCOMPARE(d.m_resourceType.value, std::uint32_t(code));
        }
        pane.SetText(1, "Resource Name", "Rain");
        QCOMPARE(d.m_resourceName.bUsed, 1);
        // 0xG1 is refused with a warning, and with no previous text the resource id stays off.
        pane.SetText(1, "Resource Id", "0xG1");
        QCOMPARE(pane.prompt.Last(), std::string("Invalid numeric value"));
        QCOMPARE(d.m_resourceId.bUsed, 0);
    }
    {
        TPane<CAtomicLoadingViewerDoc, CAtomicLoadingViewerFilterView> pane;
        pane.Trigger(9904);
        pane.Trigger(9906);
        QCOMPARE(captions(pane.Group(1)), QStringList({"Object Id", "Data Type", "Object Name", "Load State",
                                                       "Load Count", "Ref Count"}));
        auto& d = pane.Descriptor<CAtomicLoadingFilterDescriptor>(0, 0);
        pane.SetText(1, "Load Count", "3");
        QVERIFY(d.Uses(LOADING_BY_LOAD_COUNT));
        const int modified = pane.project.nModified;
        // A refused text puts the previous 3 back, and that counts as an edit: the project is
        // marked even though the value is unchanged.
        pane.SetText(1, "Load Count", "three");
        QCOMPARE(pane.prompt.Last(), std::string("Invalid numeric value"));
        QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Load Count")), QString("3"));
        QVERIFY(d.Uses(LOADING_BY_LOAD_COUNT));  // the previous text, set again
        QCOMPARE(d.Template().LoadCount(), 3u);
        QVERIFY(pane.project.nModified > modified);
        // The data type is chosen by its code and shown by its name.
        pane.Choose(1, "Data Type", 0x30000000);
        QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Data Type")), QString("Sound Data"));
        QVERIFY(d.Uses(LOADING_BY_DATA_TYPE));
        pane.Choose(1, "Load State", 1);
        QVERIFY(d.Uses(LOADING_BY_LOAD_STATE) && d.Template().LoadState() == 1);
        // Choosing -1 switches the load-state criterion off.
        pane.Choose(1, "Load State", -1);
        QVERIFY(!d.Uses(LOADING_BY_LOAD_STATE));
        // An empty name reads ITEM IGNORED and switches the name criterion off.
        pane.SetText(1, "Object Name", "");
        QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Object Name")), QString("ITEM IGNORED"));
        QVERIFY(!d.Uses(LOADING_BY_OBJECT_NAME));
    }
    {
        TPane<CAtomicLoadingLoggerViewerDoc, CAtomicLoadingLoggerFilterView> pane;
        pane.Trigger(9904);
        pane.Trigger(9906);
        QCOMPARE(captions(pane.Group(1)),
                 QStringList({"Atomic Loading Event", "Data Type", "Object Id", "Object Name"}));
        // The logger's event list maps codes 8 and 9 to the names checked below.
        pane.Choose(1, "Atomic Loading Event", 8);
        QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Atomic Loading Event")), QString("Create"));
        pane.Choose(1, "Atomic Loading Event", 9);
        QCOMPARE(CPropertyGrid::Text(pane.Row(1, "Atomic Loading Event")), QString("Load Failed"));
    }
}
