// The mixer's widgets on the offscreen platform: the desk driven with the mouse
// (sliders, buttons, dragging strips between lines), the preset pane's renames,
// and the editor resource tree's menu and automatic presets.

#include <QMenu>
#include <QTemporaryDir>
#include <map>
#include <QTreeView>
#include <QtTest>

#include "mixer/MixerMessages.h"
#include "mixer/MixerUserSettings.h"
#include "mixer/MixerVolume.h"
#include "mixer/SendToMixerMenu.h"
#include "mixer/views/CueforgeResourceView.h"
#include "mixer/views/ResMixerPresetView.h"
#include "mixer/views/ResourceMixerView.h"
#include "live/ResMixerCommander.h"
#include "shell/views/HelpPages.h"
#include "support/AppSession.h"
#include "support/MixerHostStub.h"
#include "support/RecordingPrompt.h"
#include "sim/SimProject.h"

namespace {

// A mixer document with the desk and the preset pane over it.
struct CMixerWindows {
    // The document is initialised with the host before any view is built over it. The desk is
    // sized and shown so its viewport has real geometry for the QTest mouse clicks.
    CMixerWindows() {
        document.Initialise(&host);
        desk = std::make_unique<CResourceMixerView>(document, &source, prompt, nullptr);
        desk->resize(1200, 700);
        desk->show();
        presets = std::make_unique<CResMixerPresetView>(document, prompt);
    }
    // Destroys the preset pane, then the desk, both before the document, prompt and key store they
    // were built over.
    ~CMixerWindows() {
        presets.reset();
        desk.reset();
    }
    CResourceMixerPreset& Preset() { return *document.CurrentPreset(); }
    // A module of resource id at the end of the line, in the mixer zone.
    CMixerModuleDoc* Add(CMixerLineDoc* line, std::uint32_t id) {
        SMixerResource r;
        r.ulResourceId = id;
        r.csResourceName = "res" + std::to_string(id);
        CMixerModuleDoc* module = Preset().AddResource(line, r);
        module->SetDisplayMode(DISPLAY_MODE_MIXER);
        return module;
    }
    // Converts desk coordinates to viewport coordinates by subtracting the desk point under the
    // viewport's origin. If that point is (0,40), desk (100,100) becomes viewport (100,60).
    QPoint ViewportPoint(int deskX, int deskY) const { return QPoint(deskX, deskY) - desk->ToDesk({0, 0}); }
    void Click(int deskX, int deskY) { QTest::mouseClick(desk->viewport(), Qt::LeftButton, {}, ViewportPoint(deskX, deskY)); }

    // Members are built in declaration order. The key store's file lives in dir, and host and
    // store must exist before the document that takes their addresses.
    QTemporaryDir dir;
    CKeyStore store{dir.filePath("registry.xml").toStdString()};
    MixerHostStub host;
    CResourceMixerViewerDoc document{&host, &store};
    CResMixerSource source{nullptr};
    CRecordingPrompt prompt;
    std::unique_ptr<CResourceMixerView> desk;
    std::unique_ptr<CResMixerPresetView> presets;
};

// Resources are pushed from the highest index down. For 2 this gives r102 with id 2 and then r101
// with id 1.
std::shared_ptr<const SEditorGroupRecord> Group(const std::string& name, std::int32_t number, int resources) {
    auto group = std::make_shared<SEditorGroupRecord>();
    group->csName = name;
    group->lNumber = number;
    for (int i = resources; i >= 1; --i) group->resources.push_back({"r" + std::to_string(100 + i), i, 1});
    return group;
}

}  // namespace

// Each private slot is one test. Most build CMixerWindows over the stub host; others start a full
// Session and connect it to a RunningSimulator engine.
class MixerViewsTest : public QObject {
    Q_OBJECT
private slots:
    void aSliderShowsAVolumeWithoutWritingItAndAMovePushesOneModule() {
        CMixerWindows w;
        CMixerModuleDoc* quiet = w.Add(w.Preset().LineAt(0), 0x10001);
        CMixerModuleDoc* other = w.Add(w.Preset().LineAt(0), 0x10002);
        // -0.05 dB lies between two slider positions. Rebuilding and painting the slider must not
        // write back the rounded position, and must queue no push.
        quiet->SetVolume(ToFixedDb(-0.05f));  // between two slider positions
        const FixedDb shown = quiet->Volume();
        w.desk->Rebuild(true);
        w.desk->repaint();
        QCOMPARE(quiet->Volume(), shown);
        QCOMPARE(w.document.PendingPushes(), std::size_t(0));

        const SModulePlace* place = w.desk->Desk().ModuleOf(other);
        const SDeskRect slider = ModuleControlRect(place->rect, DISPLAY_MODE_MIXER, MODULE_VOLUME_SLIDER);
        // A click 9 px into the other strip's slider sets only that strip's volume, strictly
        // inside the range, and queues exactly one push.
        w.Click(slider.nLeft + 9, slider.nTop + slider.Height() / 2);
        QVERIFY(other->Volume() < 0 && other->Volume() > ToFixedDb(-96.0f));
        QCOMPARE(w.document.PendingPushes(), std::size_t(1));
        QCOMPARE(quiet->Volume(), shown);

        // Buttons: solo and the +0.1 dB nudge.
        w.Click(ModuleControlRect(place->rect, DISPLAY_MODE_MIXER, MODULE_SOLO).nLeft + 5,
                ModuleControlRect(place->rect, DISPLAY_MODE_MIXER, MODULE_SOLO).nTop + 5);
        QVERIFY(other->Solo());
        const FixedDb before = other->Volume();
        const SDeskRect plus = ModuleControlRect(place->rect, DISPLAY_MODE_MIXER, MODULE_PLUS);
        w.Click(plus.nLeft + 5, plus.nTop + 5);
        // The nudge button must give exactly what NudgeVolume gives for the volume before the
        // click.
        QCOMPARE(other->Volume(), NudgeVolume(before, true));
    }

    void aTypedVolumeOutOfRangeIsRefused() {
        CMixerWindows w;
        CMixerModuleDoc* module = w.Add(w.Preset().LineAt(0), 0x10001);
        w.desk->Rebuild(true);
        const SDeskRect box =
            ModuleControlRect(w.desk->Desk().ModuleOf(module)->rect, DISPLAY_MODE_MIXER, MODULE_VOLUME_EDIT);
        w.Click(box.nLeft + 5, box.nTop + 5);
        QVERIFY(w.desk->Editor());
        // 3 dB is above the 0 dB ceiling. The editor closes, the prompt shows the invalid-volume
        // text, and the volume stays at 0.
        QTest::keyClicks(w.desk->Editor(), "3");
        QTest::keyClick(w.desk->Editor(), Qt::Key_Return);
        QTRY_VERIFY(!w.desk->Editor());
        QCOMPARE(w.prompt.Last(), InvalidVolumeText());
        QCOMPARE(module->Volume(), 0);
        // The refused entry closed the editor, so a second click is needed to open a fresh one.
        w.Click(box.nLeft + 5, box.nTop + 5);
        QTest::keyClicks(w.desk->Editor(), "-6");
        QTest::keyClick(w.desk->Editor(), Qt::Key_Return);
        QTRY_COMPARE(module->Volume(), ToFixedDb(-6.0f));
    }

    void draggingAPlayingStripCarriesItsLampToTheOtherLine() {
        CMixerWindows w;
        CMixerLineDoc* first = w.Preset().LineAt(0);
        CMixerLineDoc* second = w.Preset().AddLine();
        CMixerModuleDoc* playing = w.Add(first, 0x10001);
        w.Add(second, 0x10002);
        w.Add(second, 0x10003);
        w.desk->Rebuild(true);
        // Two playing events and one stop: the line stays lit, the strip goes out.
        w.source.PostToTargets(12, 0x10002);
        w.source.PostToTargets(12, 0x10002);
        w.source.PostToTargets(13, 0x10002);
        w.source.PostToTargets(12, 0x10001);
        // QTRY waits for the posted events to reach the desk, because posting does not update the
        // lamps at once.
        QTRY_COMPARE(w.desk->PlayingCount(first), 1);
        QCOMPARE(w.desk->PlayingCount(second), 1);
        QCOMPARE(w.desk->PlayingState(second->Modules()[0]), PLAYING_NO);

        const SDeskRect from = w.desk->Desk().ModuleOf(playing)->rect;
        const SDeskRect to = w.desk->Desk().LineOf(second)->rect;
        // Pressing 30 px into the strip starts the drag. The strip's lamp leaves the first line's
        // count at once, before any move.
        QTest::mousePress(w.desk->viewport(), Qt::LeftButton, {}, w.ViewportPoint(from.nLeft + 30, from.nTop + 5));
        QCOMPARE(w.desk->Dragged(), playing);
        QCOMPARE(w.desk->PlayingCount(first), 0);
        // Over the second line's own part: first in that line.
        QMouseEvent move(QEvent::MouseMove, w.ViewportPoint(40, to.nTop + 100), w.desk->viewport()->mapToGlobal(w.ViewportPoint(40, to.nTop + 100)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // A hand-built move event carries the held left button in its buttons, so the desk sees it
        // as a drag. The point is 100 px into the second line's own area, at x 40.
        QApplication::sendEvent(w.desk->viewport(), &move);
        QTest::mouseRelease(w.desk->viewport(), Qt::LeftButton, {}, w.ViewportPoint(40, to.nTop + 100));
        QCOMPARE(w.desk->Dragged(), nullptr);
        // After the drop the strip belongs to the second line, first in its order. The line now
        // counts its own lit lamp plus the carried one.
        QCOMPARE(playing->Line(), second);
        QCOMPARE(second->Modules().front(), playing);
        QCOMPARE(w.desk->PlayingCount(first), 0);
        QCOMPARE(w.desk->PlayingCount(second), 2);
    }

    void aClickOnTheLineSlidersGrooveMovesNoVolumeWhileTheThumbDoes() {
        CMixerWindows w;
        CMixerLineDoc* line = w.Preset().LineAt(0);
        CMixerModuleDoc* module = w.Add(line, 0x10001);
        module->SetVolume(ToFixedDb(-10.0f));
        w.desk->Rebuild(true);
        const SDeskRect slider = LineControlRect(w.desk->Desk().LineOf(line)->rect, LINE_DELTA_SLIDER);
        const int x = slider.nLeft + slider.Width() / 2;
        // Returns the vertical centre of the thumb drawn at a given position.
        const auto yOf = [&](int position) { return (SliderThumbRect(slider, position).nTop + SliderThumbRect(slider, position).nBottom) / 2; };

        // Page clicks above and below the resting thumb.
        for (int position : {QV_SLIDER_MAX, 75, 30, QV_SLIDER_MIN}) {
            // The thumb rests at QV_LINE_SLIDER_REST. Clicks elsewhere in the groove are page
            // clicks and must leave the strip's volume and the push queue alone.
            w.Click(x, yOf(position));
            QCOMPARE(module->Volume(), ToFixedDb(-10.0f));
        }
        QCOMPARE(w.document.PendingPushes(), std::size_t(0));

        // The thumb dragged to 60 and released there keeps the +0.8 dB step.
        QTest::mousePress(w.desk->viewport(), Qt::LeftButton, {}, w.ViewportPoint(x, yOf(QV_LINE_SLIDER_REST)));
        // Scans down from the groove's top for the first y that maps to position 60. This assumes
        // such a y exists inside the slider.
        int y60 = slider.nTop;
        while (SliderPositionAt(slider, y60) != 60) ++y60;
        const QPoint to = w.ViewportPoint(x, y60);
        QMouseEvent move(QEvent::MouseMove, to, w.desk->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w.desk->viewport(), &move);
        QTest::mouseRelease(w.desk->viewport(), Qt::LeftButton, {}, to);
        // Releasing at 60 applies its +0.8 dB step once: -10 + 0.8 = -9.2 dB.
        QCOMPARE(FromFixedDb(module->Volume()), -9.2f);
    }

    // The first session builds three strips and saves the project, then closes at the end of the
    // scope. The second session reopens the file and connects with no change to the desk.
    void aSavedMixReachesTheEngineWithoutATouchAtEveryConnection() {
        QTemporaryDir dir;
        const QString path = dir.filePath("mix.qvl");
        {
            Session session;
            QVERIFY(session.Start());
            QVERIFY(session.Open<CResourceMixerView>("CResourceMixerView"));
            CResourceMixerPreset* preset =
                session.Document().ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER)->CurrentPreset();
            const auto add = [&](std::uint32_t id, float db) {
                SMixerResource r;
                r.ulResourceId = id;
                r.rResourceVolume = ToFixedDb(db);
                return preset->AddResource(preset->LineAt(0), r);
            };
            add(0x10001, -6.0f)->SetMute(true);
            add(0x10002, -12.5f)->SetSolo(true);
            add(0x20001, -3.0f);
            QVERIFY(session.Frame().SaveProjectAs(path));
        }
        // MixState fields are volume, mute, solo, as the adds show: 0x10001 is muted and 0x10002
        // soloed.
        const std::map<std::uint32_t, CSimWorld::MixState> mix = {{0x10001, {ToFixedDb(-6.0f), true, false}},
                                                                  {0x10002, {ToFixedDb(-12.5f), false, true}},
                                                                  {0x20001, {ToFixedDb(-3.0f), false, false}}};
        Session session;
        QVERIFY(session.Start(path));
        auto* desk = qobject_cast<CResourceMixerView*>(session.Frame().View().FindViewerWidget("CResourceMixerView"));
        QVERIFY2(desk, "the desk's tab opens with the project");
        RunningSimulator engine;
        QVERIFY(session.Connect(engine));
        QTRY_VERIFY_WITH_TIMEOUT(engine.MixerSnapshot() == mix, 5000);
        // Each strip's lamp was asked of the engine.
        CResourceMixerPreset* preset =
            session.Document().ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER)->CurrentPreset();
        // A lamp leaves PLAYING_UNKNOWN only once the desk has had an answer for it, so every
        // strip must have been queried.
        for (std::size_t i = 0; i < preset->ModuleCount(); ++i)
            QTRY_VERIFY_WITH_TIMEOUT(desk->PlayingState(preset->ModuleAt(i)) != PLAYING_UNKNOWN, 5000);

        // The game restarted: the new engine holds nothing until the desk pushes again.
        session.Document().Disconnect();
        session.Document().StopLink();
        session.Frame().OnUpdate(0);
        RunningSimulator restarted;
        // The fresh engine starts empty, so the mix it ends with can only come from the desk's
        // push on connecting.
        QVERIFY(restarted.MixerSnapshot().empty());
        QVERIFY(session.Connect(restarted));
        QTRY_VERIFY_WITH_TIMEOUT(restarted.MixerSnapshot() == mix, 5000);
    }

    void theDeskZoomsItsFadersAndKeepsTheZoomForTheUser() {
        CMixerWindows w;
        CMixerModuleDoc* module = w.Add(w.Preset().LineAt(0), 0x10001);
        w.desk->Rebuild(true);
        QCOMPARE(w.desk->Zoom(), 100);
        const auto slider = [&] {
            return ModuleControlRect(w.desk->Desk().ModuleOf(module)->rect, DISPLAY_MODE_MIXER, MODULE_VOLUME_SLIDER);
        };
        // At zoom 100 the slider's viewport height equals its desk height.
        const int length = w.desk->ToViewport(slider()).height();
        QCOMPARE(length, slider().Height());

        // Ctrl and the wheel over the desk, a notch at a time; the wheel alone scrolls.
        const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            const QPointF at(200, 100);
            QWheelEvent event(at, w.desk->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.desk->viewport(), &event);
        };
        // A plain wheel notch scrolls and leaves the zoom unchanged.
        wheel(120, Qt::NoModifier);
        QCOMPARE(w.desk->Zoom(), 100);
        // 120 wheel units make one notch. Two halves of 60 add up before the zoom moves one 25 %
        // step to 125.
        wheel(60, Qt::ControlModifier);
        QCOMPARE(w.desk->Zoom(), 100);  // half a notch of a fine wheel
        wheel(60, Qt::ControlModifier);
        QCOMPARE(w.desk->Zoom(), 125);
        wheel(-120, Qt::ControlModifier);
        QCOMPARE(w.desk->Zoom(), 100);
        // The menu's entries: in, out, and back to the desk's own size.
        w.desk->RunCommand(ID_MIXER_ZOOM_OUT);
        QCOMPARE(w.desk->Zoom(), 75);
        w.desk->RunCommand(ID_MIXER_ZOOM_RESET);
        QCOMPARE(w.desk->Zoom(), 100);
        while (w.desk->Zoom() < 200) w.desk->RunCommand(ID_MIXER_ZOOM_IN);
        QCOMPARE(w.desk->Zoom(), 200);
        QCOMPARE(w.desk->ToViewport(slider()).height(), 2 * length);

        // The thumb, dragged at 200 %, sets the volume that puts it under the mouse.
        const QRect groove = w.desk->ToViewport(slider());
        // The thumb at the module's volume must lie inside the zoomed groove, or the press below
        // would be a page click.
        const QRect thumb = w.desk->ToViewport(SliderThumbRect(slider(), DbToSliderPos(module->Volume())));
        QVERIFY(groove.contains(thumb.center()));
        QTest::mousePress(w.desk->viewport(), Qt::LeftButton, {}, thumb.center());
        QCOMPARE(module->Volume(), 0);  // pressed on the thumb at 0 dB: nothing moved
        // Targets a third of the way down and just past the middle. After each move the thumb
        // redrawn for the new volume must contain the mouse, so the drag maps the zoomed y back to
        // a position.
        for (int y : {groove.top() + groove.height() / 3, groove.top() + groove.height() / 2 + 7}) {
            const QPoint to(thumb.center().x(), y);
            QMouseEvent move(QEvent::MouseMove, to, w.desk->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(w.desk->viewport(), &move);
            QVERIFY(module->Volume() < 0 && module->Volume() > ToFixedDb(-96.0f));
            const QRect shown = w.desk->ToViewport(SliderThumbRect(slider(), DbToSliderPos(module->Volume())));
            QVERIFY2(shown.contains(to), qPrintable(QString("thumb %1..%2, mouse at %3")
                                                        .arg(shown.top()).arg(shown.bottom()).arg(y)));
        }
        QTest::mouseRelease(w.desk->viewport(), Qt::LeftButton, {}, QPoint(thumb.center().x(), groove.top() + groove.height() / 2 + 7));

        // A new desk opens at the user's zoom, which the key store keeps.
        w.desk = std::make_unique<CResourceMixerView>(w.document, &w.source, w.prompt, nullptr);
        QCOMPARE(w.desk->Zoom(), 200);
        CKeyStore reread(w.store.FilePath());
        reread.Reload();
        QCOMPARE(DeskZoom(&reread), 200);
    }

    void disconnectingOrQuittingTakesTheMixOutOfTheGameUnlessTheUserKeepsIt() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        auto* desk = session.Open<CResourceMixerView>("CResourceMixerView");
        QVERIFY(desk);
        auto* mixer = session.Document().ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
        CResourceMixerPreset* preset = mixer->CurrentPreset();
        SMixerResource rain, wind;
        rain.ulResourceId = 0x10001;
        wind.ulResourceId = 0x10002;
        preset->AddResource(preset->LineAt(0), rain)->SetSolo(true);
        preset->AddResource(preset->LineAt(0), wind)->SetVolume(ToFixedDb(-6.0f));
        // Rain is soloed at 0 dB and wind set to -6 dB; neither is muted.
        const std::map<std::uint32_t, CSimWorld::MixState> mix = {{0x10001, {0, false, true}},
                                                                  {0x10002, {ToFixedDb(-6.0f), false, false}}};
        // Disconnects, stops the link and runs an update. It then waits for teardown, so the
        // snapshot taken after it reflects the finished disconnection.
        const auto reconnect = [&] {
            session.Document().Disconnect();
            session.Document().StopLink();
            session.Frame().OnUpdate(0);
            session.Document().WaitForLinkTeardown();
        };
        mixer->PushCurrentPreset(false);
        QTRY_VERIFY_WITH_TIMEOUT(engine.MixerSnapshot() == mix, 5000);

        // Disconnected: the solo no longer silences the game.
        reconnect();
        // Without keep, disconnecting takes the whole mix out of the engine.
        QVERIFY(engine.MixerSnapshot().empty());

        // The user keeps the mix in the game: it stays after the link went.
        QMenu* menu = desk->ContributedMenu();
        QAction* keep = menu->findChild<QAction*>(QString::number(ID_MIXER_KEEP_MIX));
        QVERIFY(keep && keep->isCheckable());
        // Triggering toggles the checkable action. aboutToShow refreshes its check from the
        // setting, which is stored in the session's key store.
        keep->trigger();
        emit menu->aboutToShow();
        QVERIFY(keep->isChecked());
        QVERIFY(KeepsMixInGame(&session.store));
        // Reconnecting makes the desk push the mix again. With keep set, a later reconnect leaves
        // it in the engine.
        QVERIFY(session.Connect(engine));  // the desk puts the mix in again
        QTRY_VERIFY_WITH_TIMEOUT(engine.MixerSnapshot() == mix, 5000);
        reconnect();
        QCOMPARE(engine.MixerSnapshot(), mix);

        // Quitting releases it too, once the user no longer keeps it.
        keep->trigger();
        QVERIFY(!KeepsMixInGame(&session.store));
        QVERIFY(session.Connect(engine));
        QCOMPARE(engine.MixerSnapshot(), mix);
        session.app.reset();
        QVERIFY(engine.MixerSnapshot().empty());
    }

    void eachStripShowsItsResourcesAudibleAndVirtualVoices() {
        SimOptions options = RunningSimulator::Defaults();
        options.rEventRate = 200;  // most of the game's resources play at any time
        RunningSimulator engine(options);
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        auto* desk = session.Open<CResourceMixerView>("CResourceMixerView");
        QVERIFY(desk);
        auto* mixer = session.Document().ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
        CResourceMixerPreset* preset = mixer->CurrentPreset();
        std::vector<CMixerModuleDoc*> strips;
        // One strip per resource of the sample project, all on the first line, in mixer display
        // mode.
        for (const SimGroup& group : SimSampleProject())
            for (const SimResource& resource : group.resources) {
                SMixerResource r;
                r.ulResourceId = resource.ulId;
                strips.push_back(preset->AddResource(preset->LineAt(0), r));
                strips.back()->SetDisplayMode(DISPLAY_MODE_MIXER);
            }
        desk->Rebuild(true);
        mixer->PushCurrentPreset(false);
        // The voices of every strip but the first, summed.
        const auto others = [&] {
            SVoiceActivity sum;
            for (std::size_t i = 1; i < strips.size(); ++i) {
                sum.nAudible += desk->VoiceActivity(strips[i]).nAudible;
                sum.nVirtual += desk->VoiceActivity(strips[i]).nVirtual;
            }
            return sum;
        };
        // Waits until the engine reports audible voices on strips other than the first, so the
        // solo check below has something to silence.
        QTRY_VERIFY_WITH_TIMEOUT(others().nAudible > 0, 10000);
        desk->repaint();

        // A solo on the first strip makes every other voice virtual, as the strips show.
        strips[0]->SetSolo(true);
        // Changing the solo alone sends nothing; RequestPush sends the change to the engine.
        strips[0]->RequestPush();
        QTRY_VERIFY_WITH_TIMEOUT(others().nAudible == 0 && others().nVirtual > 0, 10000);
        desk->repaint();
        strips[0]->SetSolo(false);
        strips[0]->RequestPush();
        QTRY_VERIFY_WITH_TIMEOUT(others().nAudible > 0, 10000);

        // Without the link no voice is known.
        session.Document().Disconnect();
        session.Document().StopLink();
        session.Frame().OnUpdate(0);
        // Compares with a default SVoiceActivity, meaning every strip's counts were cleared after
        // the link went.
        QTRY_VERIFY_WITH_TIMEOUT(others() == SVoiceActivity{}, 5000);
    }

    void theDesksZoomKeysWorkWhileItHasTheFocusAndAreListed() {
        Session session;
        QVERIFY(session.Start());
        auto* desk = session.Open<CResourceMixerView>("CResourceMixerView");
        QVERIFY(desk);
        // The shortcut listing must name the zoom keys.
        QVERIFY(KeyboardShortcutsText(session.Frame()).contains("Zoom In"));
        // The window is activated and the desk focused before the keys, because the zoom keys only
        // act while the desk has the focus.
        session.Frame().activateWindow();
        desk->setFocus();
        QTRY_VERIFY(desk->hasFocus());
        // Ctrl+Minus zooms out one 25 % step to 75, and Ctrl+0 returns to 100.
        QTest::keyClick(desk, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(desk->Zoom(), 75);
        QTest::keyClick(desk, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(desk->Zoom(), 100);
    }

    void thePresetPaneRefusesNamesInUse() {
        CMixerWindows w;
        CMixerLineDoc* two = w.Preset().AddLine();
        w.presets->ShowPreset(&w.Preset());
        CPropertyGrid& grid = *w.presets->Grid();
        // Group 2 is the second line's group, captioned with its name "1".
        QTreeWidgetItem* lineGroup = grid.Group(2);
        QCOMPARE(CPropertyGrid::Caption(lineGroup), QString("Mixer Line (1)"));
        // "0" is taken by the other line. The rename is refused with a prompt, and both the line's
        // name and the row's text stay "1".
        grid.UserSetText(CPropertyGrid::Row(lineGroup, "Mixer Line name"), "0");
        QCOMPARE(w.prompt.Last(), std::string("\"0\" already exist"));
        QCOMPARE(two->Name(), std::string("1"));
        QCOMPARE(CPropertyGrid::Text(CPropertyGrid::Row(grid.Group(2), "Mixer Line name")), QString("1"));
        grid.UserSetText(CPropertyGrid::Row(grid.Group(2), "Mixer Line name"), "drums");
        QCOMPARE(two->Name(), std::string("drums"));
        QCOMPARE(CPropertyGrid::Caption(grid.Group(2)), QString("Mixer Line (drums)"));

        // The new preset is named "New Mixer (2)" because the first preset already holds "New
        // Mixer", and it becomes current.
        w.presets->RunCommand(ID_PRESET_NEW);
        QCOMPARE(w.presets->PresetList()->count(), 2);
        QCOMPARE(w.document.CurrentPreset()->Name(), std::string("New Mixer (2)"));
        // Renaming it to the first preset's name is refused the same way.
        grid.UserSetText(CPropertyGrid::Row(grid.Group(0), "Mixer Preset Name"), "New Mixer");
        QCOMPARE(w.prompt.Last(), std::string("\"New Mixer\" already exist"));
        QCOMPARE(w.document.CurrentPreset()->Name(), std::string("New Mixer (2)"));
        // Removing the current preset makes the one now in its place current.
        w.presets->RunCommand(ID_PRESET_REMOVE);
        QCOMPARE(w.presets->PresetList()->count(), 1);
        QCOMPARE(w.document.CurrentPreset()->Name(), std::string("New Mixer"));
    }

    void theMenuChecksFollowTheDocument() {
        CMixerWindows w;
        QMenu* menu = w.desk->ContributedMenu();
        QVERIFY(menu);
        QAction* properties = menu->findChild<QAction*>(QString::number(ID_MIXER_PROPERTIES_ZONE));
        QAction* mixer = menu->findChild<QAction*>(QString::number(ID_MIXER_MIXER_ZONE));
        QVERIFY(properties && mixer);
        // Each toggle is followed by aboutToShow, which brings the checks in line with the
        // document. The checks are compared with the document's state rather than with fixed
        // values.
        w.desk->RunCommand(ID_MIXER_MIXER_ZONE);
        emit menu->aboutToShow();
        QCOMPARE(mixer->isChecked(), w.document.MixerZoneChecked());
        QCOMPARE(properties->isChecked(), w.document.PropertiesZoneChecked());
        w.desk->RunCommand(ID_MIXER_MIXER_ZONE);
        emit menu->aboutToShow();
        QCOMPARE(mixer->isChecked(), w.document.MixerZoneChecked());
    }

    void ridingASliderChangesTheEnginesVolume() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        auto* desk = session.Open<CResourceMixerView>("CResourceMixerView");
        QVERIFY(desk);
        CQuorvelDoc& document = session.Document();
        auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
        // The mixer zone is switched on only if it is off, so the test does not toggle it off.
        if (!mixer->MixerZoneChecked()) mixer->ToggleMixerZone();
        SMixerResource rain;
        rain.ulResourceId = 0x10001;
        CMixerModuleDoc* module = mixer->CurrentPreset()->AddResource(mixer->CurrentPreset()->LineAt(0), rain);
        module->SetDisplayMode(DISPLAY_MODE_MIXER);
        desk->Rebuild(true);
        const SDeskRect slider =
            ModuleControlRect(desk->Desk().ModuleOf(module)->rect, DISPLAY_MODE_MIXER, MODULE_VOLUME_SLIDER);
        // A click a third of the way down the slider, in viewport coordinates as ViewportPoint
        // computes them.
        const QPoint at = QPoint(slider.nLeft + 9, slider.nTop + slider.Height() / 3) - desk->ToDesk({0, 0});
        QTest::mouseClick(desk->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(module->Volume() < 0);
        // Pushed on the engine-call thread after the turn; the engine holds the new volume.
        QTRY_VERIFY_WITH_TIMEOUT(module->InEngine(), 5000);
        // 1 is above the 0 dB ceiling and differs from the module's negative volume, so a failed
        // query never counts as a match.
        const auto held = [&] {
            std::int32_t volume = 1;
            return document.MixerCommander()->GetResourceVolume(0x10001, &volume) == 0 ? volume : 1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(held(), module->Volume(), 5000);
    }

    void theResourceTreeSendsAndCreatesPresets() {
        CMixerWindows w;
        // Steps (number 2, 20 resources) is listed before Ambience (number 1, 2 resources), yet
        // Ambience must come out as row 0.
        EditorGroupTree groups{Group("steps", 2, 20), Group("Ambience", 1, 2)};
        CCueforgeResourceView::SHooks hooks;
        hooks.groups = [&groups]() -> const EditorGroupTree& { return groups; };
        hooks.mixer = [&w] { return &w.document; };
        hooks.editor = [] { return SEditorSource{}; };
        CCueforgeResourceView tree(hooks);
        QCOMPARE(tree.Model()->rowCount(), 2);
        QCOMPARE(tree.Model()->index(0, 0).data().toString(), QString("Ambience"));

        // With nothing selected only creating mixers is enabled. Once a group is selected only
        // sending to a mixer is enabled.
        std::unique_ptr<QMenu> menu = tree.BuildMenu();
        QVERIFY(!menu->findChild<QMenu*>("sendToMixer")->isEnabled());
        QVERIFY(menu->findChild<QMenu*>("createMixers")->isEnabled());
        tree.selectionModel()->select(tree.Model()->index(0, 0), QItemSelectionModel::Select);
        menu = tree.BuildMenu();
        QVERIFY(menu->findChild<QMenu*>("sendToMixer")->isEnabled());
        QVERIFY(!menu->findChild<QMenu*>("createMixers")->isEnabled());
        // Sending to the first target adds the Ambience group's two resources to the current
        // preset's first line.
        menu->findChild<QAction*>(QString::number(ID_SEND_TO_MIXER_FIRST))->trigger();
        QCOMPARE(w.Preset().LineAt(0)->Modules().size(), std::size_t(2));

        // One preset per group gives 3 presets counting the original. Steps' 20 resources fill 3
        // lines, the last holding 2.
        tree.CreateMixers(AUTO_MIXERS_BY_NAME);
        QCOMPARE(w.document.PresetCount(), std::size_t(3));
        CResourceMixerPreset* steps = w.document.PresetAt(2);
        QCOMPARE(steps->Name(), std::string("steps"));
        QCOMPARE(steps->LineCount(), std::size_t(3));
        QCOMPARE(steps->LineAt(2)->Modules().size(), std::size_t(2));
        QTRY_COMPARE(w.presets->PresetList()->count(), 3);  // the pane heard of both
        // The first new preset is shown at once, in the desk and the pane, and the
        // user is told how many were made.
        CResourceMixerPreset* ambience = w.document.PresetAt(1);
        QCOMPARE(w.document.CurrentPreset(), ambience);
        QTRY_COMPARE(w.desk->Desk().Lines().size(), ambience->LineCount());
        QCOMPARE(w.desk->Desk().Lines().front().pLine, ambience->LineAt(0));
        QCOMPARE(w.desk->Desk().Lines().front().modules.size(), std::size_t(2));
        QCOMPARE(w.presets->PresetList()->currentText(), QString("Ambience"));
        QCOMPARE(CPropertyGrid::Caption(w.presets->Grid()->Group(0)), QString("Ambience"));
        QCOMPARE(w.host.status, std::string("Created 2 mixer presets."));

        // The same group tree again: nothing is filled again.
        QSignalSpy reset(tree.Model(), &QAbstractItemModel::modelReset);
        tree.Refresh();
        QCOMPARE(reset.count(), 0);
        groups.push_back(Group("beta", 3, 1));
        tree.Refresh();
        QCOMPARE(reset.count(), 1);
        // Rows follow the group names: beta lands between Ambience and steps, not after steps as
        // its number 3 would place it.
        QCOMPARE(tree.Model()->index(1, 0).data().toString(), QString("beta"));
    }
};

// Creates the application and runs each private slot as a test. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MixerViewsTest)
#include "MixerViewsTest.moc"
