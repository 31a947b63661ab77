// The probe's question, whether a lost engine takes connections again, asked of
// loopback ports by name and by address.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "connection/EngineProbe.h"
#include "support/RawPeer.h"

namespace {

using namespace std::chrono_literals;

// Each case is asked with a 2 s bound. Only the listening port answers, by name or by address; a
// closed port, an empty host, port 0 and port 65536 do not.
TEST(EngineProbe, AnEngineAnswersOnlyOnAListeningPortOfAHostThatResolves) {
    RawListener engine;
    std::int32_t gonePort;
    {
        RawListener gone;
        gonePort = gone.Port();
    }
    // Never set, so each answer comes from the port and host alone.
    const std::atomic<bool> cancel{false};
    struct Case {
        const char* host;
        std::int32_t port;
        bool answers;
    };
    const Case cases[] = {
        {"127.0.0.1", engine.Port(), true},
        {"localhost", engine.Port(), true},
        {"127.0.0.1", gonePort, false},
        {"", engine.Port(), false},
        {"127.0.0.1", 0, false},
        {"127.0.0.1", 65536, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CEngineProbe::Answers(c.host, c.port, 2s, cancel), c.answers) << c.host << ":" << c.port;
        // An answering case must have reached the listener; accepting the connection here also
        // takes it off the queue before the next case.
        if (c.answers) {
            EXPECT_TRUE(engine.Accept().IsValid());
        }
    }
}

}  // namespace
