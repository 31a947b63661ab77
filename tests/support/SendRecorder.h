#pragma once
// Watches every socket send the transport makes while it lives: which socket and
// how many bytes the socket took, from any thread. One at a time.

#include <sys/socket.h>

#include <cstddef>
#include <mutex>
#include <vector>

#include "transport/RpcSocket.h"

class SendRecorder {
public:
    struct Send {
        int fd;
        std::size_t bytes;
    };

    SendRecorder() {
        Clear();
        RpcSetSendFunction(&Record);
    }
    ~SendRecorder() { RpcSetSendFunction(nullptr); }
    SendRecorder(const SendRecorder&) = delete;
    SendRecorder& operator=(const SendRecorder&) = delete;

    std::vector<Send> Sends() const {
        std::lock_guard lock(Lock());
        return Log();
    }
    // The bytes of each send, in order.
    std::vector<std::size_t> Sizes() const {
        std::vector<std::size_t> sizes;
        for (const Send& s : Sends()) sizes.push_back(s.bytes);
        return sizes;
    }
    // The sends made on one socket.
    std::vector<Send> On(int fd) const {
        std::vector<Send> on;
        for (const Send& s : Sends())
            if (s.fd == fd) on.push_back(s);
        return on;
    }
    void Clear() {
        std::lock_guard lock(Lock());
        Log().clear();
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<Send>& Log() {
        static std::vector<Send> log;
        return log;
    }
    static ssize_t Record(int fd, const void* data, std::size_t length) {
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            std::lock_guard lock(Lock());
            Log().push_back({fd, static_cast<std::size_t>(sent)});
        }
        return sent;
    }
};
