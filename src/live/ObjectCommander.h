#pragma once
// The engine's microphones and sound objects, polled twice a second by the object
// viewer, which takes copies of both lists after each poll.

#include <vector>

#include "connection/ConnectionResults.h"
#include "live/PolledCommander.h"
#include "remote/NorvInterfaces.h"

class CObjectCommander final : public TPolledCommander<TMonitoringCommander<INorvObjectMonitor>> {
public:
    using TPolledCommander::TPolledCommander;
    ~CObjectCommander() override { StopPolling(); }
    std::string GetName() const override { return "CObjectCommander"; }

    std::vector<CNorvMicro> CopyMicroList() const;
    std::vector<CNorvObjectRecord> CopyObjectList() const;
    // An open capture's microphones and objects in the place of a poll's, on the
    // engine-call thread; ignored while the commander is on (it polls the engine).
    void ShowCaptured(std::vector<CNorvMicro> micros, std::vector<CNorvObjectRecord> objects);

protected:
    RpcResult NotConnectedResult() const override { return CONN_E_NOT_CONNECTED; }
    void EmptyState() override;
    // The micro list is emptied and refilled when the engine answers; the object list
    // is replaced only when the engine answers, else it keeps the previous poll's.
    RpcResult PollEngine() override;

private:
    std::vector<CNorvMicro> m_micros;
    std::vector<CNorvObjectRecord> m_objects;
};
