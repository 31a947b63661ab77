// The mixer's widgets at scale, on a real display (run it under xvfb-run):
//  1. A preset of 10 000 modules in 100 lines: the desk built and first painted,
//     every page of it scrolled through and repainted (each repaint timed), the
//     memory a module strip costs, and how many modules one slider move pushes.
//  2. An editor project of 100 000 resources in 1 000 groups: the resource tree
//     filled and first painted.
//
// Usage: xvfb-run -a build/release/bench/mixer_desk_bench [--modules N] [--resources N]

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "BenchLateness.h"
#include "mixer/views/CueforgeResourceView.h"
#include "mixer/views/ResourceMixerView.h"
#include "support/MixerHostStub.h"
#include "support/RecordingPrompt.h"

namespace {

double MsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Reads the second field of /proc/self/statm, the resident pages, and converts it to KiB with the
// page size. The first field is read only to skip it. If nothing can be read, both stay 0 and the
// result is 0. For example, 25 000 pages of 4096 bytes give 100 000 KiB.
double ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void Desk(int modules) {
    MixerHostStub host;
    CResourceMixerViewerDoc document(&host);
    document.Initialise(&host);
    // ToggleMixerZone flips the zone, so it is called only when the zone is off.
    if (!document.MixerZoneChecked()) document.ToggleMixerZone();
    CResourceMixerPreset& preset = *document.CurrentPreset();
    const int lines = 100;
    // Adds 99 lines. The modules below are dealt to line indices 0 to 99.
    for (int l = 1; l < lines; ++l) preset.AddLine();
    for (int i = 0; i < modules; ++i) {
        SMixerResource r;
        // The upper 16 bits hold 1 + i / 100 and the lower hold i % 100 + 1: module 250 gets
        // 0x30000 + 51.
        r.ulResourceId = 0x10000u * static_cast<std::uint32_t>(1 + i / 100) + static_cast<std::uint32_t>(i % 100 + 1);
        r.csResourceName = "Resource number " + std::to_string(i);
        // The volume steps through 40 values, -65536 times 0 to 39, and repeats every 40 modules.
        r.rResourceVolume = -65536 * (i % 40);
        // Modules go round the lines in turn: module i joins line i % 100, so 10 000 modules put
        // 100 on each line.
        preset.AddResource(preset.LineAt(static_cast<std::size_t>(i % lines)), r);
    }
    document.ReapplyDisplayMode();
    CRecordingPrompt prompt;
    // Sampled before the view is built, so the growth measured below covers the view and its shown
    // window.
    const double before = ResidentKiB();
    auto start = BenchClock::now();
    CResourceMixerView desk(document, nullptr, prompt, nullptr);
    desk.resize(1200, 800);
    desk.show();
    // Waits until the display reports the window exposed. A failure is only printed, and the
    // timing goes on.
    if (!QTest::qWaitForWindowExposed(&desk)) std::printf("the desk was never shown\n");
    const double shownMs = MsSince(start);  // includes the display's answer
    start = BenchClock::now();
    desk.viewport()->repaint();
    const double builtMs = shownMs;
    std::printf("first full repaint of the window: %.1f ms\n", MsSince(start));
    // The growth in KiB is turned into bytes and divided by the module count: 20 000 KiB over 10
    // 000 modules gives 2048 bytes a strip.
    const double perStrip = (ResidentKiB() - before) * 1024.0 / modules;
    std::printf("desk of %d modules in %d lines: built and shown in %.1f ms (target 200 ms)\n", modules, lines,
                builtMs);
    start = BenchClock::now();
    desk.Rebuild(false);
    std::printf("desk laid out again (a line renamed, shown or hidden): %.1f ms\n", MsSince(start));

    std::vector<double> repaint;
    QScrollBar* vertical = desk.verticalScrollBar();
    QScrollBar* horizontal = desk.horizontalScrollBar();
    // The horizontal position steps by half a page and the vertical one by a quarter. Every part
    // of the desk is therefore painted several times from overlapping positions, and each repaint
    // is timed on its own.
    for (int h = 0; h <= horizontal->maximum(); h += horizontal->pageStep() / 2) {
        horizontal->setValue(h);
        for (int v = 0; v <= vertical->maximum(); v += vertical->pageStep() / 4) {
            vertical->setValue(v);
            start = BenchClock::now();
            desk.viewport()->repaint();
            repaint.push_back(MsSince(start));
        }
    }
    // The percentile at 1.0 is the worst repaint.
    std::printf("scrolling: %zu repaints, median %.2f ms, p99 %.2f ms, worst %.2f ms (target p99 16 ms)\n",
                repaint.size(), Percentile(repaint, 0.5), Percentile(repaint, 0.99), Percentile(repaint, 1.0));
    std::printf("memory: the desk's geometry %zu bytes per module strip; the process grew by %.0f bytes per strip "
                "with the window shown (its pixels and fonts included)\n",
                sizeof(SModulePlace), perStrip);

    // One slider move pushes one module.
    vertical->setValue(0);
    // Scrolled back to the origin, the first module's slider sits on screen at its desk
    // coordinates, so the click point needs no offset.
    horizontal->setValue(0);
    const SModulePlace& first = desk.Desk().Lines().front().modules.front();
    // The slider's rectangle inside the first strip, for the strip's display mode. The click lands
    // 9 pixels right of its left edge and 30 below its top.
    const SDeskRect slider = ModuleControlRect(first.rect, first.pModule->DisplayMode(), MODULE_VOLUME_SLIDER);
    QTest::mouseClick(desk.viewport(), Qt::LeftButton, {}, QPoint(slider.nLeft + 9, slider.nTop + 30));
    // PendingPushes shows how many modules the one click queued for the engine.
    std::printf("one slider move: %zu module(s) waiting to be pushed\n", document.PendingPushes());
}

void Tree(int resources) {
    EditorGroupTree groups;
    const int perGroup = 100;
    for (int g = 0; g < resources / perGroup; ++g) {
        auto group = std::make_shared<SEditorGroupRecord>();
        // Group names follow g * 7919 % 100000, so they do not come in number order: g = 1 gives
        // "Group 7919" and g = 2 gives "Group 15838".
        group->csName = "Group " + std::to_string((g * 7919) % 100000);
        group->lNumber = g + 1;
        for (int r = 0; r < perGroup; ++r)
            group->resources.push_back({"resource " + std::to_string((r * 37) % perGroup), r + 1, r % 9});
        groups.push_back(std::move(group));
    }
    CCueforgeResourceView::SHooks hooks;
    // The hook returns the local tree by reference, so groups must outlive the view. It does,
    // because the view is destroyed first at the end of this function.
    hooks.groups = [&groups]() -> const EditorGroupTree& { return groups; };
    hooks.mixer = [] { return nullptr; };
    hooks.editor = [] { return SEditorSource{}; };
    // The timing spans construction, showing, the wait for exposure and one repaint.
    const auto start = BenchClock::now();
    CCueforgeResourceView tree(hooks);
    tree.resize(300, 800);
    tree.show();
    if (!QTest::qWaitForWindowExposed(&tree)) std::printf("the tree was never shown\n");
    tree.repaint();
    std::printf("resource tree of %d resources in %zu groups: filled and shown in %.1f ms (target 500 ms)\n",
                resources, groups.size(), MsSince(start));
    const auto again = BenchClock::now();
    // A refresh over the unchanged groups is timed apart from the first fill.
    tree.Refresh();
    std::printf("resource tree refreshed with the same groups: %.3f ms\n", MsSince(again));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int modules = 10000;
    int resources = 100000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--modules") modules = std::atoi(argv[i + 1]);
        else if (a == "--resources") resources = std::atoi(argv[i + 1]);
    }
    // The two measures run one after the other. Each builds its own windows and destroys them when
    // its function returns.
    Desk(modules);
    Tree(resources);
    return 0;
}
