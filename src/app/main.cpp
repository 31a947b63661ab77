// quorvel: the desktop application.

#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "app/SndMessagePrompt.h"
#include "base/Version.h"
#include "propagation/views/PropGlFormat.h"
#include "shell/views/QuorvelApp.h"
#include "viewers/views/QtPrompt.h"

int main(int argc, char** argv) {
    // The command line is read before the application needs a display, so that
    // --help, --version and a wrong option answer anywhere.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const SStartOptions options = ParseStartOptions(arguments);
    if (!options.csError.isEmpty()) {
        std::fprintf(stderr, "quorvel: %s\n%s", options.csError.toLocal8Bit().constData(), QV_APP_USAGE);
        return 2;
    }
    if (options.bHelp) {
        std::fputs(QV_APP_USAGE, stdout);
        return 0;
    }
    if (options.bVersion) {
        std::printf("quorvel %s\n", QUORVEL_VERSION);
        return 0;
    }
    PropRequestGlFormat();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setOrganizationName("Tarnwick");
    // The desktop entry's name ties the window to the menu's entry and icon.
    QGuiApplication::setDesktopFileName("quorvel");
    QIcon icon;
    icon.addFile(":/icons/quorvel-48.png");
    icon.addFile(":/icons/quorvel-256.png");
    QApplication::setWindowIcon(QIcon::fromTheme("quorvel", icon));
    CQtPrompt prompt;
    CQuorvelApp app(prompt);
    // The sound library's errors, assertions and questions become message boxes;
    // made after the application's parts, it goes before them, while they stop.
    const CSndMessagePrompt soundLibraryPrompt;
    if (!app.Start(options)) return app.HandedOver() ? 0 : 1;
    prompt.SetParent(app.Frame());
    return QApplication::exec();
}
