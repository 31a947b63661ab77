/*
 * Drains one batch of a view's queue through its source; a queue with no source yields 0.
 */
#include "loggers/QueueDrain.h"

#include "loggers/LoggerSource.h"

std::size_t DrainQueue(CInfoQueue& queue, const std::function<void(CInfoContainer*)>& add) {
    CLoggerSource* source = queue.Source();
    return source ? source->TakeMadeRecords(queue, QV_DRAIN_BATCH + 1, add) : 0;
}
