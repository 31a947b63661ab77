#pragma once
// The project as a commander sees it, opening its engine objects on a peer served
// on loopback (the fake engine of FakeEngine.h), and the calls that engine logged.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "live/CommanderHost.h"
#include "support/FakeEngine.h"
#include "transport/RpcInstance.h"

struct FakeEngineHost final : ICommanderHost {
    void SetModifiedFlag(bool) override {}
    bool ReadsFromEditor() const override { return bReadsFromEditor; }
    INameResolver* NameResolver() override { return pResolver; }
    EConnectionState ConnectionState() const override { return eState; }
    CEngineCallThread* EngineCallThread() override { return pCallThread; }
    RpcResult CreateRemoteObject(const GUID& classId, const GUID& interfaceId, void** out) override {
        ++nOpens;
        pInstance->RegisterThread();  // the engine-call thread, on its first open
        CRpcAddress address{};
        std::snprintf(address.szAddress, sizeof address.szAddress, "127.0.0.1");
        address.lPort = lPort;
        return pInstance->OpenRemote(&address, &classId, &interfaceId, out);
    }
    CRpcInstance* pInstance = nullptr;
    CEngineCallThread* pCallThread = nullptr;  // none: calls on the caller's thread
    std::int32_t lPort = 0;
    EConnectionState eState = CONNECTION_ESTABLISHED;
    int nOpens = 0;
    bool bReadsFromEditor = false;
    INameResolver* pResolver = nullptr;
};

// The lines the fake engine logged, once it has logged at least n (or after 1.5 s).
inline std::vector<std::string> FakeEngineLines(std::size_t n) {
    std::vector<std::string> lines;
    for (int i = 0; i < 300 && lines.size() < n; ++i) {
        for (std::string& line : FakeEngineLog::Get().Take()) lines.push_back(std::move(line));
        if (lines.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lines;
}
