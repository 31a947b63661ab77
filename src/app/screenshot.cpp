// Takes the README's pictures: Quorvel connected to norvsim with one viewer open
// (the event logger unless a view class is given), its source switched on and
// filling, saved as a PNG. Run it under xvfb-run with norvsim listening
// (scripts/screenshot does both).
//
// Usage: quorvel-screenshot PORT FILE.png [VIEW_CLASS]

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "connection/views/ConnectionView.h"
#include "propagation/views/PropGlFormat.h"
#include "shell/views/QuorvelApp.h"

namespace {

// Nothing may stop the picture: questions are answered Yes, messages dropped.
struct CSilentPrompt final : IPrompt {
    void Show(EPromptKind, const std::string&) override {}
    bool AskYesNo(const std::string&) override { return true; }
    EPromptAnswer AskYesNoCancel(const std::string&) override { return ANSWER_NO; }
};

}  // namespace

int main(int argc, char** argv) {
    PropRequestGlFormat();
    QApplication application(argc, argv);
    const std::string viewClass = argc == 4 ? argv[3] : "CEventLoggerView";
    const SModule* module = FindModuleByViewClass(viewClass);
    if ((argc != 3 && argc != 4) || !module) {
        std::fprintf(stderr, "Usage: quorvel-screenshot PORT FILE.png [VIEW_CLASS]\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    CKeyStore store(dir.filePath("registry.xml").toStdString());
    CSilentPrompt prompt;
    CQuorvelApp app(prompt, store);
    SStartOptions options;
    options.bSplash = false;
    if (!app.Start(options)) return 1;
    CMainFrame& frame = *app.Frame();
    frame.resize(1280, 720);
    app.Document()->Settings().SetLocalPort(0);
    frame.ConnectAtStart(QString("127.0.0.1:%1").arg(argv[1]));
    frame.View().OpenViewer(viewClass);
    CModuleView& navigator = frame.Navigator();
    navigator.Switch(navigator.FindItem(module->eKind));
    if (auto* tabs = frame.findChild<QTabWidget*>("navigatorTabs")) tabs->setCurrentIndex(0);
    const QString file = argv[2];
    QTimer::singleShot(6000, [&] {
        // What the display shows, GL surfaces composited as the user sees them.
        frame.screen()->grabWindow(frame.winId()).save(file);
        QApplication::quit();
    });
    return QApplication::exec();
}
