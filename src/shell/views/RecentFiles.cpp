/*
 * Holds up to 4 paths, newest first, each at most once. The list is mirrored in the settings under
 * one key and in a menu of numbered items, each calling the open function with its full path.
 */
#include "shell/views/RecentFiles.h"

#include <QAction>
#include <QFileInfo>

CRecentFiles::CRecentFiles(CKeyStore& settings, std::string key, QMenu& menu,
                           std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), m_settings(settings), m_key(std::move(key)), m_menu(menu), m_open(std::move(open)) {}

void CRecentFiles::Load() {
    m_paths.clear();
    // Numbers that are missing or empty in the settings are skipped, so gaps close up when the
    // list is read.
    for (int i = 1; i <= QV_RECENT_FILES; ++i) {
        std::string path;
        if (m_settings.GetString(m_key, "File" + std::to_string(i), &path) && !path.empty())
            m_paths.push_back(QString::fromStdString(path));
    }
    RebuildMenu();
}

void CRecentFiles::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_paths.removeAll(absolute);
    m_paths.push_front(absolute);
    while (m_paths.size() > QV_RECENT_FILES) m_paths.pop_back();
    m_settings.Reload();
    // The key is deleted before the entries are written again, so numbers past the new count do
    // not linger.
    m_settings.DeleteKey(m_key);
    for (int i = 0; i < m_paths.size(); ++i)
        m_settings.SetString(m_key, "File" + std::to_string(i + 1), m_paths[i].toStdString());
    m_settings.Save();
    RebuildMenu();
}

void CRecentFiles::RebuildMenu() {
    m_menu.clear();
    for (int i = 0; i < m_paths.size(); ++i) {
        const QString path = m_paths[i];
        // For example "&1 a.qvl": the digit is the item's mnemonic, and the tooltip carries the
        // full path.
        QAction* a = m_menu.addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        a->setToolTip(path);
        connect(a, &QAction::triggered, this, [this, path] { m_open(path); });
    }
    m_menu.setEnabled(!m_paths.isEmpty());
}
