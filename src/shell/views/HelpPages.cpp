/*
 * Builds and shows the two help pages. Getting Started is fixed HTML. Keyboard Shortcuts is built
 * again on each call from the window's actions that have shortcuts, followed by a fixed table of
 * list keys. OpenPage looks for an open dialog by object name. If one is found, its HTML is
 * replaced and it is raised; if not, a new dialog is made that is not modal and deletes itself
 * when closed.
 */
#include "shell/views/HelpPages.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <map>

namespace {

// Fixed text: the menus and keys it names are written by hand, so it does not follow changes to
// the actions as the shortcuts page does.
constexpr const char* kGettingStarted = R"(<h2>A first session with Quorvel</h2>
<ol>
<li><b>Connect.</b> Start the game (or <code>norvsim</code>, the engine simulator), then
<b>File &gt; Connect</b> (Ctrl+K). Quorvel connects to the record focused in the navigator's
<i>Connections</i> tab, else to the engine it last connected to, else to the local engine on
port 12987. Add your own engine in that tab. The status bar turns green and names the engine;
amber means the engine stopped answering (a game held at a breakpoint), and Quorvel keeps
asking it again when the link is lost.</li>
<li><b>Open the viewers.</b> In the navigator's <i>Quorvel</i> tab, a double-click opens a
viewer and a right-click switches its source on or off. The event logger, the resource logger
and the atomic loading logger list what the game does, newest on top.</li>
<li><b>Find what matters.</b> Ctrl+F finds text in a list without hiding rows. The
<i>ViewLogger Filter</i> pane on the right builds filters; a right-click on a row makes one
from that row. The list's bar names the filter that is on, with a button that turns it off.</li>
<li><b>Keep and share.</b> Ctrl+C copies the selected rows; <b>File &gt; Export</b> writes the
rows shown as CSV or JSON lines; <b>File &gt; Record Capture</b> keeps the whole session in a
file that <b>File &gt; Open Capture</b> reads back without the engine. Something just went wrong
and nothing was recording? <b>File &gt; Save Last Minutes</b> (Ctrl+Shift+S) writes the last five
minutes, kept in memory all along, as a capture. <b>File &gt; Compare Captures</b> shows what
changed between two captures, most changed first; a double-click on a row opens its capture at
that sound's newest record.</li>
<li><b>Hold the session to a budget.</b> A sound budget file chosen in the project settings
(<i>Sound Budget</i>) limits voices, loaded bytes, event rates and loads; each breach is marked
on the Session Timeline and said in the Output viewer.</li>
<li><b>Mix.</b> Select resources in the resource logger, right-click and <i>Send to Mixer</i>;
the <i>Resource Mixer</i> viewer changes their volume, mute and solo in the running game and
can write them back to the editor project.</li>
<li><b>Save the project.</b> <b>File &gt; Save</b> keeps the open viewers, their columns,
filters and mixer presets; the project reopens as you left it.</li>
</ol>
<p><b>Help &gt; Keyboard Shortcuts</b> lists every key. The README that comes with Quorvel
tells the same session at more length.</p>)";

// Keys that every list handles itself, open or not.
struct SListKey {
    const char* keys;
    const char* what;
};
// These rows come after the window's actions, under their own heading, in this order.
constexpr SListKey kListKeys[] = {
    {"Ctrl+C", "Copy the selected rows as tab-separated text"},
    {"Ctrl+A", "Select every row"},
    {"Ctrl+F", "Find text in the list's cells"},
    {"F3 / Shift+F3", "Find the next / previous match"},
    {"Escape", "Close the find bar"},
};

// Action texts and key names may hold '<' or '&', which would otherwise be read as markup.
QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

QDialog* OpenPage(QMainWindow& window, const char* name, const QString& title, const QString& html) {
    // An open page is reused with new HTML, so the shortcuts page also lists the actions added
    // since it first opened.
    if (auto* open = window.findChild<QDialog*>(name)) {
        open->findChild<QTextBrowser*>()->setHtml(html);
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* page = new QDialog(&window);
    page->setObjectName(name);
    // The window is only the page's parent. show() leaves the page modeless, and the page deletes
    // itself when closed, so the next request makes a new one.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowTitle(title);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QTextBrowser(page);
    // Links are not handed to the desktop's browser.
    text->setOpenExternalLinks(false);
    text->setHtml(html);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, page);
    QObject::connect(buttons, &QDialogButtonBox::rejected, page, &QDialog::close);
    layout->addWidget(buttons);
    page->resize(560, 480);
    page->show();
    return page;
}

}  // namespace

QString GettingStartedText() { return kGettingStarted; }

QString KeyboardShortcutsText(const QMainWindow& window) {
    // Sorted by what the action does; an action reachable from two places once.
    std::map<QString, QString> rows;
    // Searches every QAction below the window, at any depth, including disabled and hidden ones.
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->shortcuts().isEmpty()) continue;
        QString what = action->text();
        // Menu text is cleaned for display: "&Save..." becomes "Save". An action left with no text
        // is skipped.
        what.remove('&');
        if (what.endsWith("...")) what.chop(3);
        if (what.isEmpty()) continue;
        QStringList keys;
        // All of an action's shortcuts are kept, in the platform's own notation, joined by commas.
        for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
        // The map is keyed by the cleaned text. Two actions with the same text therefore leave one
        // row, and the later action's keys win. Rows come out in QString order, which is
        // case-sensitive.
        rows[what] = keys.join(", ");
    }
    QString html = "<h2>Keyboard shortcuts</h2><table cellpadding=\"3\">";
    for (const auto& [what, keys] : rows)
        html += "<tr><td><b>" + Escaped(keys) + "</b></td><td>" + Escaped(what) + "</td></tr>";
    html += "</table><h3>In every list</h3><table cellpadding=\"3\">";
    for (const SListKey& key : kListKeys)
        html += QString("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(key.keys, key.what);
    return html + "</table>";
}

void ShowGettingStarted(QMainWindow& window) {
    OpenPage(window, QV_GETTING_STARTED_PAGE, "Getting Started", GettingStartedText());
}

void ShowKeyboardShortcuts(QMainWindow& window) {
    OpenPage(window, QV_SHORTCUTS_PAGE, "Keyboard Shortcuts", KeyboardShortcutsText(window));
}
