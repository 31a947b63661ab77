// The index a logger source keeps beside its history: against a plain list of the
// same records under appends, drops and clears with thousands of keys, and as a
// source keeps it through its records, a history limit and an emptied history.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "loggers/HistoryIndex.h"
#include "loggers/LoggerSource.h"

namespace {

// The same history as a list: what the index must say, found by walking it.
struct ModelHistory {
    std::uint64_t first = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records;  // key, second of the day; oldest first

    std::uint64_t End() const { return first + records.size(); }
    void DropFront() {
        records.erase(records.begin());
        ++first;
    }
};

void ExpectSame(const CHistoryIndex& index, const ModelHistory& model, std::uint32_t keys) {
    ASSERT_EQ(index.First(), model.first);
    ASSERT_EQ(index.End(), model.End());
    std::map<std::uint32_t, std::uint64_t> newest;
    std::uint64_t steps = 0;
    std::vector<std::uint64_t> stepsUpTo;  // step backs from the oldest record up to each
    for (std::uint64_t s = model.first; s < model.End(); ++s) {
        const auto [key, second] = model.records[s - model.first];
        newest[key] = s;
        steps += s > model.first && second < model.records[s - model.first - 1].second;
        stepsUpTo.push_back(steps);
    }
    for (std::uint32_t key = 0; key < keys; ++key) {
        const auto at = newest.find(key);
        ASSERT_EQ(index.NewestOf(key), at == newest.end() ? std::nullopt : std::optional(at->second)) << key;
    }
    for (std::uint64_t s = model.first; s < model.End(); s += 7)
        ASSERT_EQ(index.StepsBackIn(s, model.End() - 1), steps - stepsUpTo[s - model.first]) << s;
}

TEST(HistoryIndex, SaysWhatWalkingTheHistoryWouldUnderAppendsDropsAndClears) {
    // Thousands of keys make the table grow and collide, and drops take keys out of
    // it in every order; the seconds of the day mostly climb and sometimes step back.
    constexpr std::uint32_t kKeys = 3000;
    std::mt19937 random(11);
    CHistoryIndex index;
    ModelHistory model;
    std::uint32_t second = 86000;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 4000; ++i) {
            const std::uint32_t key = round % 2 ? random() % kKeys : random() % 40;
            second = random() % 50 == 0 ? random() % 86400 : (second + random() % 2) % 86400;
            index.Append(key, second);
            model.records.emplace_back(key, second);
            if (random() % 3 == 0) {
                index.DropFront(model.records.front().first);
                model.DropFront();
            }
        }
        SCOPED_TRACE(round);
        ExpectSame(index, model, kKeys);
        // Dropped down to a few records: most keys leave the table.
        while (model.records.size() > 5) {
            index.DropFront(model.records.front().first);
            model.DropFront();
        }
        ExpectSame(index, model, kKeys);
        if (round == 3) {
            index.Clear();
            model.first = model.End();
            model.records.clear();
            ExpectSame(index, model, kKeys);
        }
    }
}

TEST(HistoryIndex, ASourceKeepsItRecordForRecordThroughItsLimitAndEmptying) {
    CResourceLoggerSource source(nullptr);
    const auto feed = [&](std::uint32_t resourceId, const char* time) {
        auto* record = new CResourceInfoContainer(resourceId, 1, 0);
        ASSERT_TRUE(record->SetCreationTime(time));
        ASSERT_EQ(source.Replay(record), 0);
    };
    // The time of the key's newest record, as the index leads a reader to it.
    const auto newest = [&](std::uint32_t key) {
        return source.ReadHistory([&](const CHistoryView& view) -> std::string {
            const std::optional<std::uint64_t> at = view.Index().NewestOf(key);
            if (!at) return "none";
            EXPECT_EQ(view.At(*at)->Key(), key);
            return view.At(*at)->CreationTime();
        });
    };
    const auto stepsBack = [&] {
        return source.ReadHistory([](const CHistoryView& view) {
            return view.Index().StepsBackIn(view.Index().First(), view.Index().End() - 1);
        });
    };
    feed(1, "23:59:58");
    feed(2, "23:59:59");
    feed(1, "00:00:01");
    feed(2, "00:00:02");
    EXPECT_EQ(newest(1), "00:00:01");
    EXPECT_EQ(newest(2), "00:00:02");
    EXPECT_EQ(stepsBack(), 1u) << "midnight";

    source.SetHistoryLimit(2);  // the records of 23:59:58 and 23:59:59 go
    EXPECT_EQ(newest(1), "00:00:01");
    EXPECT_EQ(stepsBack(), 0u) << "midnight is no longer between two records kept";
    feed(3, "00:00:03");  // and 1's only one
    EXPECT_EQ(newest(1), "none");
    EXPECT_EQ(newest(2), "00:00:02");
    EXPECT_EQ(newest(3), "00:00:03");

    source.EmptyHistory();
    EXPECT_EQ(newest(2), "none");
    EXPECT_EQ(newest(3), "none");
    feed(2, "00:00:04");
    EXPECT_EQ(newest(2), "00:00:04");
    EXPECT_EQ(source.ReadHistory([](const CHistoryView& view) { return view.Index().End() - view.Index().First(); }),
              1u);
}

}  // namespace
