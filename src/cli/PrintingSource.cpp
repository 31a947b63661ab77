/*
 * Turns engine notifications into output lines stamped with a time of day. Event, resource and
 * loading notices are always formatted as text through Print, which puts TimeOfDay in front. Mixer
 * notices and scene changes become one CJsonLine per notice when m_bJson is set, and text
 * otherwise. StampWith sets m_llStampMs, which TimeOfDay reads, so replayed records carry their
 * own time. Register hands this object to CSourceCookies under the interface that matches a
 * listener kind.
 */
#include "cli/PrintingSource.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "cli/CliOutput.h"
#include "cli/JsonLine.h"

namespace {

std::string TimeOfDayOf(std::int64_t timeMs) {
    // 0 means the current time; otherwise the milliseconds are cut down to whole seconds, and
    // localtime_r converts them in the local time zone.
    const std::time_t when = timeMs ? static_cast<std::time_t>(timeMs / 1000) : std::time(nullptr);
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string ResourceNameOf(INameResolver* names, std::uint32_t resourceId) {
    std::string name;
    // Without a resolver the name stays empty.
    if (names) names->ResourceName(resourceId, &name);
    return name;
}

CJsonLine MixerNoticeJson(const std::string& time, std::uint32_t code, std::uint32_t resourceId, INameResolver* names) {
    CJsonLine line("mixer");
    line.Text("time", time).Int("notice", code).Text("noticeName", MixerNoticeName(code)).Int("resourceId", resourceId)
        .Text("resourceName", ResourceNameOf(names, resourceId));
    return line;
}

}  // namespace

const char* MixerNoticeName(std::uint32_t code) {
    // Only codes 10 to 13 have names; every other code gives "".
    switch (code) {
    case 10: return "added";
    case 11: return "removed";
    case 12: return "playing";
    case 13: return "stopped";
    default: return "";
    }
}

void PrintMixerNoticeLine(std::int64_t timeMs, std::uint32_t code, std::uint32_t resourceId, bool json,
                          INameResolver* names) {
    // Only the JSON object carries a time; the text line has none.
    if (json) return MixerNoticeJson(TimeOfDayOf(timeMs), code, resourceId, names).Print();
    CCliOutput::Stdout().Linef("mixer     notice %u resource 0X%X", code, resourceId);
}

std::string CPrintingSource::TimeOfDay() const { return TimeOfDayOf(m_llStampMs); }

CJsonLine CPrintingSource::SceneJson(const char* change) const {
    CJsonLine line("scene");
    line.Text("time", TimeOfDay()).Text("change", change);
    return line;
}

RpcResult CPrintingSource::OnEvent(std::uint32_t id, std::uint32_t type, std::int32_t priority, std::int32_t object,
                                   std::int32_t objectType) {
    return Print("event     id 0X%X type %u priority %d object %d object type %d", id, type, priority, object,
                 objectType);
}

RpcResult CPrintingSource::OnResource(std::uint32_t id, std::uint32_t type, std::int32_t volume) {
    // volume is fixed point with 16 fractional bits: -196608 / 65536 prints -3.00 dB.
    return Print("resource  id 0X%X type %u volume %.2f dB", id, type, volume / 65536.0);
}

RpcResult CPrintingSource::OnAtomicLoading(std::uint32_t id, std::uint32_t type, std::uint32_t dataType) {
    // %08X pads each value to eight hex digits.
    return Print("loading   object 0X%08X event %u data type 0X%08X", id, type, dataType);
}

RpcResult CPrintingSource::PostToTargets(std::uint32_t code, std::uint32_t value) {
    if (m_bJson) {
        // The notice's value is given as the resource id.
        MixerNoticeJson(TimeOfDay(), code, value, m_pNames).Print();
        return 0;
    }
    return Print("mixer     notice %u resource 0X%X", code, value);
}

RpcResult CPrintingSource::UpdateScene(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3& mic,
                                       std::int32_t zone, const CVec2&, const CVec2&) {
    if (m_bJson) {
        // Only the count of objects goes out, not the objects themselves.
        SceneJson("objects").Int("objects", objects.Count())
            .Reals("microphone", {mic.x, mic.y, mic.z}).Int("zone", zone).Print();
        return 0;
    }
    return Print("scene     %u objects, microphone at (%.1f, %.1f, %.1f) in zone %d", objects.Count(), mic.x, mic.y,
                 mic.z, zone);
}

RpcResult CPrintingSource::AddZone(const CPropZoneRecord& zone, std::int32_t id) {
    if (m_bJson) {
        SceneJson("zoneAdded").Int("zone", id)
            .Int("vertices", zone.m_vertices.Count()).Int("walls", zone.m_wallLines.Count())
            .Int("occluders", zone.m_occluders.Count()).Print();
        return 0;
    }
    return Print("scene     zone %d added: %u vertices, %u walls, %u occluders", id, zone.m_vertices.Count(),
                 zone.m_wallLines.Count(), zone.m_occluders.Count());
}

RpcResult CPrintingSource::RemoveZone(std::int32_t id) {
    if (m_bJson) {
        SceneJson("zoneRemoved").Int("zone", id).Print();
        return 0;
    }
    return Print("scene     zone %d removed", id);
}

RpcResult CPrintingSource::AddPortal(const CPropPortalRecord& p, std::int32_t id) {
    if (m_bJson) {
        SceneJson("portalAdded").Int("portal", id)
            .Ints("zones", {p.m_lZoneA, p.m_lZoneB}).Print();
        return 0;
    }
    return Print("scene     portal %d added between zones %d and %d", id, p.m_lZoneA, p.m_lZoneB);
}

RpcResult CPrintingSource::RemovePortal(std::int32_t id) {
    if (m_bJson) {
        SceneJson("portalRemoved").Int("portal", id).Print();
        return 0;
    }
    return Print("scene     portal %d removed", id);
}

RpcResult CPrintingSource::SetOccluderValue(std::int32_t zone, std::int32_t occluder, float value) {
    if (m_bJson) {
        SceneJson("occluder").Int("zone", zone)
            .Int("occluder", occluder).Real("value", value).Print();
        return 0;
    }
    return Print("scene     occluder %d of zone %d at %.2f", occluder, zone, value);
}

RpcResult CPrintingSource::RenameOccluder(std::int32_t from, std::int32_t to) {
    if (m_bJson) {
        SceneJson("occluderRenamed").Int("occluder", from)
            .Int("renamedTo", to).Print();
        return 0;
    }
    return Print("scene     occluder %d renamed %d", from, to);
}

RpcCookie CPrintingSource::Register(std::uint32_t kind) {
    auto& cookies = CSourceCookies::Instance();
    switch (kind) {
    case NORV_LISTENER_EVENTS: return cookies.Register<IEventSource>(this);
    case NORV_LISTENER_RESOURCES: return cookies.Register<IResourceSource>(this);
    case NORV_LISTENER_ATOMIC_LOADING: return cookies.Register<IAtomicLoadingSource>(this);
    case NORV_LISTENER_MIXER: return cookies.Register<IMixerNoticeSource>(this);
    // Every kind other than the four listed, NORV_LISTENER_SCENE included, registers as
    // ISceneSource.
    default: return cookies.Register<ISceneSource>(this);
    }
}

RpcResult CPrintingSource::Print(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Output longer than 511 characters is cut off by vsnprintf.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Each text line starts with the stamp's time of day and a space.
    CCliOutput::Stdout().Line(TimeOfDay() + " " + text);
    return 0;
}
