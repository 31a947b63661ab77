#pragma once
// A view that puts a menu of its own into the main window's menu bar for as long
// as it exists; the main window asks its open views for theirs and knows nothing
// else of them.

#include <QList>

class QAction;
class QMenu;

struct IMenuContributor {
    // The menu and its place among the menu bar's menus; it stays the view's own.
    virtual QMenu* ContributedMenu() = 0;
    virtual int ContributedMenuPosition() const { return 2; }
    // Actions of the view's own that the window's View menu shows too (a zoom).
    virtual QList<QAction*> ContributedViewActions() { return {}; }

protected:
    ~IMenuContributor() = default;
};
