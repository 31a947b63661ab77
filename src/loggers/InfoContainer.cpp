/*
 * Supplies what all records share: a process-wide table of interned texts, 64 mutexes picked by a
 * record's address, a count of heap-made records kept by class-level new and delete, and reference
 * counting that deletes a record on its last Release. Times of day come from the clock with a UTC
 * offset recomputed once a minute, and are written and parsed as HH:MM:SS. Setters intern their
 * text before taking the record's lock; where both locks are held, the record's lock is taken
 * first.
 */
#include "loggers/InfoContainer.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <deque>
#include <unordered_map>

namespace {

constexpr std::size_t kLockStripes = 64;
std::array<std::mutex, kLockStripes> g_recordLocks;

struct Names {
    std::mutex lock;
    // Entry 0 is the empty text and is mapped to 0 from the start, so interning an empty string
    // returns 0 and id 0 reads as empty.
    std::deque<std::string> texts{std::string()};
    std::unordered_map<std::string, std::uint32_t> ids{{std::string(), 0}};
};
Names& NameStore() {
    static Names names;
    return names;
}

}  // namespace

std::uint32_t LocalSecondsOfDay() {
    // The offset from UTC changes at most twice a year: compute it once a minute.
    static std::atomic<std::int64_t> cachedMinute{-1};
    static std::atomic<std::int32_t> cachedOffset{0};
    const std::time_t now = std::time(nullptr);
    const std::int64_t minute = static_cast<std::int64_t>(now) / 60;
    if (cachedMinute.load(std::memory_order_relaxed) != minute) {
        std::tm local{};
        ::localtime_r(&now, &local);
        cachedOffset = static_cast<std::int32_t>(local.tm_gmtoff);
        cachedMinute = minute;
    }
    const std::int64_t localSeconds = static_cast<std::int64_t>(now) + cachedOffset.load(std::memory_order_relaxed);
    // The double modulo keeps the result in 0..86399 when localSeconds is negative: -5 gives (-5 +
    // 86400) % 86400 = 86395.
    return static_cast<std::uint32_t>(((localSeconds % 86400) + 86400) % 86400);
}

std::string FormatTimeOfDay(std::uint32_t seconds) {
    char text[16];
    // Hours are taken modulo 24, so 90000 seconds print as 01:00:00.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return text;
}

namespace {
std::atomic<std::size_t> g_liveRecords{0};
}

CInfoContainer::CInfoContainer() : m_ulSecondsOfDay(LocalSecondsOfDay()) {}

CInfoContainer::~CInfoContainer() = default;

// Only records on the heap are counted: one a reader makes on its stack to look at
// a slot costs no shared counter.
void* CInfoContainer::operator new(std::size_t size) {
    // Counted only once the allocation succeeded; a throwing ::operator new leaves the count
    // unchanged.
    void* memory = ::operator new(size);
    g_liveRecords.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

void* CInfoContainer::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* memory = ::operator new(size, std::nothrow);
    if (memory) g_liveRecords.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

void CInfoContainer::operator delete(void* memory) noexcept {
    // Deleting null leaves the count untouched.
    if (!memory) return;
    g_liveRecords.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(memory);
}

std::size_t CInfoContainer::LiveCount() { return g_liveRecords.load(); }

std::int32_t CInfoContainer::Release() {
    // acq_rel makes every thread's writes to the record happen before its deletion by whichever
    // thread drops the last reference.
    const std::int32_t left = m_lRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

std::string CInfoContainer::CreationTime() const { return FormatTimeOfDay(m_ulSecondsOfDay); }

bool CInfoContainer::SetCreationTime(const std::string& text) {
    unsigned h = 0, m = 0, sec = 0;
    char extra = 0;
    // The %c rejects trailing text: one more character makes sscanf return 4. "12:30:05" gives 12
    // * 3600 + 30 * 60 + 5 = 45005.
    if (std::sscanf(text.c_str(), "%2u:%2u:%2u%c", &h, &m, &sec, &extra) != 3 || h > 23 || m > 59 || sec > 59)
        return false;
    m_ulSecondsOfDay = h * 3600 + m * 60 + sec;
    return true;
}

std::mutex& CInfoContainer::Lock() const {
    // Dropping 6 bits puts records 64 bytes apart on different stripes: 0x1000 goes to stripe 0
    // and 0x1040 to stripe 1. Records sharing a stripe share one mutex.
    return g_recordLocks[(reinterpret_cast<std::uintptr_t>(this) >> 6) % kLockStripes];
}

std::string CInfoContainer::TextField(const std::uint32_t& id) const {
    std::lock_guard lock(Lock());
    return CNameTable::Text(id);
}

void CInfoContainer::SetTextField(std::uint32_t& id, const std::string& text) {
    const std::uint32_t interned = CNameTable::Intern(text);  // outside the record's lock
    std::lock_guard lock(Lock());
    id = interned;
}

std::uint32_t CNameTable::Intern(const std::string& text) {
    Names& names = NameStore();
    std::lock_guard lock(names.lock);
    auto it = names.ids.find(text);
    if (it != names.ids.end()) return it->second;
    // Ids are handed out in order of first sight, so each one is its text's index in texts.
    const auto id = static_cast<std::uint32_t>(names.texts.size());
    names.texts.push_back(text);
    names.ids.emplace(text, id);
    return id;
}

std::string CNameTable::Text(std::uint32_t id) {
    Names& names = NameStore();
    std::lock_guard lock(names.lock);
    // An unknown id reads as the empty text.
    return id < names.texts.size() ? names.texts[id] : std::string();
}
