// The desktop application under load, on a real display (run it under xvfb-run):
//  1. norvsim in load mode floods the open, filtered event logger for a while; a
//     timer on the user's thread measures how late it fires. Reports the events
//     taken in and shown per second, the timer's lateness (median, 99th
//     percentile, worst) and the resident memory.
//  2. One million events in the history are shown in the event logger; then the
//     list is scrolled page by page and end to end, each repaint timed.
//
// Usage: xvfb-run -a build/release/bench/gui_bench [--seconds N] [--rows N]

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "BenchConnect.h"
#include "BenchLateness.h"
#include "loggers/EventLogger.h"
#include "loggers/views/LoggerViews.h"
#include "shell/views/MainFrame.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"

namespace {

using Clock = BenchClock;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}


// A filter that shows the play events only, so every event goes through the filter.
void FilterPlays(CEventLoggerViewerDoc& doc) {
    CFilter* filter = doc.AddNewFilter();
    filter->SetName("plays");
    auto* plays = static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor());
    plays->SetName("plays");
    plays->m_eventType.Choose(1);
    plays->SetType(FILTER_INCLUDE);
    doc.SetCurrentFilter(filter);
}

void Flood(double seconds) {
    SimOptions options = RunningSimulator::Defaults();
    options.bLoad = true;
    RunningSimulator engine(options);
    SBenchProject project;
    CQuorvelDoc& document = project.document;
    CRecordingPrompt& prompt = project.prompt;
    CMainFrame frame(document, prompt, project.store);
    frame.show();
    if (!ConnectBenchProject(document, engine, prompt)) return;
    FilterPlays(*document.ViewerDoc<CEventLoggerViewerDoc>(VIEWER_EVENT_LOGGER));
    frame.View().OpenViewer("CEventLoggerView");
    auto* view = qobject_cast<CEventLoggerView*>(frame.View().FindViewerWidget("CEventLoggerView"));
    CLoggerSource& source = *document.GetLoggerSource(SOURCE_EVENTS);

    CLatenessProbe probe;
    probe.Start();
    source.Enable(true);
    const auto start = Clock::now();
    Pump(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    source.Enable(false);
    probe.Stop();
    const double taken = static_cast<double>(source.HistorySize());
    const double shown = view->Model()->rowCount();
    std::printf("flood: %.0f events/s taken in, %.0f rows/s shown (filtered), over %.1f s\n", taken / elapsed,
                shown / elapsed, elapsed);
    probe.Print("flood", 100);
    std::printf("resident memory: %.0f MiB with %.0f records in the history\n", ResidentMiB(), taken);
    document.Disconnect();
    document.StopLink();
}

void Scroll(std::size_t rows) {
    SBenchProject project;
    CQuorvelDoc& document = project.document;
    CMainFrame frame(document, project.prompt, project.store);
    frame.show();
    auto* events = static_cast<CEventLoggerSource*>(document.GetLoggerSource(SOURCE_EVENTS));
    for (std::size_t i = 0; i < rows; ++i)
        events->OnEvent(0x10000u | (i & 0xFFFF), 1 + (i % 11), static_cast<std::int32_t>(i % 100), 3, 1);
    const double before = ResidentMiB();
    const auto start = Clock::now();
    frame.View().OpenViewer("CEventLoggerView");
    auto* view = qobject_cast<CEventLoggerView*>(frame.View().FindViewerWidget("CEventLoggerView"));
    while (static_cast<std::size_t>(view->Model()->rowCount()) < rows) QCoreApplication::processEvents();
    const double loaded = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("\nscroll: %zu rows shown from the history in %.2f s; the list added %.0f MiB\n", rows, loaded,
                ResidentMiB() - before);
    QScrollBar* bar = view->Table()->verticalScrollBar();
    std::vector<double> frames;
    auto repaint = [&](int value) {
        bar->setValue(value);
        const auto t = Clock::now();
        view->Table()->viewport()->repaint();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    };
    for (int i = 0; i < 500; ++i) repaint(bar->value() + bar->pageStep());
    repaint(bar->maximum());
    repaint(bar->minimum());
    for (int i = 0; i < 200; ++i) repaint(static_cast<int>((static_cast<long long>(bar->maximum()) * i) / 200));
    std::printf("repaint while scrolling: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms over %zu repaints\n",
                Percentile(frames, 0.5), Percentile(frames, 0.99), Percentile(frames, 1.0), frames.size());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    double seconds = 10;
    std::size_t rows = 1000000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);
        if (std::string(argv[i]) == "--rows") rows = std::strtoull(argv[i + 1], nullptr, 10);
    }
    std::printf("Quorvel under load on platform \"%s\"\n\n", QGuiApplication::platformName().toUtf8().constData());
    Flood(seconds);
    Scroll(rows);
    return 0;
}
