#pragma once
// What `quorvel-cli connect` was asked to do, read from its arguments; and
// `quorvel-cli why`, a session of the same kind that watches instead of printing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/SoundInspection.h"
#include "transport/RpcInstance.h"

struct ConnectOptions {
    bool bHelp = false;  // the usage was asked for
    std::string csRecord;
    std::string csAddress;
    std::string csPort;
    std::int32_t lLocalPort = -1;  // the project's unless given
    bool bAcceptMismatch = false;
    bool bJson = false;
    double rSeconds = 0;
    std::vector<std::uint32_t> logKinds;
    std::string csProject;
    std::string csSaveProject;
    bool bPollVoices = false, bPollObjects = false, bPollLoaded = false;
    int nIntervalMs = 500;
    std::uint32_t ulConnectTimeoutMs = RPC_DEFAULT_CONNECT_TIMEOUT_MS;
    bool bMix = false;
    std::string csMixPreset;  // the current preset when empty
    std::string csLcb;        // an editor project to take names from
    bool bSaveToEditor = false;
    std::string csCapture;  // a capture file to record into
    bool bReconnect = false;  // a lost engine is connected to again, every 2 s
    std::int64_t llStatsMs = 0;  // a statistics line per bucket of this many ms; none when 0
    bool bCsv = false;           // the statistics as CSV rows
    std::string csBudget;        // a sound budget to hold the session to (docs/budgets.md)
    std::optional<std::string> csCallbacksFrom;  // the project's setting unless given
    // --save-on-breach: the folder each breach of the budget saves the last
    // nRingMinutes minutes to (5 unless --ring-minutes says); none when empty.
    std::string csSaveOnBreach;
    int nRingMinutes = 0;
    // why: the subject as typed and the kind it names; the session keeps what arrives
    // in the loggers' histories and the lists' last polls instead of printing it.
    bool bWhy = false;
    EInspectKind eWhyKind = EInspectKind::Any;
    std::string csWhySubject;
};


// Reads and checks the arguments into o before anything connects or opens; CLI_OK,
// or CLI_USAGE after saying what is wrong (the option and the value).
int ParseConnect(const std::vector<std::string>& args, ConnectOptions* o);
// The same for why: connect's options of the link, the project and the mix, the
// subject, and the watch (--watch-seconds, 3 by default) as the session's time, with
// the loggers and the lists it needs switched on and the lists polled every second.
int ParseWhy(const std::vector<std::string>& args, ConnectOptions* o);
