#pragma once
// What a logger view does with its queue's wake-up message: at most 51 records per
// message, then the message is posted again for the rest, so the user interface
// stays responsive under a burst of notifications.

#include <cstddef>
#include <functional>

#include "loggers/InfoQueue.h"

inline constexpr std::size_t QV_DRAIN_BATCH = 50;  // more than this many in one message, and it re-posts

// Hands each waiting record, made on the heap, to add (which takes its own
// reference if it keeps the record). The queue wakes its own window again when
// more wait. Returns how many were handled.
std::size_t DrainQueue(CInfoQueue& queue, const std::function<void(CInfoContainer*)>& add);
