#pragma once
// The one writer of quorvel-cli's standard output. Every line the tool prints for
// a program to read goes through it, whichever thread prints it (the records'
// printer, the link's thread with the scene's changes, the mixer's notices): one
// lock, whole lines, so that lines never run into each other. Messages for people
// go to stderr, never here.
//
// Flushing: a terminal sees each line at once; a pipe or a file gets the lines in
// large writes, at the latest 50 ms after they were printed (the connect loop
// flushes on each turn) and at the end.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

class CCliOutput {
public:
    // The tool's standard output.
    static CCliOutput& Stdout();
    // A writer to another stream (tests).
    explicit CCliOutput(std::FILE* stream);
    CCliOutput(const CCliOutput&) = delete;
    CCliOutput& operator=(const CCliOutput&) = delete;

    // One whole line; the newline is added.
    void Line(std::string_view line);
    void Linef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Text that already ends its lines (CSV rows).
    void Lines(std::string_view text);
    // Whatever waits goes out now.
    void Flush();
    // The waiting lines go out if the last flush is older than the flush interval.
    void FlushIfDue();
    // Flushes unless a line is being written (a process ending in a hurry must not
    // wait for a reader that stopped reading).
    void FlushUnlessBusy();

private:
    void Wrote(std::unique_lock<std::mutex>& lock);

    std::FILE* m_pStream;
    const bool m_bTerminal;
    std::mutex m_lock;
    std::chrono::steady_clock::time_point m_lastFlush;
    bool m_bWaiting = false;
};

inline constexpr std::chrono::milliseconds QV_CLI_FLUSH_INTERVAL{50};
