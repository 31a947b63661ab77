#include "guard/CaptureDiff.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <unordered_map>

namespace {

// A session shorter than a second counts as one, so that a few records do not
// make a rate of millions a minute.
constexpr double kShortestMinutes = 1.0 / 60.0;

double Minutes(const SSessionProfile& p) {
    return std::max(static_cast<double>(p.LengthMs()) / 60000.0, kShortestMinutes);
}

double RelativeChange(double a, double b) {
    const double scale = std::max(std::fabs(a), std::fabs(b));
    return scale > 0 ? std::fabs(b - a) / scale : 0;
}

std::vector<std::pair<std::int64_t, std::uint64_t>> Sorted(const std::unordered_map<std::int64_t, std::uint64_t>& m) {
    std::vector<std::pair<std::int64_t, std::uint64_t>> v(m.begin(), m.end());
    std::sort(v.begin(), v.end());
    return v;
}

class CDiffBuilder {
public:
    CDiffBuilder(const SSessionProfile& a, const SSessionProfile& b) : m_minutesA(Minutes(a)), m_minutesB(Minutes(b)) {}

    void Rated(EDiffWhat what, std::int64_t id, double a, double b, bool onlyInOne) {
        SDiffLine line;
        line.eWhat = what;
        line.llId = id;
        line.a = a;
        line.b = b;
        line.bRated = true;
        line.dRatePerMinuteA = a / m_minutesA;
        line.dRatePerMinuteB = b / m_minutesB;
        line.bOnlyInOne = onlyInOne;
        line.dChange = RelativeChange(line.dRatePerMinuteA, line.dRatePerMinuteB);
        m_lines.push_back(std::move(line));
    }

    // A level line; its change is that of its own values unless given.
    void Level(EDiffWhat what, std::int64_t id, const char* name, double a, double b, double change = -1) {
        SDiffLine line;
        line.eWhat = what;
        line.llId = id;
        line.csName = name;
        line.a = a;
        line.b = b;
        line.dChange = change >= 0 ? change : RelativeChange(a, b);
        m_lines.push_back(std::move(line));
    }

    // Every id of either map, in id order so that equal changes keep a stable order:
    // both sorted, then merged (a session may hold a million ids).
    void Counts(EDiffWhat what, const std::unordered_map<std::int64_t, std::uint64_t>& a,
                const std::unordered_map<std::int64_t, std::uint64_t>& b) {
        const std::vector<std::pair<std::int64_t, std::uint64_t>> x = Sorted(a), y = Sorted(b);
        m_lines.reserve(m_lines.size() + std::max(x.size(), y.size()));
        std::size_t i = 0, j = 0;
        while (i < x.size() || j < y.size()) {
            const bool takeX = j == y.size() || (i < x.size() && x[i].first <= y[j].first);
            const bool takeY = i == x.size() || (j < y.size() && y[j].first <= x[i].first);
            const std::int64_t id = takeX ? x[i].first : y[j].first;
            const std::uint64_t na = takeX ? x[i++].second : 0, nb = takeY ? y[j++].second : 0;
            Rated(what, id, static_cast<double>(na), static_cast<double>(nb), (na == 0) != (nb == 0));
        }
    }

    std::vector<SDiffLine> Take() { return std::move(m_lines); }

private:
    double m_minutesA;
    double m_minutesB;
    std::vector<SDiffLine> m_lines;
};

}  // namespace

std::vector<SDiffLine> DiffSessions(const SSessionProfile& a, const SSessionProfile& b, std::size_t top) {
    CDiffBuilder builder(a, b);
    builder.Counts(EDiffWhat::Event, a.events, b.events);
    builder.Counts(EDiffWhat::Resource, a.resources, b.resources);
    builder.Counts(EDiffWhat::LoadFailures, a.loadFailures, b.loadFailures);
    builder.Rated(EDiffWhat::Mixer, 0, static_cast<double>(a.ullMixerChanges), static_cast<double>(b.ullMixerChanges),
                  false);
    builder.Level(EDiffWhat::Voices, DIFF_PEAK_AUDIBLE, "peakAudible", static_cast<double>(a.llPeakAudible),
                  static_cast<double>(b.llPeakAudible));
    builder.Level(EDiffWhat::Voices, DIFF_MEAN_AUDIBLE, "meanAudible", a.MeanAudible(), b.MeanAudible());
    builder.Level(EDiffWhat::Voices, DIFF_PEAK_VIRTUAL, "peakVirtual", static_cast<double>(a.llPeakVirtual),
                  static_cast<double>(b.llPeakVirtual));
    builder.Level(EDiffWhat::Voices, DIFF_MEAN_VIRTUAL, "meanVirtual", a.MeanVirtual(), b.MeanVirtual());
    builder.Level(EDiffWhat::Loaded, QV_DIFF_PEAK_LOADED_ID, "peakBytes", static_cast<double>(a.llPeakLoadedBytes),
                  static_cast<double>(b.llPeakLoadedBytes));
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> peakObjects;
    for (const SProfileObject& o : a.peakObjects) peakObjects[o.llId].first = o.llBytes;
    for (const SProfileObject& o : b.peakObjects) peakObjects[o.llId].second = o.llBytes;
    // The objects explain the peak: they rank with it and follow it (the sort keeps
    // equal changes in this order), instead of crowding out the events, since an
    // object at one peak only is usual whenever the peaks came at other moments.
    const double peakChange =
        RelativeChange(static_cast<double>(a.llPeakLoadedBytes), static_cast<double>(b.llPeakLoadedBytes));
    for (const auto& [id, bytes] : peakObjects)
        builder.Level(EDiffWhat::Loaded, id, "", static_cast<double>(bytes.first), static_cast<double>(bytes.second),
                      peakChange);
    builder.Level(EDiffWhat::Length, 0, "lengthMs", static_cast<double>(a.LengthMs()), static_cast<double>(b.LengthMs()));

    std::vector<SDiffLine> lines = builder.Take();
    // Equal changes keep the order built (ids rising, a peak before its objects):
    // the position breaks ties, so that --top can sort only the lines it prints.
    std::vector<std::pair<const SDiffLine*, std::size_t>> order;
    order.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) order.emplace_back(&lines[i], i);
    const auto before = [](const auto& x, const auto& y) {
        if (x.first->bOnlyInOne != y.first->bOnlyInOne) return x.first->bOnlyInOne;
        if (x.first->dChange != y.first->dChange) return x.first->dChange > y.first->dChange;
        return x.second < y.second;
    };
    const std::size_t kept = top > 0 ? std::min(top, lines.size()) : lines.size();
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(), before);
    std::vector<SDiffLine> sorted;
    sorted.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) sorted.push_back(std::move(lines[order[i].second]));
    return sorted;
}

const char* DiffWhatKey(EDiffWhat what) {
    switch (what) {
        case EDiffWhat::Event: return "event";
        case EDiffWhat::Resource: return "resource";
        case EDiffWhat::Voices: return "voices";
        case EDiffWhat::Loaded: return "loaded";
        case EDiffWhat::LoadFailures: return "loadFailures";
        case EDiffWhat::Mixer: return "mixer";
        case EDiffWhat::Length: return "length";
    }
    return "?";
}
