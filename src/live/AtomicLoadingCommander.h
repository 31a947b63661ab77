#pragma once
// The engine's loaded set, asked for on demand: the last answer is kept as one
// record per object id, in ascending id order, for the atomic loading viewer. A
// poll builds a new set and puts it in the place of the old one, so a viewer
// reading the set it was handed never sees it change.

#include <atomic>
#include <memory>
#include <vector>

#include "connection/ConnectionResults.h"
#include "live/PolledCommander.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "remote/NorvInterfaces.h"

class CAtomicLoadingCommander final : public TPolledCommander<TEngineCommander<INorvAtomicLoadingMonitor>> {
public:
    using TPolledCommander::TPolledCommander;
    ~CAtomicLoadingCommander() override { StopPolling(); }
    std::string GetName() const override { return "CAtomicLoadingCommander"; }

    // The last poll's set (empty before the first and while off).
    std::shared_ptr<const CLoadedSet> Loaded() const;
    // An open capture's loaded objects in the place of a poll's, on the engine-call
    // thread, named through the resolver (none: no names); ignored while the
    // commander is on (it polls the engine).
    void ShowCaptured(const std::vector<CNorvLoadedObjectRecord>& objects, INameResolver* resolver);

protected:
    RpcResult NotConnectedResult() const override { return E_FAIL; }
    void EmptyState() override;
    // Names come from the editor when the project reads from it: the look-ups are
    // chosen on the asking thread, where the project's settings live.
    void PreparePoll() override;
    // Replaces the kept set with the engine's answer; the result of the engine call.
    RpcResult PollEngine() override;

private:
    // One line per object id (a later record of an id wins); none without memory.
    static std::shared_ptr<const CLoadedSet> SetOf(const CNorvLoadedObjectRecord* first,
                                                   const CNorvLoadedObjectRecord* last, INameResolver* resolver);

    std::shared_ptr<const CLoadedSet> m_loaded = std::make_shared<const CLoadedSet>();
    std::atomic<INameResolver*> m_pResolver{nullptr};
};
