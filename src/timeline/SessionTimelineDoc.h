#pragma once
// The session timeline's viewer document: the lanes' order, heights and which are
// hidden, the span the view shows (its zoom) and whether it follows the newest
// second. Saved in the project's XML as a section of its own; the binary project
// format has no place for it and stores nothing new.

#include <cstdint>
#include <vector>

#include "base/ViewerDoc.h"
#include "timeline/TimelineLanes.h"
#include "timeline/TimelineSpan.h"

class CSessionTimelineDoc : public CViewerDoc {
public:
    CSessionTimelineDoc() = default;

    void Reset() override;
    int LoadArchive(IProjectDocument* owner, CLegacyArchiveReader& archive) override;
    void StoreArchive(CLegacyArchiveWriter& archive) const override;
    int SerializeXml(CConfigArchive& archive) override;
    int ViewerKind() const override { return VIEWER_SESSION_TIMELINE; }

    // Each lane once, in display order (NormalizeTimelineLanes keeps them whole).
    const std::vector<STimelineLaneSetting>& Lanes() const { return m_lanes; }
    void SetLanes(const std::vector<STimelineLaneSetting>& lanes);
    void SetLaneVisible(ETimelineLane lane, bool visible);
    // The lane moved to position `to` (0 first) among all lanes, hidden ones included.
    void MoveLane(ETimelineLane lane, int to);

    // The width of the span shown, in ms (the zoom), and whether it follows the newest
    // second; where a span not live starts (live ones start where the session ends).
    std::int64_t SpanMs() const { return m_llSpanMs; }
    bool Live() const { return m_bLive; }
    std::int64_t FromMs() const { return m_llFromMs; }
    // The span as the user left it (width clamped to [QV_TIMELINE_MIN_SPAN_MS, a year];
    // a live span's start is not kept). Marks the project modified when it changed.
    void SetSpan(const STimelineSpan& span);
    // The saved span over a session: a live one at its live edge, another where it was.
    STimelineSpan Span(const STimelineExtent& extent) const;

private:
    void ResetState();

    std::vector<STimelineLaneSetting> m_lanes = DefaultTimelineLanes();
    std::int64_t m_llSpanMs = QV_TIMELINE_EMPTY_SPAN_MS;
    std::int64_t m_llFromMs = 0;
    bool m_bLive = true;
};
