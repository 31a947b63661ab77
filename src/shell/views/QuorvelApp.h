#pragma once
// Start-up and shutdown of the desktop application, in their order: the
// single-instance guard, the settings, the project document and the main frame,
// the project or connection the command line names, the splash. Shutdown is the
// reverse: the frame goes first (saving its bar layout), then the document's
// contents (stopping the link, saving the connection records), then the guard.

#include <QLockFile>
#include <QStringList>
#include <memory>

#include "base/KeyStore.h"
#include "base/Prompt.h"
#include "shell/QuorvelDoc.h"
#include "shell/views/InstanceHandOver.h"
#include "shell/views/MainFrame.h"

inline constexpr const char* QV_INSTANCE_GUARD = "QuorvelMutex_F9F4C96A_1C84_4c06_986A_B6E9F8D02C73";

struct SStartOptions {
    QString csProject;  // a project file to open instead of a new project
    QString csConnect;  // a connection record's name, or HOST[:PORT]
    QString csCapture;  // a capture file (*.qvc) to open instead of connecting
    bool bSplash = true;
    bool bHelp = false;     // print the usage and end
    bool bVersion = false;  // print the version and end
    QString csError;    // what was wrong with the command line
};

inline constexpr const char* QV_APP_USAGE =
    "Usage: quorvel [PROJECT.qvl] [CAPTURE.qvc | --connect NAME|HOST[:PORT]] [--no-splash]\n"
    "       quorvel --help | -h | --version\n"
    "  PROJECT.qvl            open this project instead of a new one\n"
    "  CAPTURE.qvc            open this capture: the loggers show it, without an engine\n"
    "  --connect NAME         connect at start to the connection record of that name,\n"
    "  --connect HOST[:PORT]  or to that engine (port 12987 when none is given)\n"
    "  --no-splash            do not show the About box at start\n";

// quorvel [PROJECT.qvl] [CAPTURE.qvc | --connect NAME|HOST[:PORT]] [--no-splash]; needs no display.
SStartOptions ParseStartOptions(const QStringList& arguments);

class CQuorvelApp {
public:
    CQuorvelApp(IPrompt& prompt, CKeyStore& settings = CKeyStore::User());
    ~CQuorvelApp();

    // False when the program must end (another instance runs, the document cannot start).
    bool Start(const SStartOptions& options);
    // After a false Start: the window already open took what this launch was given.
    bool HandedOver() const { return m_bHandedOver; }
    CMainFrame* Frame() const { return m_frame.get(); }
    CQuorvelDoc* Document() const { return m_document.get(); }
    // Ends as at exit: frame, document, guard.
    void Shutdown();

private:
    // A second launch's request, in this window: the project or capture opened, the
    // engine connected, the window raised.
    void TakeHandOver(const SHandOver& request);

    IPrompt& m_prompt;
    CKeyStore& m_settings;
    std::unique_ptr<QLockFile> m_guard;
    std::unique_ptr<CQuorvelDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CInstanceListener> m_listener;
    bool m_bHandedOver = false;
};
