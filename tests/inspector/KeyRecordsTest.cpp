// One key's records read in place from a logger source's history: the same records,
// in the same order and with the same times, as dating a copy of the whole history
// from its newest record back would give, for histories that cross midnight, step
// back, drop their oldest records and run past the moment asked.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "inspector/KeyRecords.h"
#include "inspector/LocalClock.h"
#include "loggers/InfoRecords.h"
#include "loggers/LoggerSource.h"
#include "loggers/LoggerTimeRange.h"

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::int64_t kLateMs = 60 * 1000;

// A record of the test's history: its number (kept as the resource's volume, so
// that a record read back names itself), key and second of the day.
struct SKept {
    std::int32_t lNumber;
    std::uint32_t ulKey;
    std::uint32_t ulSecond;
};

struct SSeen {
    std::int32_t lNumber;
    std::int64_t llTimeMs;
    bool operator==(const SSeen&) const = default;
};
void PrintTo(const SSeen& seen, std::ostream* out) { *out << "record " << seen.lNumber << " at " << seen.llTimeMs; }

// The whole history copied and dated newest first, each second of the day on the
// latest day that keeps the order back from the end; the key's records kept.
std::vector<SSeen> Walked(const std::vector<SKept>& history, std::uint32_t key,
                          const SHistoryMoment& moment) {
    std::vector<SSeen> seen;
    const std::int64_t endOfDay = LocalMsOfDay(moment.llEndMs);
    std::int64_t floorAge = -kLateMs;
    for (auto at = history.rbegin(); at != history.rend(); ++at) {
        std::int64_t age = ((endOfDay - std::int64_t{at->ulSecond} * 1000) % kDayMs + kDayMs) % kDayMs;
        if (age > kDayMs - kLateMs) age -= kDayMs;
        while (age < floorAge) age += kDayMs;
        floorAge = age;
        const std::int64_t time = moment.llEndMs - age;
        if (at->ulKey == key && (!moment.bLeaveOutLater || time <= moment.llNowMs)) seen.push_back({at->lNumber, time});
    }
    return seen;
}

std::vector<SSeen> Read(CLoggerSource& source, std::uint32_t key, const SHistoryMoment& moment) {
    std::vector<SSeen> seen;
    for (const SDated& dated : CKeyRecords(source, key, moment))
        seen.push_back({static_cast<const CResourceInfoContainer&>(*dated.record).ResourceVolume(), dated.llTimeMs});
    return seen;
}

TEST(KeyRecords, AreTheRecordsAndTimesOfAWalkOfTheWholeHistory) {
    std::mt19937 random(5);
    CResourceLoggerSource source(nullptr);
    source.SetHistoryLimit(9000);
    std::vector<SKept> history;  // as the source keeps it, oldest first
    std::uint32_t second = 86000;                // starts before midnight
    for (int i = 0; i < 12000; ++i) {
        // Mostly the same second or the next, now and then one handed in late or a
        // jump; key 7 only every few thousand records, so reading it crosses holds.
        const int step = static_cast<int>(random() % 100);
        second = step == 0 ? (second + 86400 - 1 - random() % 5) % 86400
                 : step == 1 ? (second + random() % 40000) % 86400
                             : (second + (step % 3 == 0)) % 86400;
        const std::uint32_t key = i % 5000 == 17 ? 7 : 100 + random() % 20;
        auto* record = new CResourceInfoContainer(key, 1, i);
        ASSERT_TRUE(record->SetCreationTime(FormatTimeOfDay(second)));
        ASSERT_EQ(source.Replay(record), 0);
        history.push_back({i, key, second});
        if (history.size() > 9000) history.erase(history.begin());
    }
    const std::int64_t newestAt = LocalMs(0, 0, 0, 0, 20) + std::int64_t{history.back().ulSecond} * 1000;
    for (const std::uint32_t key : {7u, 100u, 119u, 5u}) {
        for (int moment = 0; moment < 12; ++moment) {
            SHistoryMoment asked;
            asked.llEndMs = newestAt + static_cast<std::int64_t>(random() % 90'000) - 30'000;
            asked.bLeaveOutLater = moment % 3 != 0;
            asked.llNowMs = asked.bLeaveOutLater ? asked.llEndMs - static_cast<std::int64_t>(random() % (3 * kDayMs))
                                                 : asked.llEndMs;
            SCOPED_TRACE(::testing::Message() << "key " << key << ", end " << asked.llEndMs << ", now "
                                              << asked.llNowMs);
            const std::vector<SSeen> expected = Walked(history, key, asked);
            if (key == 5) {
                EXPECT_TRUE(expected.empty()) << "a key never seen";
            }
            EXPECT_EQ(Read(source, key, asked), expected);
        }
    }
}

}  // namespace
