#include "timeline/TimelineGeometry.h"

#include "timeline/TimelineSummary.h"

STimelineGeometry BuildTimelineGeometry(const STimelineData& data, const STimelineView& view) {
    (void)data;
    STimelineGeometry g;
    int top = view.rect.nTop;
    for (const STimelineLaneSetting& lane : view.lanes) {
        if (!lane.bVisible) continue;
        STimelineLaneGeometry l;
        l.eLane = lane.eLane;
        l.rect = {view.rect.nLeft, top, view.rect.nRight, top + lane.nHeight};
        l.csTitle = TimelineLaneTitle(lane.eLane);
        top += lane.nHeight;
        g.lanes.push_back(std::move(l));
    }
    g.ticks = TimelineTicks(view.span, view.rect.nLeft, view.rect.Width());
    return g;
}

std::vector<std::string> TimelineValuesText(const STimelineData& data, std::int64_t fromMs, std::int64_t toMs) {
    (void)data;
    (void)fromMs;
    (void)toMs;
    return {};
}
