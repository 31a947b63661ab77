/*
 * Turns SIGINT and SIGTERM into two atomics that the handler only stores into. A watchdog thread
 * checks the flag every 20 ms. Once it is set, the watchdog waits 900 ms and then ends the
 * process, whatever the main thread is doing. The thread stops checking when the jthread is asked
 * to stop at destruction.
 */
#include "cli/CliInterrupt.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "cli/CliOutput.h"

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{0};

void OnSignal(int signal) {
    g_signal = signal;
    g_interrupted = true;
}

}  // namespace

const std::atomic<bool>& CatchInterrupts() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return g_interrupted;
}

const std::atomic<bool>& Interrupted() { return g_interrupted; }

CInterruptWatchdog::CInterruptWatchdog()
    : m_thread([](std::stop_token stop) {
          using namespace std::chrono;
          std::optional<steady_clock::time_point> deadline;
          while (!stop.stop_requested()) {
              if (g_interrupted && !deadline) deadline = steady_clock::now() + milliseconds(900);
              if (deadline && steady_clock::now() >= *deadline) {
                  CCliOutput::Stdout().FlushUnlessBusy();
                  // std::_Exit skips destructors and atexit handlers, so stdout is flushed by hand
                  // first, but only if no writer holds its lock. The exit code is 128 plus the
                  // signal, e.g. SIGINT (2) gives 130.
                  std::_Exit(128 + g_signal.load());
              }
              std::this_thread::sleep_for(milliseconds(20));
          }
      }) {}
