/*
 * Writes whole lines under one mutex and decides after each write whether to flush. A terminal is
 * flushed every time; any other stream is flushed at most once per flush interval, and m_bWaiting
 * marks unflushed text for FlushIfDue to send later. FlushUnlessBusy only tries the lock.
 */
#include "cli/CliOutput.h"

#include <cstdarg>
#include <unistd.h>

CCliOutput& CCliOutput::Stdout() {
    static CCliOutput output(stdout);
    return output;
}

CCliOutput::CCliOutput(std::FILE* stream)
    : m_pStream(stream), m_bTerminal(::isatty(::fileno(stream)) != 0), m_lastFlush(std::chrono::steady_clock::now()) {}

void CCliOutput::Line(std::string_view line) {
    std::unique_lock lock(m_lock);
    std::fwrite(line.data(), 1, line.size(), m_pStream);
    std::fputc('\n', m_pStream);
    Wrote(lock);
}

void CCliOutput::Linef(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first vsnprintf into the 512-byte buffer also measures the text; it uses up args, which
    // is why a copy of the list is kept for a second pass.
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // Example: a 600-character line gives length 600, which is not below 512, so a 601-byte string
    // is formatted again from the copy and its trailing NUL is popped.
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(again);
        Line(std::string_view(small, static_cast<std::size_t>(length)));
        return;
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    large.pop_back();
    Line(large);
}

void CCliOutput::Lines(std::string_view text) {
    std::unique_lock lock(m_lock);
    std::fwrite(text.data(), 1, text.size(), m_pStream);
    Wrote(lock);
}

void CCliOutput::Wrote(std::unique_lock<std::mutex>&) {
    m_bWaiting = true;
    const auto now = std::chrono::steady_clock::now();
    if (!m_bTerminal && now - m_lastFlush < QV_CLI_FLUSH_INTERVAL) return;
    std::fflush(m_pStream);
    m_lastFlush = now;
    m_bWaiting = false;
}

void CCliOutput::Flush() {
    std::lock_guard lock(m_lock);
    std::fflush(m_pStream);
    m_lastFlush = std::chrono::steady_clock::now();
    m_bWaiting = false;
}

void CCliOutput::FlushIfDue() {
    std::lock_guard lock(m_lock);
    const auto now = std::chrono::steady_clock::now();
    if (!m_bWaiting || now - m_lastFlush < QV_CLI_FLUSH_INTERVAL) return;
    std::fflush(m_pStream);
    m_lastFlush = now;
    m_bWaiting = false;
}

void CCliOutput::FlushUnlessBusy() {
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (lock.owns_lock()) std::fflush(m_pStream);
}
