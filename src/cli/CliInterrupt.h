#pragma once
// SIGINT and SIGTERM in quorvel-cli: caught into a flag that every wait of the tool
// looks at, and a watchdog that ends the process within a second whatever it is
// waiting for (an engine stopped at a breakpoint can hold an orderly stop for
// seconds), with 128 plus the signal.

#include <atomic>
#include <thread>

// Installs the handlers; the flag they set.
const std::atomic<bool>& CatchInterrupts();
const std::atomic<bool>& Interrupted();

class CInterruptWatchdog {
public:
    CInterruptWatchdog();

private:
    std::jthread m_thread;
};
