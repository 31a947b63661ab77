#pragma once
// A commander whose viewer polls it. Its engine object lives on the project's
// engine-call thread: a poll asked for by a viewer runs there, at most one at a
// time, and the viewer hears of its end by a message and then copies the result
// under the commander's lock. A poll asked for while one is waiting or running is
// not queued behind it: an engine that does not answer is asked once, not once a
// tick.

#include <atomic>
#include <cstdint>
#include <functional>

#include "base/WindowMessages.h"
#include "live/EngineCommander.h"

// What a viewer needs of a polled commander.
struct IPolledCommander {
    // Asks for a poll unless one is waiting or running; whether one was asked for.
    virtual bool RequestPoll() = 0;
    // The same from a thread that is not the user's (the session's clock): what the
    // poll needs of the project is taken as the user's thread prepared it last,
    // since the project's settings may be read on that thread only.
    virtual bool RequestPollAsPrepared() = 0;
    // Told (posted, wParam the number of polls so far) after each requested poll;
    // none stops it, and once this returns no message is posted any more.
    virtual void SetPollListener(IMessageTarget* target, std::uint32_t message) = 0;
    // Switches on or off on the engine-call thread, without waiting (a viewer
    // opened while connected switches its commander on).
    virtual void RequestEnable(bool on) = 0;
    // The state kept is an open capture's, not a poll's.
    virtual bool ShowsCapture() const = 0;

protected:
    ~IPolledCommander() = default;
};

template <class Base>
class TPolledCommander : public Base, public IPolledCommander {
public:
    using Base::Base;
    ~TPolledCommander() override { StopPolling(); }

    // No poll after this returns, and no message: the poll asked for last has
    // ended. A commander's own destructor calls it first, while the state its
    // poll fills is still there.
    void StopPolling() {
        SetPollListener(nullptr, 0);
        if (CEngineCallThread* thread = this->Owner()->EngineCallThread()) thread->Drain();
    }

    // Polls and waits for the engine's answer: the headless client and tests.
    RpcResult Poll() {
        PreparePoll();
        RpcResult result = 0;
        this->RunOnOwnThread([&] { result = PollHere(); });
        return result;
    }

    // A commander that is off is not polled (its state stays as it is).
    bool RequestPoll() override { return Request(true); }
    bool RequestPollAsPrepared() override { return Request(false); }
    bool PollInFlight() const { return m_bPollQueued; }

    void RequestEnable(bool on) override {
        CEngineCallThread* thread = this->Owner()->EngineCallThread();
        if (!thread || !thread->Post([this, on] { this->Enable(on); })) this->Enable(on);
    }

    void SetPollListener(IMessageTarget* target, std::uint32_t message) override {
        std::lock_guard lock(this->m_lock);
        m_pListener = target;
        m_ulMessage = message;
    }
    std::uint64_t PollCount() const { return m_ullPolls; }

    bool ShowsCapture() const override { return m_bShowsCapture; }
    // The capture's state goes (the capture was closed): the state is emptied and
    // the viewer told, as after a poll; a poll's state stays.
    void ForgetCapture() {
        if (!m_bShowsCapture.exchange(false)) return;
        this->EmptyState();
        Notify();
    }
    // Told after every poll, whoever asked for it, on the thread that polled and
    // outside the lock, with the engine call's result: the project keeps what its
    // session's polls bring. Set before the first poll; it is not guarded.
    void SetPollObserver(std::function<void(RpcResult)> observer) { m_observer = std::move(observer); }

protected:
    bool UsesEngineThread() const override { return true; }
    // On the asking thread, before the poll: what the poll needs of the project.
    virtual void PreparePoll() {}
    // On the engine-call thread: asks the engine and replaces the kept state
    // (under the lock); the engine call's result.
    virtual RpcResult PollEngine() = 0;
    // A capture's state was put in the place of a poll's, on the thread a poll runs
    // on: the viewer hears of it as of a poll's end. A commander that is on polls
    // the engine instead: what it keeps is the engine's.
    void CapturedStateSet() {
        m_bShowsCapture = true;
        Notify();
    }

private:
    bool Request(bool prepare) {
        CEngineCallThread* thread = this->Owner()->EngineCallThread();
        if (!this->IsEnabled() || m_bPollQueued.exchange(true)) return false;
        if (prepare) PreparePoll();
        auto job = [this] {
            if (this->IsEnabled()) PollHere();
            m_bPollQueued = false;
            Notify();
        };
        if (!thread) job();
        else if (!thread->Post(job)) m_bPollQueued = false;
        return true;
    }
    RpcResult PollHere() {
        const RpcResult result = PollEngine();
        m_bShowsCapture = false;
        ++m_ullPolls;
        if (m_observer) m_observer(result);
        return result;
    }
    void Notify() {
        std::lock_guard lock(this->m_lock);
        if (m_pListener) m_pListener->PostMessage(m_ulMessage, static_cast<std::uintptr_t>(m_ullPolls.load()), 0);
    }

    std::atomic<bool> m_bPollQueued{false};
    std::atomic<std::uint64_t> m_ullPolls{0};
    std::atomic<bool> m_bShowsCapture{false};
    IMessageTarget* m_pListener = nullptr;
    std::uint32_t m_ulMessage = 0;
    std::function<void(RpcResult)> m_observer;
};
