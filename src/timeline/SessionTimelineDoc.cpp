/*
 * Keeps the timeline viewer's settings (lane order, visibility and heights, span width, start and
 * whether it is live) and saves them only through the project's XML. Every lane edit builds a new
 * list and passes it to SetLanes, which normalizes it and marks the project modified only when the
 * result differs. Reset and the XML load both start from ResetState, so a value the archive lacks
 * keeps its default. LoadArchive only attaches the owner, and StoreArchive writes nothing.
 */
#include "timeline/SessionTimelineDoc.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// 366 days in milliseconds (31,622,400,000), the widest span SetSpan or a load will accept.
constexpr std::int64_t kLongestSpanMs = 366LL * 24 * 3600 * 1000;

// A whole number written as text (the archive's numbers are 32-bit); the fallback
// for anything else.
std::int64_t ParseMs(const std::string& text, std::int64_t fallback) {
    // Spans and starts are stored as strings because a 32-bit archive integer tops out at 2^31 ms,
    // about 24.8 days.
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole string must be digits, so "60000" gives 60000 while "60000ms" or "abc" gives the
    // fallback.
    return *end == '\0' ? value : fallback;
}

}  // namespace

void CSessionTimelineDoc::Reset() {
    ResetState();
    // The state is reset before the owner is detached, so the settings never depend on a previous
    // owner.
    SetOwner(nullptr);
}

void CSessionTimelineDoc::ResetState() {
    m_lanes = DefaultTimelineLanes();
    m_llSpanMs = QV_TIMELINE_EMPTY_SPAN_MS;
    m_llFromMs = 0;
    m_bLive = true;
}

int CSessionTimelineDoc::LoadArchive(IProjectDocument* owner, CLegacyArchiveReader&) {
    // A null owner fails before anything changes; the archive itself is never read.
    if (!owner) return LOAD_FAILED;
    SetOwner(owner);
    return LOAD_OK;
}

void CSessionTimelineDoc::StoreArchive(CLegacyArchiveWriter&) const {}

int CSessionTimelineDoc::SerializeXml(CConfigArchive& archive) {
    CConfigSection section(archive, "CSessionTimelineDoc");
    if (!archive.IsLoading()) {
        archive.WriteString("m_csSpanMs", std::to_string(m_llSpanMs));
        archive.WriteString("m_csFromMs", std::to_string(m_llFromMs));
        archive.WriteI4("m_bLive", m_bLive ? 1 : 0);
        archive.WriteI4("m_nLanes", static_cast<std::int32_t>(m_lanes.size()));
        for (std::size_t i = 0; i < m_lanes.size(); ++i) {
            CConfigSection lane(archive, "Lane", static_cast<int>(i));
            // Lanes are written under their key name rather than their enum value, and their
            // position in the list gives their order.
            archive.WriteString("m_csName", TimelineLaneKey(m_lanes[i].eLane));
            archive.WriteI4("m_bVisible", m_lanes[i].bVisible ? 1 : 0);
            archive.WriteI4("m_nHeight", m_lanes[i].nHeight);
        }
        return LOAD_OK;
    }
    // A project written before the timeline has no section: the defaults stand.
    ResetState();
    // After ResetState, a project with no timeline section loads with the default lanes and span.
    if (archive.InMissingSection()) return LOAD_OK;
    m_llSpanMs = std::clamp(ParseMs(archive.ReadString("m_csSpanMs", ""), QV_TIMELINE_EMPTY_SPAN_MS),
                            QV_TIMELINE_MIN_SPAN_MS, kLongestSpanMs);
    m_llFromMs = ParseMs(archive.ReadString("m_csFromMs", ""), 0);
    m_bLive = archive.ReadI4("m_bLive", 1) != 0;
    // The lane count is clamped to 0..64. A lane section that is missing or has an unknown name is
    // skipped, and NormalizeTimelineLanes then completes the list.
    const int count = std::clamp(archive.ReadI4("m_nLanes", 0), 0, 64);
    std::vector<STimelineLaneSetting> lanes;
    for (int i = 0; i < count; ++i) {
        CConfigSection lane(archive, "Lane", i);
        STimelineLaneSetting setting;
        if (archive.InMissingSection() || !TimelineLaneOfKey(archive.ReadString("m_csName", ""), &setting.eLane)) continue;
        setting.bVisible = archive.ReadI4("m_bVisible", 1) != 0;
        setting.nHeight = archive.ReadI4("m_nHeight", QV_TIMELINE_LANE_HEIGHT);
        lanes.push_back(setting);
    }
    m_lanes = NormalizeTimelineLanes(lanes);
    return LOAD_OK;
}

void CSessionTimelineDoc::SetLanes(const std::vector<STimelineLaneSetting>& lanes) {
    const std::vector<STimelineLaneSetting> normal = NormalizeTimelineLanes(lanes);
    // Comparing first means an edit that changes nothing, such as hiding a lane that is already
    // hidden, leaves the project unmodified.
    if (normal == m_lanes) return;
    m_lanes = normal;
    MarkModified();
}

void CSessionTimelineDoc::SetLaneVisible(ETimelineLane lane, bool visible) {
    std::vector<STimelineLaneSetting> lanes = m_lanes;
    for (STimelineLaneSetting& l : lanes)
        if (l.eLane == lane) l.bVisible = visible;
    SetLanes(lanes);
}

void CSessionTimelineDoc::MoveLane(ETimelineLane lane, int to) {
    std::vector<STimelineLaneSetting> lanes = m_lanes;
    const auto it = std::find_if(lanes.begin(), lanes.end(), [lane](const STimelineLaneSetting& l) { return l.eLane == lane; });
    if (it == lanes.end()) return;
    const STimelineLaneSetting moved = *it;
    lanes.erase(it);
    // `to` is clamped against the list after removal, so with 5 lanes a move to 10 lands at index
    // 4, the end; an unknown lane returns above without any change.
    const std::size_t at = static_cast<std::size_t>(std::clamp(to, 0, static_cast<int>(lanes.size())));
    lanes.insert(lanes.begin() + static_cast<std::ptrdiff_t>(at), moved);
    SetLanes(lanes);
}

void CSessionTimelineDoc::SetSpan(const STimelineSpan& span) {
    // A live view's start moves every second; only its width is its own.
    const std::int64_t width = std::clamp(span.Width(), QV_TIMELINE_MIN_SPAN_MS, kLongestSpanMs);
    const std::int64_t from = span.bLive ? 0 : span.llFromMs;
    // An unchanged span does not mark the project modified. A live span always stores its start as
    // 0, so moving a live view's start alone changes nothing here.
    if (width == m_llSpanMs && span.bLive == m_bLive && from == m_llFromMs) return;
    m_llSpanMs = width;
    m_bLive = span.bLive;
    m_llFromMs = from;
    MarkModified();
}

STimelineSpan CSessionTimelineDoc::Span(const STimelineExtent& extent) const {
    // FollowTimeline places the stored span over the session's extent.
    STimelineSpan span{m_llFromMs, m_llFromMs + m_llSpanMs, m_bLive};
    return FollowTimeline(span, extent);
}
