#pragma once
// A source of every notification kind that prints each notification as one line
// of the tool's output (cli/CliOutput.h), stamped with the local time of day: a
// text line, or with --json one JSON object (docs/cli-output.md). The engine's
// mixer notices and the scene's changes are printed by it, live and from a
// capture, so that both print the same.

#include <cstdarg>
#include <cstdint>
#include <mutex>

#include "base/ProjectDocument.h"
#include "cli/JsonLine.h"
#include "remote/NotificationSources.h"

class CPrintingSource final : public IEventSource,
                              public IResourceSource,
                              public IAtomicLoadingSource,
                              public IMixerNoticeSource,
                              public ISceneSource {
public:
    // names gives the resources' names of the editor's project in JSON lines; it
    // must outlive the source.
    explicit CPrintingSource(bool json = false, INameResolver* names = nullptr) : m_bJson(json), m_pNames(names) {}

    RpcResult OnEvent(std::uint32_t id, std::uint32_t type, std::int32_t priority, std::int32_t object,
                      std::int32_t objectType) override;
    RpcResult OnResource(std::uint32_t id, std::uint32_t type, std::int32_t volume) override;
    RpcResult OnAtomicLoading(std::uint32_t id, std::uint32_t type, std::uint32_t dataType) override;
    // A mixer notice, with its time of day.
    RpcResult PostToTargets(std::uint32_t code, std::uint32_t value) override;
    RpcResult UpdateScene(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3& mic, std::int32_t zone,
                          const CVec2& direction, const CVec2& second) override;
    RpcResult AddZone(const CPropZoneRecord& zone, std::int32_t id) override;
    RpcResult RemoveZone(std::int32_t id) override;
    RpcResult AddPortal(const CPropPortalRecord& portal, std::int32_t id) override;
    RpcResult RemovePortal(std::int32_t id) override;
    RpcResult SetOccluderValue(std::int32_t zone, std::int32_t occluder, float value) override;
    RpcResult RenameOccluder(std::int32_t from, std::int32_t to) override;

    // Registers this source for a listener kind; the cookie to hand to the engine.
    RpcCookie Register(std::uint32_t kind);
    // Lines are stamped with this time (milliseconds since 1970) instead of now, as a
    // capture's records are; 0 for now again.
    void StampWith(std::int64_t timeMs) { m_llStampMs = timeMs; }

private:
    // The stamp's time of day, "HH:MM:SS".
    std::string TimeOfDay() const;
    // A scene change's JSON line with its kind, time and change filled in.
    CJsonLine SceneJson(const char* change) const;
    RpcResult Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const bool m_bJson;
    INameResolver* const m_pNames;
    std::int64_t m_llStampMs = 0;
};

// The name of a mixer notice's code: "added", "removed", "playing", "stopped",
// or "" for another.
const char* MixerNoticeName(std::uint32_t code);

// A mixer notice of the --mix run (its text line has no time), as a line or a
// JSON object; names as for CPrintingSource.
void PrintMixerNoticeLine(std::int64_t timeMs, std::uint32_t code, std::uint32_t resourceId, bool json,
                          INameResolver* names);
