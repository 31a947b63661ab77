/*
 * Saves the main window's dock and toolbar layout, with its geometry, into the settings store as
 * Base64 text, along with the names of the bars it covers. Restore reads those names back first
 * and applies the layout only when each of them is found on the frame.
 */
#include "shell/views/BarLayout.h"

#include <QDockWidget>
#include <QStringList>
#include <QToolBar>

namespace {

QString Base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

}  // namespace

void SaveBarLayout(const QMainWindow& frame, CKeyStore& settings) {
    QStringList bars;
    // findChildren searches at any depth, so every dock is named; a toolbar is named only when the
    // frame itself is its parent.
    for (QDockWidget* dock : frame.findChildren<QDockWidget*>()) bars << dock->objectName();
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        if (bar->parent() == &frame) bars << bar->objectName();
    settings.Reload();
    settings.SetString(QV_BAR_STATES_KEY, "Bars", bars.join(',').toStdString());
    settings.SetString(QV_BAR_STATES_KEY, "State", Base64(frame.saveState()).toStdString());
    settings.SetString(QV_BAR_STATES_KEY, "Geometry", Base64(frame.saveGeometry()).toStdString());
    settings.Save();
}

bool RestoreBarLayout(QMainWindow& frame, const CKeyStore& settings) {
    std::string bars, state, geometry;
    if (!settings.GetString(QV_BAR_STATES_KEY, "Bars", &bars) ||
        !settings.GetString(QV_BAR_STATES_KEY, "State", &state))
        return false;
    // Empty pieces are skipped, so a saved empty list checks nothing and goes straight to the
    // restore.
    for (const QString& name : QString::fromStdString(bars).split(',', Qt::SkipEmptyParts)) {
        QObject* bar = frame.findChild<QDockWidget*>(name);
        if (!bar) bar = frame.findChild<QToolBar*>(name);
        // One name the frame lacks rejects the whole layout before restoreState can move anything.
        if (!bar) return false;
    }
    // Geometry is optional: a store holding Bars and State without it still restores the docks and
    // toolbars.
    if (settings.GetString(QV_BAR_STATES_KEY, "Geometry", &geometry))
        frame.restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    return frame.restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
}
