#pragma once
// A peer that never answers: it listens on a loopback port and never accepts, so a
// connection to it is taken by the system (while the backlog has room) and then
// hears nothing. Filling its backlog makes further connections wait unanswered.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

class CSilentListener {
public:
    CSilentListener() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 0) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~CSilentListener() {
        for (int fd : m_fillers) ::close(fd);
        ::close(m_fd);
    }
    CSilentListener(const CSilentListener&) = delete;
    CSilentListener& operator=(const CSilentListener&) = delete;

    std::int32_t Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }
    // Fills the backlog, so that the next connection is not even accepted by the system.
    void FillBacklog() {
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(m_port));
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_fillers.push_back(fd);
        }
        ::usleep(100000);  // the handshakes complete into the backlog
    }

private:
    int m_fd;
    std::int32_t m_port = 0;
    std::vector<int> m_fillers;
};
