// The "Sound Inspector" pane in the application against norvsim (a process of its
// own on loopback), with the demo project, whose editor project names what the game
// plays: the verdict it shows for each reason the game or the mixer gives, that a
// row chosen in a logger moves it and "Inspect" shows it, and that its mix step
// brings the mixer forward at the strip.
//
// With QUORVEL_INSPECTOR_PICTURE set to a file name, picture() saves the main
// window with the pane as a PNG there (scripts/picture-inspector).

#include <QtTest>
#include <functional>
#include <optional>

#include "mixer/ResourceMixerViewerDoc.h"
#include "mixer/views/ResourceMixerView.h"
#include "loggers/views/LoggerViews.h"
#include "shell/views/InspectorRouting.h"
#include "shell/views/MainFrame.h"
#include "shell/views/MainMenus.h"
#include "shell/views/SoundInspectorPane.h"
#include "support/AppSession.h"
#include "support/NorvsimProcess.h"

namespace {

constexpr std::uint32_t kThemeExplore = 0x40001;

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
        const auto* record = dynamic_cast<const CEventInfoContainer*>(events->Model()->RecordAt(2));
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
        const auto* started = dynamic_cast<const CResourceInfoContainer*>(resources->Model()->RecordAt(0));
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
        MixResource(session, 0x40002, EMix::Mute);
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
