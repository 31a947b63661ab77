#include "app/SndMessagePrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

struct CSndMessagePrompt::State {
    std::mutex lock;
    std::condition_variable changed;
    bool bClosing = false;  // nobody is left to answer
    int nWaiting = 0;       // threads waiting for the user's thread
};

namespace {

using State = CSndMessagePrompt::State;

void Close(State& state) {
    std::lock_guard lock(state.lock);
    state.bClosing = true;
    state.changed.notify_all();
}

// A box on the user's thread, above every window, as the library's boxes are; the
// button pressed (Escape and the close box press the escape button).
QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape) {
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                    QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setEscapeButton(escape);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// What show answers on the user's thread, or unasked's answer once nobody can be
// asked. The texts are copied in the callers: a waiter that gives up returns to a
// caller that may free its own at once.
template <class Answer>
Answer Ask(const std::shared_ptr<State>& state, std::function<Answer()> show, const std::function<Answer()>& unasked) {
    QCoreApplication* application = QCoreApplication::instance();
    {
        std::lock_guard lock(state->lock);
        if (!application || state->bClosing) return unasked();
    }
    if (QThread::currentThread() == application->thread()) return show();

    struct Pending {
        bool bDone = false;
        Answer answer{};
    };
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        application,
        [state, pending, show = std::move(show)] {
            {
                std::lock_guard lock(state->lock);
                if (state->bClosing) return;  // its waiter has left with the unasked answer
            }
            const Answer answer = show();
            std::lock_guard lock(state->lock);
            pending->answer = answer;
            pending->bDone = true;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->lock);
    ++state->nWaiting;
    state->changed.wait(lock, [&] { return pending->bDone || state->bClosing; });
    --state->nWaiting;
    state->changed.notify_all();
    if (pending->bDone) return pending->answer;
    lock.unlock();
    return unasked();
}

std::string Text(const char* text) { return text ? text : ""; }

// The library's own way when nobody can be asked: the text on stderr, the safe answer.
template <class Answer>
std::function<Answer()> Unasked(const std::string& caption, const std::string& text, const char* said, Answer answer) {
    return [=] {
        std::fprintf(stderr, "%s: %s%s\n", caption.c_str(), text.c_str(), said);
        return answer;
    };
}

}  // namespace

CSndMessagePrompt::CSndMessagePrompt() : m_state(std::make_shared<State>()) {
    if (QCoreApplication* application = QCoreApplication::instance())
        m_quitting = QObject::connect(application, &QCoreApplication::aboutToQuit, [state = m_state] { Close(*state); });
    SND_SetPrompt(this);
}

CSndMessagePrompt::~CSndMessagePrompt() {
    SND_SetPrompt(nullptr);
    QObject::disconnect(m_quitting);
    Close(*m_state);
    // A thread that was waiting leaves with the unasked answer before this goes.
    std::unique_lock lock(m_state->lock);
    m_state->changed.wait(lock, [this] { return m_state->nWaiting == 0; });
}

void CSndMessagePrompt::Message(const char* caption, const char* text) {
    const std::string c = Text(caption), t = Text(text);
    Ask<int>(
        m_state, [c, t] { return static_cast<int>(ShowBox(QMessageBox::Warning, c, t, QMessageBox::Ok, QMessageBox::Ok)); },
        Unasked(c, t, "", 0));
}

bool CSndMessagePrompt::AskYesNo(const char* caption, const char* text) {
    const std::string c = Text(caption), t = Text(text);
    return Ask<bool>(
        m_state,
        [c, t] {
            return ShowBox(QMessageBox::Question, c, t, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
                   QMessageBox::Yes;
        },
        Unasked(c, t, " (Yes)", true));
}

int CSndMessagePrompt::AskRetryCancel(const char* caption, const char* text) {
    const std::string c = Text(caption), t = Text(text);
    return Ask<int>(
        m_state,
        [c, t] {
            return ShowBox(QMessageBox::Warning, c, t, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel) ==
                           QMessageBox::Retry
                       ? 2
                       : 3;
        },
        Unasked(c, t, " (Cancel)", 3));
}
