// The routine of the instance's I/O thread. Each pass accepts and pumps every
// channel under the instance lock; between passes the thread sleeps in poll() on
// every socket and the wake-up descriptor for at most 1 ms, so a frame is handled
// as soon as it arrives instead of at the next tick.

#include <poll.h>

#include <cerrno>

#include "transport/RpcInstance.h"

std::uint32_t CRpcInstance::IoRoutine(void* self) {
    static_cast<CRpcInstance*>(self)->RunIoLoop();
    return static_cast<std::uint32_t>(RPC_S_OK);
}

void CRpcInstance::RunIoLoop() {
    constexpr int kPollMs = 1;
    std::vector<pollfd> fds;
    // What the last poll() said: a pass reads only the sockets it named readable
    // (and accepts only when the listening socket was), instead of asking every
    // socket each millisecond to be told that it would block. None before the first
    // poll, or after one that failed: then everything is tried.
    std::vector<pollfd> polled;
    bool havePolled = false;
    std::vector<RpcPtr<CRpcLink>> links;
    while (!m_bIoStop.load()) {
        fds.clear();
        fds.push_back(pollfd{m_wakeup.Fd(), POLLIN, 0});
        {
            Lock lock(m_lock);
            const std::vector<pollfd>* ready = havePolled ? &polled : nullptr;
            m_server.Poll(ready);
            links = m_links;  // a link may leave the list while it is polled
            for (auto& link : links) link->Poll(ready);
            m_server.AddPollDescriptors(fds);
            for (auto& link : links) link->AddPollDescriptors(fds);
        }
        links.clear();
        if (m_bIoStop.load()) break;
        const int woke = ::poll(fds.data(), fds.size(), kPollMs);
        havePolled = woke >= 0;
        if (woke > 0 && (fds[0].revents & POLLIN)) m_wakeup.Drain();
        polled.swap(fds);
    }
}
