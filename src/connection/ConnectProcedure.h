#pragma once
// The steps that make a connection, in their order: the procedure the status
// dialog runs on a thread of its own, and the steps that follow on the user's
// thread once the dialog has closed.

#include <atomic>
#include <string>

#include "base/Prompt.h"
#include "connection/ConnectionDocument.h"
#include "connection/ConnectionRecord.h"

inline constexpr const char* QV_EXPECTED_ENGINE_VERSION = "22.2.1";

struct ConnectOutcome {
    RpcResult lResult = 0;   // 0 when connected
    int nErrorText = 0;      // string id to show (104 or 131), 0 when none
    bool bCancelled = false;
    // With an error: what failed and why, as a second line under the text
    // ("10.0.0.7:4000: Connection refused", "Local port 12988: Address already in use").
    std::string csDetail;

    // The error's text and its detail, as the user is shown them.
    std::string ErrorMessage() const;
};

// Why a step of the procedure failed, in words: the system's reason when the
// socket layer noted one, else what the result code means.
std::string ConnectFailureReason(RpcResult result, int socketError);

// Starts the link, connects to the record's engine on the calling thread and
// detaches that thread again. A cancel seen before the link is up, or right after
// it, ends the procedure with the link stopped.
ConnectOutcome RunConnectProcedure(IConnectionDocument& document, const CConnectionRecord& record,
                                   const std::atomic<bool>& cancel);

// On the user's thread after a successful procedure: attach the thread, tell the
// views, check the engine's version. A mismatch (or an unreadable version) is put
// to the user; on No the link is closed and false returned.
bool CompleteConnection(IConnectionDocument& document, IPrompt& prompt);
