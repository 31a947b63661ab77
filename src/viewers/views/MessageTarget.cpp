/*
 * Routes core message traffic into Qt so that every message reaches the owner's handler on the
 * object's thread. It gets there through a custom posted event, a blocking cross-thread call or a
 * single-shot timer.
 */
#include "viewers/views/MessageTarget.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace {

// Registered once, at static initialization, so every posted message uses one event type.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

struct CPostedMessage final : QEvent {
    CPostedMessage(std::uint32_t m, std::uintptr_t w, std::intptr_t l)
        : QEvent(kPostedMessage), message(m), wParam(w), lParam(l) {}
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

}  // namespace

void CMessageTarget::PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Qt takes ownership of the posted event and deletes it after event() has handled it.
    QCoreApplication::postEvent(this, new CPostedMessage(message, wParam, lParam));
}

void CMessageTarget::SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // On the owner's thread the handler runs directly; a blocking queued call there would wait on
    // itself.
    if (QThread::currentThread() == thread()) {
        m_handler(message, wParam, lParam);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam] { m_handler(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
}

bool CMessageTarget::PostMessageAfter(std::uint32_t ms, std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    // Delayed posts are accepted only on the owner's thread; from another thread the call does
    // nothing and answers false.
    if (QThread::currentThread() != thread()) return false;
    QTimer::singleShot(static_cast<int>(ms), this,
                       [this, message, wParam, lParam] { m_handler(message, wParam, lParam); });
    return true;
}

bool CMessageTarget::event(QEvent* event) {
    if (event->type() != kPostedMessage) return QObject::event(event);
    const auto* posted = static_cast<CPostedMessage*>(event);
    m_handler(posted->message, posted->wParam, posted->lParam);
    return true;
}
