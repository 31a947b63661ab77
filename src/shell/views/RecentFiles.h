#pragma once
// File > Recent File: the last projects opened or saved, newest first, each once,
// kept in the user's settings as File1, File2, ... under one key. The menu's
// items open them.

#include <QMenu>
#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

#include "base/KeyStore.h"

inline constexpr int QV_RECENT_FILES = 4;

class CRecentFiles final : public QObject {
public:
    // key holds the list; open is what choosing a file in menu does.
    CRecentFiles(CKeyStore& settings, std::string key, QMenu& menu, std::function<void(const QString&)> open,
                 QObject* parent);

    // The list as the settings hold it.
    void Load();
    // path, made absolute, goes first, and the list is written back at once.
    void Add(const QString& path);
    QStringList Paths() const { return m_paths; }

private:
    void RebuildMenu();

    CKeyStore& m_settings;
    const std::string m_key;
    QMenu& m_menu;
    std::function<void(const QString&)> m_open;
    QStringList m_paths;
};
