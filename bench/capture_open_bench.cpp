// Opening a large capture in the application (run it under xvfb-run): a capture of
// N records in norvsim's load mix (events, resources, atomic loading) is written,
// then opened in the main frame with no engine. Reports when the event logger
// shows its first screen, when the whole file has been read, when every record is
// in its list, how late the user's thread answered meanwhile, and the resident
// memory at the end.
//
// Usage: xvfb-run -a build/release/bench/capture_open_bench [--records N]

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "BenchConnect.h"
#include "BenchLateness.h"
#include "capture/CaptureWriter.h"
#include "loggers/views/LoggerViews.h"
#include "shell/CaptureRecords.h"
#include "shell/views/MainFrame.h"

namespace {

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Records as the engine's load sends them: mostly events, a resource and a loading
// record now and then, a few per millisecond. Returns the number of events.
std::uint64_t WriteCapture(const std::string& path, std::uint64_t records) {
    std::string error;
    SCaptureHeader header;
    header.llStartMs = WallClockMs() - 3600 * 1000;
    std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path, header, &error);
    if (!writer) {
        std::fprintf(stderr, "capture_open_bench: %s\n", error.c_str());
        std::exit(1);
    }
    std::uint64_t events = 0;
    for (std::uint64_t i = 0; i < records; ++i) {
        const std::int64_t t = header.llStartMs + static_cast<std::int64_t>(i / 4);
        const auto n = static_cast<std::int64_t>(i);
        if (i % 10 == 3) {
            writer->Add({CAPTURE_RESOURCE, t, {0x2000 + n % 5000, 1 + n % 3, -(n % 96) << 16}, {}});
        } else if (i % 10 == 7) {
            writer->Add({CAPTURE_LOADING, t, {0x3000 + n % 800, 1 + n % 4, n % 3}, {}});
        } else {
            writer->Add({CAPTURE_EVENT, t, {0x10000 + n % 4000, 1 + n % 6, n % 9 - 4, 100 + n % 300, 1 + n % 4}, {}});
            ++events;
        }
        // Written as fast as the disk takes it, so none is dropped for want of room.
        if (i % 1'000'000 == 999'999) writer->Flush();
    }
    return events;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t records = 10'000'000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--records") records = std::strtoull(argv[i + 1], nullptr, 10);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    SBenchProject project;
    const std::string path = project.dir.filePath("bench.qvc").toStdString();
    const std::uint64_t events = WriteCapture(path, records);
    std::printf("capture: %llu records (%llu events), %.1f MiB\n", static_cast<unsigned long long>(records),
                static_cast<unsigned long long>(events),
                static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0));

    CMainFrame frame(project.document, project.prompt, project.store);
    frame.show();
    Pump(std::chrono::milliseconds(200));
    CLatenessProbe probe;
    probe.Start();
    QElapsedTimer clock;
    clock.start();
    if (!frame.OpenCapture(QString::fromStdString(path))) {
        std::fprintf(stderr, "capture_open_bench: the capture was refused\n");
        return 1;
    }
    auto* view = qobject_cast<CEventLoggerView*>(frame.View().FindViewerWidget("CEventLoggerView"));
    double firstScreen = -1, fileRead = -1;
    while (static_cast<std::uint64_t>(view->Model()->rowCount()) < events) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (firstScreen < 0 && view->Model()->rowCount() >= 40) {
            firstScreen = now;
            std::printf("first screen (40 rows) after %.3f s (target at most 0.1 s)\n", firstScreen);
        }
        if (fileRead < 0 && project.document.Capture() && project.document.Capture()->Finished()) {
            fileRead = now;
            std::printf("whole file read after %.2f s (the progress bar goes; target at most 3 s)\n", fileRead);
        }
        if (now > 600) {
            std::printf("gave up after 600 s with %d rows\n", view->Model()->rowCount());
            break;
        }
    }
    const double all = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    probe.Stop();
    std::printf("every event in the event logger after %.2f s (%.2f M records/s)\n", all,
                static_cast<double>(records) / all / 1e6);
    probe.Print("while loading", 50);
    std::printf("resident memory: %.0f MiB (%.0f bytes/record; target at most 40)\n", ResidentMiB(),
                ResidentMiB() * 1024 * 1024 / static_cast<double>(records));
    project.document.SetModifiedFlag(false);  // no "save changes?" on the way out
    frame.close();
    return 0;
}
