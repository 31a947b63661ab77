#pragma once
// F6 and Shift+F6: the keyboard moves between the window's panes (the navigator,
// the selected tab, the context bar) as it moves between fields with Tab.

#include <vector>

class QWidget;

// Focuses the pane after (or before) the one holding the focus, skipping hidden
// ones; the pane's first field that takes the focus gets it. The pane focused, or
// none when no pane is shown.
QWidget* FocusNextPane(const std::vector<QWidget*>& panes, bool backwards);
