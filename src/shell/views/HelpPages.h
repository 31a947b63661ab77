#pragma once
// Help > Getting Started and Help > Keyboard Shortcuts: two pages that stay open
// beside the window while the user tries what they say. The shortcuts are read from
// the window's own actions, so the page cannot drift from the keys that work.

#include <QString>

class QMainWindow;
class QWidget;

inline constexpr const char* QV_GETTING_STARTED_PAGE = "gettingStartedPage";
inline constexpr const char* QV_SHORTCUTS_PAGE = "keyboardShortcutsPage";

// The first session, step by step, as a page of text.
QString GettingStartedText();
// Every action of the window (its menus and the open viewers' own) that has a key,
// with the keys of every list, as an HTML table.
QString KeyboardShortcutsText(const QMainWindow& window);

// Shows the page, raised if it is open already.
void ShowGettingStarted(QMainWindow& window);
void ShowKeyboardShortcuts(QMainWindow& window);
