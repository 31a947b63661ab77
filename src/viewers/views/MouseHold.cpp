#include "viewers/views/MouseHold.h"

#include <QMouseEvent>

CMouseHold::CMouseHold(QAbstractItemView& view) : QObject(&view) { view.viewport()->installEventFilter(this); }

bool CMouseHold::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: m_bHeld = true; break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) Release();
            break;
        case QEvent::ContextMenu:
        case QEvent::Hide: Release(); break;
        default: break;
    }
    return false;
}

void CMouseHold::Release() {
    if (!m_bHeld) return;
    m_bHeld = false;
    // Told once the list has handled the release itself, on the rows it was aimed at.
    QMetaObject::invokeMethod(this, &CMouseHold::Released, Qt::QueuedConnection);
}
