/*
 * Turns a breached rule into a file name and saves the capture ring under it on one worker thread.
 * Breached queues a request due QV_BREACH_SETTLE later; Loop takes requests in order, waits until
 * each is due unless stopping or flushing, copies the header under the lock and calls Save with
 * the lock released.
 */
#include "cli/BreachSaver.h"

#include <unistd.h>

#include <cstdio>

#include "base/TimeOfDay.h"
#include "capture/CaptureRing.h"
#include "cli/CliOutput.h"
#include "cli/JsonLine.h"

std::string BreachFileName(const std::string& rule, std::int64_t ms) {
    std::string name;
    for (const char c : rule) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        // A leading '.' would hide the file, a leading '-' make it look like an option.
        if (!kept || (name.empty() && (c == '.' || c == '-'))) {
            // A disallowed byte, or a leading '.' or '-', becomes at most one '_' and none at the
            // start: "../cpu load%" gives "cpu_load_", then "cpu_load" once the trailing '_' go.
            if (!name.empty() && name.back() != '_') name += '_';
        } else {
            name += c;
        }
        if (name.size() >= 80) break;
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty()) name = "breach";
    char milliseconds[8];
    // The double modulo keeps a time before the epoch in 0..999: -1 ms gives ".999"; eight bytes
    // hold the dot, three digits and the terminator.
    std::snprintf(milliseconds, sizeof milliseconds, ".%03d", static_cast<int>(((ms % 1000) + 1000) % 1000));
    return name + "-" + LocalTimeText(ms, "%Y%m%d-%H%M%S") + milliseconds + ".qvc";
}

// m_thread is declared last, so Loop starts only once the other members are built.
CBreachSaver::CBreachSaver(CCaptureRing& ring, std::string folder, bool json)
    : m_ring(ring), m_csFolder(std::move(folder)), m_bJson(json), m_thread([this] { Loop(); }) {}

CBreachSaver::~CBreachSaver() {
    {
        std::lock_guard lock(m_lock);
        m_bStop = true;
    }
    m_wake.notify_one();
    // Loop saves every request still queued before it ends, skipping the settling wait since
    // m_bStop is set.
    m_thread.join();
}

void CBreachSaver::SetHeader(const SCaptureHeader& header) {
    std::lock_guard lock(m_lock);
    m_header = header;
}

void CBreachSaver::Breached(const std::string& rule, std::int64_t startMs) {
    {
        std::lock_guard lock(m_lock);
        m_waiting.push_back({rule, startMs, std::chrono::steady_clock::now() + QV_BREACH_SETTLE});
    }
    m_wake.notify_one();
}

void CBreachSaver::Flush() {
    std::unique_lock lock(m_lock);
    m_bHurry = true;
    m_wake.notify_one();
    // A request leaves m_waiting before its save, so m_bSaving is needed to wait for that save
    // too.
    m_done.wait(lock, [this] { return m_waiting.empty() && !m_bSaving; });
}

std::uint64_t CBreachSaver::Saved() const {
    std::lock_guard lock(m_lock);
    return m_ullSaved;
}

void CBreachSaver::Loop() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_waiting.empty(); });
        if (m_waiting.empty()) break;  // stopping, and nothing waits
        const SRequest request = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_bSaving = true;
        m_wake.wait_until(lock, request.due, [this] { return m_bStop || m_bHurry; });
        // Copied under the lock, so a SetHeader during the save does not race with it.
        const SCaptureHeader header = m_header;
        lock.unlock();
        Save(request, header);
        lock.lock();
        m_bSaving = false;
        m_done.notify_all();
    }
    m_done.notify_all();
}

void CBreachSaver::Save(const SRequest& request, const SCaptureHeader& header) {
    const std::string name = BreachFileName(request.csRule, request.llStartMs);
    // The stem drops the name's ".qvc" so a number can go before it; an empty folder gives a path
    // relative to the working directory.
    const std::string stem = m_csFolder + (m_csFolder.empty() || m_csFolder.back() == '/' ? "" : "/") +
                             name.substr(0, name.size() - 4);
    // While the path exists, stem-2.qvc, stem-3.qvc and so on are tried in turn, up to -99.
    std::string path = stem + ".qvc";
    // Two breaches of one rule in one millisecond: the later takes a number.
    for (int n = 2; ::access(path.c_str(), F_OK) == 0 && n < 100; ++n) path = stem + "-" + std::to_string(n) + ".qvc";
    std::string error;
    if (!m_ring.Save(path, header, &error)) {
        std::fprintf(stderr, "quorvel-cli: the breach of %s was not saved: %s\n", request.csRule.c_str(), error.c_str());
        // A failed save is reported but not counted in Saved.
        return;
    }
    {
        std::lock_guard lock(m_lock);
        ++m_ullSaved;
    }
    if (m_bJson)
        CJsonLine("saved").Text("path", path).Text("rule", request.csRule).Print();
    else
        CCliOutput::Stdout().Line("saved " + request.csRule + " to " + path);
}
