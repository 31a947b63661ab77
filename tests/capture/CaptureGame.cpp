/*
 * Simulates a game session as a capture would record it, deterministic for a given seed because
 * every choice comes from one mt19937. Run moves one clock, m_now, to whichever comes first: the
 * next event, 150 to 250 ms after the last, or the next poll, about a second after the last with a
 * jitter of 3 ms either way. Events add event, loading and resource records and may start voices;
 * polls walk the objects, let expired voices go and add a whole table step for voices, objects,
 * microphone and loaded set. Every record is stamped with m_now, and the order of random draws
 * fixes the session.
 */
#include "CaptureGame.h"

#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;
// The top four bits tag what a loaded entry is; the loaded table gets the tag back with id >> 28,
// which is 3 for kSoundData | 2 = 0x30000002.
constexpr std::uint32_t kEventData = 0x10000000, kResourceData = 0x20000000, kSoundData = 0x30000000,
                        kSettingsData = 0x40000000;

// Float fields travel as their bit patterns in the tables' 32-bit words.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct Walker {
    std::uint32_t id;
    float x, y, vx = 0, vy = 0, tx, ty;
};

struct Voice {
    std::uint32_t id, resource, status;
    std::int32_t priority;
    std::int64_t endsMs;
    std::string name;
};

class CGame {
public:
    // Five walkers, ids 1 to 5, start at random in the square from 2 to 38, each aimed at a target
    // of its own.
    CGame(std::int64_t startMs, std::uint32_t seed) : m_now(startMs), m_random(seed) {
        for (std::uint32_t id = 1; id <= 5; ++id) {
            Walker w{id, Uniform(2, 38), Uniform(2, 38), 0, 0, 0, 0};
            Aim(w);
            m_walkers.push_back(w);
        }
        // The sample project's loaded set: the settings, three sound banks, its events.
        m_loaded[kSettingsData | 1] = {1, 0, 2048};
        // Bank b is 262144 · b long, so bank 3 is 786432; event keys are group << 16 | e, so group
        // 2, event 5 becomes 0x10020005.
        for (std::uint32_t bank = 1; bank <= 3; ++bank) m_loaded[kSoundData | bank] = {1, 0, 262144u * bank};
        for (std::uint32_t group = 1; group <= 4; ++group)
            for (std::uint32_t e = 0; e < 6; ++e) m_loaded[kEventData | group << 16 | e] = {1, 0, 64};
    }

    // Run returns its steps by moving them, so each game is run once.
    std::vector<SCaptureStep> Run(int seconds) {
        const std::int64_t end = m_now + seconds * 1000;
        std::int64_t nextPoll = m_now + 1000;
        std::int64_t nextEvent = m_now + Int(150, 250);
        // The clock is tested before it steps, so the last step can fall up to one interval past
        // `end`.
        while (m_now < end) {
            m_now = std::min(nextPoll, nextEvent);
            // When an event and a poll fall on the same millisecond, the event is recorded first.
            if (m_now == nextEvent) {
                Event();
                nextEvent += Int(150, 250);  // five a second
            }
            if (m_now == nextPoll) {
                // Walkers move by the time actually passed since the last poll, jitter included;
                // m_lastPoll starts at the start time, so the first poll walks about a second.
                Walk(static_cast<float>(nextPoll - m_lastPoll) / 1000.f);
                m_lastPoll = nextPoll;
                Poll();
                nextPoll += 1000 + Int(-3, 3);  // a timer's jitter
            }
        }
        return std::move(m_steps);
    }

private:
    // The float range excludes its top; the integer range includes both ends, so Int(0, 3) is one
    // of four values.
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }
    std::int64_t Int(std::int64_t low, std::int64_t high) { return std::uniform_int_distribution<std::int64_t>(low, high)(m_random); }

    void Aim(Walker& w) {
        w.tx = Uniform(2, 38), w.ty = Uniform(2, 38);
        const float dx = w.tx - w.x, dy = w.ty - w.y, d = std::sqrt(dx * dx + dy * dy);
        // One poll moves a walker at most about 1.2 along each axis, less than the 3-unit-wide box
        // around its target, so it cannot step over the box.
        const float speed = 1.2f;  // a stroll: a little each second
        w.vx = dx / d * speed, w.vy = dy / d * speed;
    }

    void Walk(float dt) {
        for (Walker& w : m_walkers) {
            w.x += w.vx * dt, w.y += w.vy * dt;
            if (std::fabs(w.tx - w.x) < 1.5f && std::fabs(w.ty - w.y) < 1.5f) Aim(w);
        }
    }

    // Plain records take the current time and carry no payload.
    void Record(ECaptureKind kind, std::array<std::int64_t, 5> values) {
        SCaptureStep step;
        step.record.eKind = kind;
        step.record.llTimeMs = m_now;
        step.record.values = values;
        m_steps.push_back(std::move(step));
    }

    void Event() {
        const std::uint32_t group = static_cast<std::uint32_t>(Int(1, 4)), e = static_cast<std::uint32_t>(Int(0, 5));
        // Events 0 and 1 are type 1, event 2 is type 2 and events 3 to 5 are type 4.
        const std::uint32_t id = group << 16 | e, type = e < 2 ? 1 : e < 3 ? 2 : 4;
        const std::uint32_t object = static_cast<std::uint32_t>(Int(1, 5));
        Record(CAPTURE_EVENT, {id, type, Int(0, 3), object, 1});
        if (type != 1) return;
        // A play event starts its resource (loaded on first use), which gets a voice.
        const std::uint32_t resource = group << 16 | (e + 1);
        if (!m_loaded.count(kResourceData | resource)) {
            m_loaded[kResourceData | resource] = {1, 0, static_cast<std::uint32_t>(4096 + Int(0, 60000))};
            Record(CAPTURE_LOADING, {kResourceData | resource, 1, 2});
        }
        Record(CAPTURE_RESOURCE, {resource, 1, -3 * 65536});
        // The voice counter moves on even when four voices already play, so voice ids can skip.
        if (m_voices.size() < 4)
            m_voices[m_nextVoice] = {m_nextVoice, resource, 1, static_cast<std::int32_t>(Int(0, 3)), m_now + Int(2000, 8000),
                                     "Group " + std::to_string(group) + " footsteps " + std::to_string(e)};
        ++m_nextVoice;
    }

    void Poll() {
        // Expired voices are removed before the poll, so the table holds only those still playing
        // at m_now.
        for (auto it = m_voices.begin(); it != m_voices.end();)
            it = it->second.endsMs <= m_now ? m_voices.erase(it) : std::next(it);
        std::vector<SCaptureRow> voices;
        for (auto& [id, v] : m_voices) {
            // 3 minus the status swaps 1 and 2.
            if (Int(0, 9) == 0) v.status = 3 - v.status;  // audible, virtual
            SCaptureRow row;
            row.llKey = id;
            // The last field is the name's length, and row.text holds the name itself.
            row.fields = {1, 0, 0, static_cast<std::uint32_t>(v.priority), 1, id, v.resource, v.status, static_cast<std::uint32_t>(-3),
                          1, 0x140000, 0xFFFFFFFF, 0x280000, 0x10000, static_cast<std::uint32_t>(v.name.size())};
            row.text = v.name;
            voices.push_back(row);
        }
        Table(CAPTURE_TABLE_VOICES, std::move(voices));

        std::vector<SCaptureRow> objects;
        for (const Walker& w : m_walkers) {
            SCaptureRow row;
            row.llKey = w.id;
            // Ids 1, 2, 4 and 5 get roll-off values, odd ids -1 and even ids 20; id 3 gets zeros.
            const bool rollOff = w.id % 3 != 0;
            row.fields = {w.id, 1, Bits(w.x), Bits(w.y), Bits(1.f), Bits(w.vx), Bits(w.vy), Bits(0.f), rollOff ? 1u : 0u,
                          Bits(rollOff ? (w.id % 2 ? -1.f : 20.f) : 0.f), Bits(rollOff ? 40.f : 0.f), Bits(rollOff ? 65536.f : 0.f),
                          Bits(rollOff ? 5.f : 0.f)};
            objects.push_back(row);
        }
        Table(CAPTURE_TABLE_OBJECTS, std::move(objects));

        // The angle goes round once a minute: the microphone circles (20, 20) with radius 12, and
        // (dx, dy) is the circle's direction of travel at that point.
        const float angle = 2 * kPi * static_cast<float>(m_now % 60000) / 60000.f;
        const float dx = -std::sin(angle), dy = std::cos(angle);
        SCaptureRow microphone;
        microphone.llKey = 1;
        microphone.fields = {1, Bits(20 + 12 * std::cos(angle)), Bits(20 + 12 * std::sin(angle)), Bits(1.7f), Bits(dx * 2.5f),
                             Bits(dy * 2.5f), Bits(0.f), Bits(dx), Bits(dy), Bits(0.f), Bits(0.f), Bits(0.f), Bits(1.f)};
        Table(CAPTURE_TABLE_MICROPHONES, {microphone});

        // Now and then the settings are read again.
        if (Int(0, 14) == 0) ++m_loaded[kSettingsData | 1][0];
        std::vector<SCaptureRow> loaded;
        for (const auto& [id, words] : m_loaded) {
            SCaptureRow row;
            row.llKey = id;
            // The row holds the key, its tag, the load count twice, the unload count and the size.
            row.fields = {id, id >> 28, words[0], words[0], words[1], words[2]};
            loaded.push_back(row);
        }
        Table(CAPTURE_TABLE_LOADED, std::move(loaded));
    }

    // A table step keeps its rows whole; values[0] says which table it is.
    void Table(ECaptureTable table, std::vector<SCaptureRow> rows) {
        SCaptureStep step;
        step.record.eKind = CAPTURE_TABLE;
        step.record.llTimeMs = m_now;
        step.record.values[0] = table;
        step.rows = std::move(rows);
        m_steps.push_back(std::move(step));
    }

    std::int64_t m_now;
    std::int64_t m_lastPoll = m_now;
    std::mt19937 m_random;
    std::vector<Walker> m_walkers;
    std::map<std::uint32_t, std::array<std::uint32_t, 3>> m_loaded;  // load count, unloaded, size
    std::map<std::uint32_t, Voice> m_voices;
    std::uint32_t m_nextVoice = 1;
    std::vector<SCaptureStep> m_steps;
};

}  // namespace

// Each call builds a fresh game, so equal arguments give equal sessions.
std::vector<SCaptureStep> CaptureGameSession(std::int64_t startMs, int seconds, std::uint32_t seed) {
    return CGame(startMs, seed).Run(seconds);
}
