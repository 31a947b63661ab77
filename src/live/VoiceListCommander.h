#pragma once
// The voices the engine is playing, polled twice a second by the voice list.

#include <vector>

#include "connection/ConnectionResults.h"
#include "live/PolledCommander.h"
#include "remote/NorvInterfaces.h"

class CVoiceListCommander final : public TPolledCommander<TMonitoringCommander<INorvVoiceMonitor>> {
public:
    using TPolledCommander::TPolledCommander;
    ~CVoiceListCommander() override { StopPolling(); }
    std::string GetName() const override { return "CVoiceListCommander"; }

    std::vector<CNorvVoiceRecord> CopyVoiceList() const;
    // An open capture's voices in the place of a poll's, on the engine-call thread;
    // ignored while the commander is on (it polls the engine).
    void ShowCaptured(std::vector<CNorvVoiceRecord> voices);

protected:
    RpcResult NotConnectedResult() const override { return CONN_E_NOT_CONNECTED; }
    void EmptyState() override;
    // Replaces the list with the engine's answer (empty when it fails).
    RpcResult PollEngine() override;

private:
    std::vector<CNorvVoiceRecord> m_voices;
};
