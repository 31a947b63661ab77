/*
 * Runs the steps of a connection in a fixed order: start the link, attach the calling thread,
 * connect, detach. It checks the cancel flag before starting and again just before connecting.
 * Every failure stops the link it started and fills the outcome with a string id and a detail line
 * from ConnectFailureReason. After a successful run, CompleteConnection attaches the user's
 * thread, tells the views, and compares the engine's version. On a mismatch it asks the user, and
 * closes the link if the answer is No.
 */
#include "connection/ConnectProcedure.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/StringTable.h"
#include "connection/ConnectionResults.h"
#include "transport/RpcSocket.h"

std::string ConnectFailureReason(RpcResult result, int socketError) {
    // Timeouts are reported as such even when a socket error was also noted.
    if (result == RPC_E_CONNECT_TIMEOUT || result == RPC_E_OPEN_TIMEOUT) return "no answer (timed out)";
    if (socketError != 0) return std::strerror(socketError);
    if (result == CONN_E_CONNECT_FAILED) return "the host name cannot be resolved";
    char text[64];
    // Any other code is shown as eight hex digits, e.g. 0x1234 becomes "error 0x00001234".
    std::snprintf(text, sizeof text, "error 0x%08X", static_cast<unsigned>(result));
    return text;
}

std::string ConnectOutcome::ErrorMessage() const {
    // An empty text means there was no error to show.
    if (nErrorText == 0) return {};
    std::string text = QvString(nErrorText);
    if (!csDetail.empty()) text += "\n" + csDetail;
    return text;
}

ConnectOutcome RunConnectProcedure(IConnectionDocument& document, const CConnectionRecord& record,
                                   const std::atomic<bool>& cancel) {
    ConnectOutcome outcome;
    if (cancel) {
        outcome.bCancelled = true;
        return outcome;
    }
    // Reads outcome.lResult when called, so it describes whichever step just failed.
    const auto localPortDetail = [&] {
        return "Local port " + std::to_string(document.LocalPort()) + ": " +
               ConnectFailureReason(outcome.lResult, RpcLastSocketError());
    };
    outcome.lResult = document.StartLink();
    if (RpcFailed(outcome.lResult)) {
        outcome.nErrorText = IDS_CANNOT_INITIALIZE_RPC;
        outcome.csDetail = localPortDetail();
        return outcome;
    }
    outcome.lResult = document.AttachCallingThread();
    if (RpcFailed(outcome.lResult)) {
        // The link was started for this attempt only; it must not stay listening.
        document.StopLink();
        outcome.nErrorText = IDS_CANNOT_INITIALIZE_RPC;
        outcome.csDetail = localPortDetail();
        return outcome;
    }
    if (cancel) {
        // Undoes the two earlier steps in reverse order.
        document.DetachCallingThread();
        document.StopLink();
        outcome.lResult = 0;
        outcome.bCancelled = true;
        return outcome;
    }
    outcome.lResult = document.Connect(record.csAddress, record.PortNumber(), record.csName, &cancel);
    const int socketError = RpcLastSocketError();  // before the steps below note their own
    document.DetachCallingThread();
    if (RpcFailed(outcome.lResult)) {
        document.StopLink();
        // A failed Connect while cancel is set counts as a cancel, so no error text is filled.
        if (cancel) {  // given up by the user, not refused by the engine
            outcome.lResult = 0;
            outcome.bCancelled = true;
            return outcome;
        }
        outcome.nErrorText = IDS_CANNOT_CONNECT;
        outcome.csDetail = record.csAddress + ":" + record.csPort + ": " + ConnectFailureReason(outcome.lResult, socketError);
        return outcome;
    }
    outcome.lResult = 0;
    return outcome;
}

bool CompleteConnection(IConnectionDocument& document, IPrompt& prompt) {
    // Returns false without touching the document unless the procedure left the connection
    // established.
    if (document.ConnectionState() != CONNECTION_ESTABLISHED) return false;
    document.AttachCallingThread();
    document.UpdateViews(HINT_CONNECTION_ESTABLISHED);
    // Stays "0.0.0" if the engine does not report a version, which then leads to the mismatch
    // question.
    std::string version = "0.0.0";
    const RpcResult r = document.GetEngineVersion(&version);
    if (RpcSucceeded(r) && version == QV_EXPECTED_ENGINE_VERSION) return true;
    const char* format = QvString(IDS_VERSION_MISMATCH);
    // The first snprintf, with no buffer, only measures the text; the +1 leaves room for the
    // terminator.
    std::vector<char> text(std::snprintf(nullptr, 0, format, version.c_str(), QV_EXPECTED_ENGINE_VERSION) + 1);
    std::snprintf(text.data(), text.size(), format, version.c_str(), QV_EXPECTED_ENGINE_VERSION);
    // A Yes keeps the connection despite the mismatch.
    if (prompt.AskYesNo(text.data())) return true;
    document.Disconnect();
    document.StopLink();
    return false;
}
