// The "Sound Inspector" pane in the application against norvsim (a process of its
// own on loopback), with the demo project, whose editor project names what the game
// plays: the verdict it shows for each reason the game or the mixer gives, that a
// row chosen in a logger moves it and "Inspect" shows it, and that its mix step
// brings the mixer forward at the strip.
//
// With QUORVEL_INSPECTOR_PICTURE set to a file name, picture() saves the main
// window with the pane as a PNG there (scripts/picture-inspector).

#include <QCompleter>
#include <QStringListModel>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "live/VoiceListViewDoc.h"
#include "live/views/AtomicLoadingViewer.h"
#include "live/views/ObjectViewer.h"
#include "live/views/VoiceListView.h"
#include "loggers/views/LoggerViews.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "mixer/views/CueforgeResourceView.h"
#include "mixer/views/ResourceMixerView.h"
#include "shell/views/InspectorRouting.h"
#include "shell/views/MainFrame.h"
#include "shell/views/MainMenus.h"
#include "shell/views/SoundInspectorPane.h"
#include "support/AppSession.h"
#include "support/CursorCapture.h"
#include "support/NorvsimProcess.h"

namespace {

constexpr std::uint32_t kThemeExplore = 0x40001;
constexpr std::uint32_t kThemeCombat = 0x40002;

enum class EMix { None, Mute, SoloOther };

// The demo project connected to the engine, the loggers the inspector reads on and
// its pane shown.
bool StartInspecting(Session& session, const NorvsimProcess& engine) {
    if (engine.Port() <= 0 || !session.Start(QUORVEL_SOURCE_DIR "/demo/first-session.qvl")) return false;
    if (!session.Connect(engine)) return false;
    for (int viewer : {VIEWER_EVENT_LOGGER, VIEWER_RESOURCE_LOGGER, VIEWER_ATOMIC_LOADING_LOGGER})
        session.Document().SwitchModule(viewer, true);
    session.Frame().Action(ID_VIEW_INSPECTOR)->trigger();
    return session.Frame().Inspector().isVisible();
}

// A current preset "Quiet" holding the resource, muted, or beside another resource
// soloed; the desk opened puts it into the engine.
void MixResource(Session& session, std::uint32_t resourceId, EMix how) {
    auto* mixer = session.Document().ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    CResourceMixerPreset* preset = mixer->NewPreset();
    preset->SetName("Quiet");
    CMixerLineDoc* line = preset->AddLine();
    SMixerResource resource;
    resource.ulResourceId = resourceId;
    CMixerModuleDoc* module = preset->AddResource(line, resource);
    if (how == EMix::Mute) module->SetMute(true);
    if (how == EMix::SoloOther) {
        SMixerResource other;
        other.ulResourceId = kThemeExplore;
        other.csResourceName = "Theme explore";
        preset->AddResource(line, other)->SetSolo(true);
    }
    mixer->SetCurrentPreset(preset);
    session.Open<CResourceMixerView>("CResourceMixerView");
}

QString Shown(const CSoundInspectorPane& pane) {
    return QString("verdict \"%1\"; steps: ").arg(pane.VerdictLabel()->text()) +
           [&pane] {
               QStringList steps;
               for (const SInspectStepResult& step : pane.Shown().steps)
                   steps << QString("%1 %2 (%3)")
                                .arg(InspectStepName(step.eStep), InspectStateName(step.eState),
                                     QString::fromStdString(step.csText));
               return steps.join("; ");
           }();
}

}  // namespace

class SoundInspectorTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheVerdictOfEachReason_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mix");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("verdict");  // how the large line starts
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("step");  // the failing step; -1 for none
        const auto row = [](const char* name, QStringList arguments, EMix mix, const char* subject, const char* verdict,
                            EVerdictKind kind, std::optional<EInspectStep> step) {
            QTest::newRow(name) << arguments << static_cast<int>(mix) << QString(subject) << QString(verdict)
                                << static_cast<int>(kind) << (step ? static_cast<int>(*step) : -1);
        };
        // "Theme combat" loops from its first start on; 20 events a second start it within seconds.
        const QStringList busy = {"--event-rate", "20"};
        row("audible", busy, EMix::None, "Theme combat", "Audible", EVerdictKind::Audible, std::nullopt);
        row("muted by the current preset", busy, EMix::Mute, "Theme combat", "Silent: muted in preset 'Quiet'",
            EVerdictKind::Silent, EInspectStep::Mix);
        row("another resource soloed", busy, EMix::SoloOther, "Theme combat", "Silent: 'Theme explore' is soloed",
            EVerdictKind::Silent, EInspectStep::Mix);
        row("voice virtual", busy + QStringList{"--voice-limit", "1"}, EMix::None, "Theme combat",
            "Silent: voice virtual", EVerdictKind::Silent, EInspectStep::Voice);
        // A game that fires no event.
        row("not playing", {"--event-rate", "0"}, EMix::None, "Theme combat", "Not playing: no event for it in 10 s",
            EVerdictKind::NotPlaying, EInspectStep::Event);
        row("beyond the inaudible distance", busy + QStringList{"--beyond-hearing", "0x00020001"}, EMix::None,
            "Step gravel", "Silent: beyond the inaudible distance", EVerdictKind::Silent, EInspectStep::Scene);
        row("data unloaded", busy + QStringList{"--unloaded-resource", "0x00030002"}, EMix::None, "Bow release",
            "Silent: data", EVerdictKind::Silent, EInspectStep::Data);
    }

    void showsTheVerdictOfEachReason() {
        QFETCH(QStringList, arguments);
        QFETCH(int, mix);
        QFETCH(QString, subject);
        QFETCH(QString, verdict);
        QFETCH(int, kind);
        QFETCH(int, step);
        NorvsimProcess engine(QUORVEL_NORVSIM, arguments);
        Session session;
        QVERIFY(StartInspecting(session, engine));
        CSoundInspectorPane& pane = session.Frame().Inspector();
        if (mix != static_cast<int>(EMix::None)) {
            CInspectSubjects names;
            names.Read(*session.Document().EditorLink(), session.Document().EditorGroups());
            const std::optional<SInspectSubject> found = names.Find(EInspectKind::Resource, subject.toStdString(), nullptr);
            QVERIFY(found && found->resourceId);
            MixResource(session, *found->resourceId, static_cast<EMix>(mix));
        }
        QVERIFY(pane.InspectText(subject));
        // The verdict holds once the game has played long enough to show it.
        const auto reached = [&] {
            const SSoundVerdict& shown = pane.Shown().verdict;
            return static_cast<int>(shown.eKind) == kind && (shown.step ? static_cast<int>(*shown.step) : -1) == step &&
                   pane.VerdictLabel()->text().startsWith(verdict);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(reached(), qPrintable(Shown(pane)), 30000);
        QCOMPARE(pane.VerdictLabel()->palette().color(QPalette::WindowText),
                 VerdictColour(static_cast<EVerdictKind>(kind)));
        if (step >= 0)
            QCOMPARE(pane.StepItem(static_cast<EInspectStep>(step))->data(0, Qt::AccessibleTextRole).toString(),
                     QString("fail"));
    }

    // A row chosen in the event logger moves the pane to its event; "Inspect" on a
    // resource logger's row shows the pane at that resource; the mix step, double-clicked,
    // brings the mixer forward with the resource's strip.
    void followsTheListsAndOpensTheMixerFromItsMixStep() {
        NorvsimProcess engine(QUORVEL_NORVSIM, {"--event-rate", "20"});
        Session session;
        QVERIFY(StartInspecting(session, engine));
        CSoundInspectorPane& pane = session.Frame().Inspector();

        auto* events = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(events);
        QTRY_VERIFY(events->Model()->rowCount() > 3);
        events->Table()->setCurrentIndex(events->Model()->index(2, 0));
        const TInfoPtr<CInfoContainer> third = events->Model()->RecordAt(2);
        const auto* record = dynamic_cast<const CEventInfoContainer*>(third.get());
        QVERIFY(record);
        QVERIFY(pane.Subject());
        QCOMPARE(pane.Subject()->eventId, std::optional<std::uint32_t>(record->EventId()));
        QVERIFY(pane.Subject()->resourceId);  // the editor's play event ties it to its resource
        QVERIFY(!pane.Shown().verdict.csReason.empty());

        session.Frame().findChild<QDockWidget*>(QV_INSPECTOR_DOCK)->hide();
        QVERIFY(!pane.isVisible());
        auto* resources = session.Open<CResourceLoggerView>("CResourceLoggerView");
        QTRY_VERIFY(resources->Model()->rowCount() > 0);
        resources->Table()->setCurrentIndex(resources->Model()->index(0, 0));
        const TInfoPtr<CInfoContainer> top = resources->Model()->RecordAt(0);
        const auto* started = dynamic_cast<const CResourceInfoContainer*>(top.get());
        std::unique_ptr<QMenu> menu = resources->BuildRowMenu();
        auto* inspect = menu->findChild<QAction*>("inspectRow");
        QVERIFY(inspect && inspect->isEnabled());
        inspect->trigger();
        QVERIFY(pane.isVisible());
        QCOMPARE(pane.Subject()->resourceId, std::optional<std::uint32_t>(started->ResourceId()));

        MixResource(session, started->ResourceId(), EMix::None);
        session.Frame().View().OpenViewer("CEventLoggerView");  // the mixer behind
        QTRY_VERIFY(pane.StepItem(EInspectStep::Mix)->isHidden() == false);
        QTreeWidget* steps = pane.Steps();
        const QRect mixLine = steps->visualItemRect(pane.StepItem(EInspectStep::Mix));
        QVERIFY2(steps->viewport()->rect().contains(mixLine), "the six steps are in view");
        // As a user double-clicks: the first press, then the double click.
        QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, mixLine.center());
        QTest::mouseDClick(steps->viewport(), Qt::LeftButton, {}, mixLine.center());
        QCOMPARE(session.Frame().View().SelectedViewClass(), QString("CResourceMixerView"));
        auto* desk = qobject_cast<CResourceMixerView*>(session.Frame().View().FindViewerWidget("CResourceMixerView"));
        QVERIFY(desk->ShowResource(started->ResourceId()));

        // Names complete from the editor project; one it lacks is said in the pane, not in a dialog.
        const auto* names = qobject_cast<QStringListModel*>(pane.Completer()->model());
        QVERIFY(names && names->stringList().contains("Theme combat") && names->stringList().contains("Music combat"));
        const std::optional<std::uint32_t> shown = pane.Subject()->resourceId;
        const std::size_t prompts = session.prompt.shown.size();
        QVERIFY(!pane.InspectText("Thunder"));
        QVERIFY(pane.MessageLabel()->isVisible());
        QVERIFY2(pane.MessageLabel()->text().contains("no resource or event named &quot;Thunder&quot;"),
                 qPrintable(pane.MessageLabel()->text()));
        QCOMPARE(session.prompt.shown.size(), prompts);
        QCOMPARE(pane.Subject()->resourceId, shown);

        // F6 goes from the tab through the context bar to the pane's search box.
        session.Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&session.Frame()));
        events = session.Open<CEventLoggerView>("CEventLoggerView");
        events->Table()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(events->Table()));
        session.Frame().Action(ID_NEXT_PANE)->trigger();
        session.Frame().Action(ID_NEXT_PANE)->trigger();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pane.SearchBox()));
    }

    // The row chosen in every other list that names sounds moves the pane: a voice
    // to its resource, a loaded object to the sound it is the data of, a strip of the
    // desk and a resource of the editor's tree to theirs, an object to the event it
    // fired last.
    void followsEveryListThatNamesSounds() {
        NorvsimProcess engine(QUORVEL_NORVSIM, {"--event-rate", "20"});
        Session session;
        QVERIFY(StartInspecting(session, engine));
        CSoundInspectorPane& pane = session.Frame().Inspector();
        const auto resourceShown = [&pane] { return pane.Subject() ? pane.Subject()->resourceId : std::nullopt; };

        auto* voices = session.Open<CVoiceListView>("CVoiceListView");
        const auto& voiceRows = session.Document().ViewerDoc<CVoiceListViewDoc>(VIEWER_VOICE_LIST)->Voices();
        QTRY_VERIFY(voices->List()->Model()->rowCount() > 1);
        voices->List()->Table()->setCurrentIndex(voices->List()->Model()->index(1, 0));
        QCOMPARE(resourceShown(), std::optional<std::uint32_t>(voiceRows[1].m_lResourceId));

        auto* loaded = session.Open<CAtomicLoadingViewer>("CAtomicLoadingViewer");
        int resourceData = -1;
        QTRY_VERIFY([&] {
            for (int row = 0; row < loaded->Model()->rowCount() && resourceData < 0; ++row)
                if (loaded->Model()->RecordAt(row)->Get().objectId >> 28 == 2) resourceData = row;
            return resourceData >= 0;
        }());
        loaded->Tree()->setCurrentIndex(loaded->Model()->index(resourceData, 0));
        QCOMPARE(resourceShown(),
                 std::optional<std::uint32_t>(loaded->Model()->RecordAt(resourceData)->Get().objectId & 0x0FFFFFFF));

        MixResource(session, kThemeExplore, EMix::None);
        auto* desk = qobject_cast<CResourceMixerView*>(session.Frame().View().FindViewerWidget("CResourceMixerView"));
        const SModulePlace& strip = desk->Desk().Lines().at(0).modules.at(0);
        QTest::mouseClick(desk->viewport(), Qt::LeftButton, {}, desk->ToViewport(strip.rect).topLeft() + QPoint(4, 4));
        QCOMPARE(resourceShown(), std::optional<std::uint32_t>(kThemeExplore));

        auto* tree = session.Frame().ContextBar().findChild<CCueforgeResourceView*>();
        QVERIFY(tree);
        const QModelIndexList music =
            tree->Model()->match(tree->Model()->index(0, 0), Qt::DisplayRole, "Music", 1, Qt::MatchExactly);
        QCOMPARE(music.size(), 1);
        const QModelIndex group = music.front();
        tree->expand(group);
        tree->setCurrentIndex(tree->Model()->index(1, 0, group));
        const STreeSelection item = tree->Model()->ItemOf(tree->currentIndex());
        QCOMPARE(resourceShown(), std::optional<std::uint32_t>(item.pGroup->ResourceId(*item.pResource)));

        auto* events = session.Open<CEventLoggerView>("CEventLoggerView");
        auto* objects = session.Open<CObjectViewer>("CObjectViewer");
        QTRY_VERIFY(objects->ObjectList()->Model()->rowCount() > 0 && events->Model()->rowCount() > 20);
        const std::uint32_t object =
            session.Document().ViewerDoc<CObjectViewerDoc>(VIEWER_OBJECTS)->Objects().front().m_ulObjectId;
        std::optional<std::uint32_t> firedLast;
        for (int row = 0; row < events->Model()->rowCount() && !firedLast; ++row) {
            const TInfoPtr<CInfoContainer> at = events->Model()->RecordAt(row);
            if (auto* event = dynamic_cast<const CEventInfoContainer*>(at.get());
                static_cast<std::uint32_t>(event->ObjectId()) == object)
                firedLast = event->EventId();
        }
        QVERIFY(firedLast);
        objects->ObjectList()->Table()->setCurrentIndex(objects->ObjectList()->Model()->index(0, 0));
        QCOMPARE(pane.Subject()->eventId, firedLast);
    }

    // Each step opens the viewer that holds its evidence, in front, at the subject's row.
    void opensTheViewerOfEachStepAtItsRow_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("viewClass");
        QTest::newRow("event") << static_cast<int>(EInspectStep::Event) << "CEventLoggerView";
        QTest::newRow("resource") << static_cast<int>(EInspectStep::Resource) << "CResourceLoggerView";
        QTest::newRow("data") << static_cast<int>(EInspectStep::Data) << "CAtomicLoadingViewer";
        QTest::newRow("voice") << static_cast<int>(EInspectStep::Voice) << "CVoiceListView";
        QTest::newRow("scene") << static_cast<int>(EInspectStep::Scene) << "CObjectViewer";
    }

    void opensTheViewerOfEachStepAtItsRow() {
        QFETCH(int, step);
        QFETCH(QString, viewClass);
        NorvsimProcess engine(QUORVEL_NORVSIM, {"--event-rate", "20"});
        Session session;
        QVERIFY(StartInspecting(session, engine));
        CSoundInspectorPane& pane = session.Frame().Inspector();
        QVERIFY(pane.InspectText("Theme combat"));
        QTRY_VERIFY_WITH_TIMEOUT(pane.Shown().verdict.eKind == EVerdictKind::Audible, 30000);
        session.Frame().View().OpenViewer(QV_OUTPUT_VIEW_CLASS);
        CQuorvelView& tabs = session.Frame().View();

        QVERIFY(session.Frame().InspectorRouting().OpenEvidence(static_cast<EInspectStep>(step)));
        QCOMPARE(tabs.SelectedViewClass(), viewClass);
        QWidget* view = tabs.FindViewerWidget(viewClass.toStdString());
        QVERIFY(view);
        const auto currentRow = [](const QAbstractItemView& list) { return list.currentIndex().row(); };
        switch (static_cast<EInspectStep>(step)) {
        case EInspectStep::Event:
        case EInspectStep::Resource: {
            // A logger just opened reads its history first.
            auto* logger = static_cast<CLoggerListView*>(view);
            QTRY_VERIFY(currentRow(*logger->Table()) >= 0);
            QTest::qWait(300);  // the rest of its history, newer rows on top
            const TInfoPtr<CInfoContainer> record = logger->Model()->RecordAt(currentRow(*logger->Table()));
            QVERIFY(record);
            QCOMPARE(record->Key(), step == static_cast<int>(EInspectStep::Event) ? *pane.Subject()->eventId
                                                                                 : *pane.Subject()->resourceId);
            // The newest of them: no row above holds it.
            for (int row = 0; row < currentRow(*logger->Table()); ++row)
                QVERIFY(logger->Model()->RecordAt(row)->Key() != record->Key());
            break;
        }
        case EInspectStep::Data: {
            auto* loaded = static_cast<CAtomicLoadingViewer*>(view);
            QCOMPARE(loaded->Model()->RecordAt(currentRow(*loaded->Tree()))->Get().objectId, 0x20000000u | kThemeCombat);
            break;
        }
        case EInspectStep::Voice: {
            // A list just opened selects at its first poll.
            auto* voices = static_cast<CVoiceListView*>(view);
            const auto& rows = session.Document().ViewerDoc<CVoiceListViewDoc>(VIEWER_VOICE_LIST)->Voices();
            QTRY_VERIFY(currentRow(*voices->List()->Table()) >= 0);
            QCOMPARE(static_cast<std::uint32_t>(rows.at(currentRow(*voices->List()->Table())).m_lResourceId),
                     kThemeCombat);
            break;
        }
        case EInspectStep::Scene: {
            auto* objects = static_cast<CObjectViewer*>(view);
            const auto& rows = session.Document().ViewerDoc<CObjectViewerDoc>(VIEWER_OBJECTS)->Objects();
            QTRY_VERIFY(currentRow(*objects->ObjectList()->Table()) >= 0);
            const std::uint32_t object = rows.at(currentRow(*objects->ObjectList()->Table())).m_ulObjectId;
            const auto& played = pane.Facts().scene->objects;
            QVERIFY(std::any_of(played.begin(), played.end(),
                                [object](const SSceneObjectFact& fact) { return fact.ulObjectId == object; }));
            break;
        }
        case EInspectStep::Mix: break;  // double-clicked in followsTheListsAndOpensTheMixerFromItsMixStep
        }
    }

    // With a capture open and no engine, the pane judges the capture's moment under
    // the time link's cursor and follows it: the capture's event 0x10001 fires twenty
    // times a second, so ten seconds back from second 42 hold more of it than from second 1.
    void followsTheCapturesCursor() {
        Session session;
        QVERIFY(session.Start());
        const std::string path = session.dir.filePath("cursor.qvc").toStdString();
        QCOMPARE(WriteCursorCapture(path, 60), std::string());
        std::string error;
        QVERIFY2(session.Document().OpenCapture(path, &error), error.c_str());
        QTRY_VERIFY_WITH_TIMEOUT(session.Document().Capture()->Finished(), 20000);
        session.Frame().Action(ID_VIEW_INSPECTOR)->trigger();
        CSoundInspectorPane& pane = session.Frame().Inspector();
        pane.Inspect(SChosenSubject{ESubjectKind::Event, 0x10001, {}});
        std::uint32_t earlier = 0;
        for (const int second : {1, 42}) {
            const std::int64_t cursor = kCursorCaptureStart + second * 1000 + 250;
            session.Document().TimeLink().SetCursorTime(cursor);
            QCOMPARE(pane.Facts().llNowMs, cursor);  // at once, not at the next second
            QVERIFY(pane.Facts().events);
            const std::uint32_t count = pane.Facts().events->ulCountLast10s;
            QVERIFY2(count > earlier, qPrintable(Shown(pane)));
            QVERIFY2(pane.StepItem(EInspectStep::Event)->text(1).startsWith(QString("fired %1 times").arg(count)),
                     qPrintable(Shown(pane)));
            earlier = count;
        }
        // The clock inspects again; the same findings change nothing on screen.
        QTest::qWait(QV_INSPECT_INTERVAL_MS + 200);
        const int changes = pane.ShownChanges();
        QTest::qWait(2 * QV_INSPECT_INTERVAL_MS + 200);
        QCOMPARE(pane.ShownChanges(), changes);
    }

    // Shown or hidden, its dock's place is kept with the bars' layout; the View menu's
    // item follows it.
    void itsPlaceIsKeptWithTheBarsLayout() {
        Session session;
        QVERIFY(session.Start());
        CMainFrame& frame = session.Frame();
        auto* dock = frame.findChild<QDockWidget*>(QV_INSPECTOR_DOCK);
        QAction* item = frame.Action(ID_VIEW_INSPECTOR);
        QVERIFY(dock && dock->isHidden() && !item->isChecked());  // until asked for
        item->trigger();
        QVERIFY(!dock->isHidden());
        QCOMPARE(frame.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        frame.SaveBarState();
        dock->hide();
        QTRY_VERIFY(!item->isChecked());
        QVERIFY(frame.RestoreBarState());
        QVERIFY(!dock->isHidden());
        QTRY_VERIFY(item->isChecked());
    }

    // Not a check: the README's picture of the pane over a muted sound, when asked for.
    void picture() {
        const QString path = qEnvironmentVariable("QUORVEL_INSPECTOR_PICTURE");
        if (path.isEmpty()) QSKIP("QUORVEL_INSPECTOR_PICTURE names no file");
        NorvsimProcess engine(QUORVEL_NORVSIM, {"--event-rate", "20"});
        Session session;
        QVERIFY(StartInspecting(session, engine));
        CMainFrame& frame = session.Frame();
        frame.resize(1280, 760);
        MixResource(session, kThemeCombat, EMix::Mute);
        CSoundInspectorPane& pane = frame.Inspector();
        auto* events = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(pane.InspectText("Theme combat"));
        QTRY_VERIFY_WITH_TIMEOUT(pane.Shown().verdict.step == EInspectStep::Mix, 30000);
        QTRY_VERIFY(events->Model()->rowCount() > 20);
        QTest::qWait(1500);  // a second more of rows and polls
        // In 256 colours: the window's flat areas and text lose nothing, the file two thirds.
        const QImage picture = frame.grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        QVERIFY(picture.save(path, "PNG", 9));
    }
};

QTEST_MAIN(SoundInspectorTest)
#include "SoundInspectorTest.moc"
