/*
 * Moves the keyboard focus from the pane holding it to the next or previous shown pane in the
 * list, wrapping around. A pane holds the focus when the focused widget is that pane or one of its
 * descendants, found by walking up the parent chain.
 */
#include "shell/views/PaneCycle.h"

#include <QApplication>
#include <QWidget>

namespace {

bool Holds(const QWidget* pane, const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (widget == pane) return true;
    return false;
}

// The pane itself when it takes the focus, else its first shown field that does.
QWidget* FocusTarget(QWidget* pane) {
    if (pane->focusPolicy() & Qt::TabFocus) return pane;
    for (QWidget* child : pane->findChildren<QWidget*>())
        if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) return child;
    return pane;
}

}  // namespace

QWidget* FocusNextPane(const std::vector<QWidget*>& panes, bool backwards) {
    const int count = static_cast<int>(panes.size());
    if (count == 0) return nullptr;
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (panes[i] && Holds(panes[i], QApplication::focusWidget())) at = i;
    for (int step = 1; step <= count; ++step) {
        // With 3 panes and none focused, going forward starts from -1, so step 1 gives 0; going
        // backwards starts from 3, so step 1 gives 2. With pane 0 focused and going backwards, (0
        // + -1 % 3 + 3) % 3 = 2.
        const int i = ((at < 0 ? (backwards ? count : -1) : at) + (backwards ? -step : step) % count + count) % count;
        QWidget* pane = panes[static_cast<std::size_t>(i)];
        if (!pane || !pane->isVisible()) continue;
        FocusTarget(pane)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return pane;
    }
    return nullptr;
}
