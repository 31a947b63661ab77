#pragma once
// A window that records what is posted (and sent) to it, for tests of what core
// code tells the views.

#include <cstdint>
#include <vector>

#include "base/WindowMessages.h"

struct PostedMessages final : IMessageTarget {
    void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        posted.push_back({message, wParam, lParam});
    }
    void SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        PostMessage(message, wParam, lParam);
    }
    struct Message {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> posted;
};
