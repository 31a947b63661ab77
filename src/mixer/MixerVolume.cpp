#include "mixer/MixerVolume.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// -96 / log10(101) in single precision: the module slider's scale.
float SliderScale() {
    static const float k = static_cast<float>(-96.0 / std::log10(101.0));
    return k;
}

}  // namespace

float ClampDb(float x) {
    if (x > QV_MAX_DB) return QV_MAX_DB;
    if (x < QV_MIN_DB) return QV_MIN_DB;
    return x;
}

FixedDb ToFixedDb(float db) {
    // Saturates: a linked line may carry its modules far past the range.
    const float scaled = db * 65536.0f;
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483648.0f) return std::numeric_limits<FixedDb>::max();
    if (scaled <= -2147483648.0f) return std::numeric_limits<FixedDb>::min();
    return static_cast<FixedDb>(scaled);
}

float FromFixedDb(FixedDb v) { return static_cast<float>(v) / 65536.0f; }

FixedDb ClampFixedDb(FixedDb v) { return ToFixedDb(ClampDb(FromFixedDb(v))); }

FixedDb SliderPosToDb(int position) {
    const float db = static_cast<float>(QV_MIN_DB - std::log10(static_cast<double>(position)) * SliderScale());
    return ToFixedDb(db);
}

int DbToSliderPos(FixedDb volume) {
    const float db = FromFixedDb(ClampFixedDb(volume));
    const float e = (QV_MIN_DB - db) / SliderScale();
    return static_cast<int>(std::pow(10.0, static_cast<double>(e)));
}

bool ParseDecibelText(const std::string& text, float* value) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t start = at;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') continue;
        if ((c == '-' || c == '+') && at == start) continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        return false;
    }
    float parsed = 0;
    // Forty digits scan as infinity: only finite numbers are volumes.
    if (std::sscanf(text.c_str(), "%f", &parsed) != 1 || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool ParseLineDeltaText(const std::string& text, float* delta) {
    float value = 0;
    if (!ParseDecibelText(text, &value) || std::fabs(value) > QV_MAX_DB - QV_MIN_DB) return false;
    *delta = value;
    return true;
}

FixedDb NudgeVolume(FixedDb volume, bool up) {
    const float s = FromFixedDb(ClampFixedDb(volume)) + (up ? 0.1f : -0.1f);
    return ToFixedDb(ClampDb(s));
}

float LineSliderDelta(int position) {
    // The product and the rounding to tenths are taken at double precision with the
    // single-precision 4.1f; the delta is kept as a float between the steps. (All in
    // single precision, position 25 would give -2.0 instead of -1.9.)
    float delta = static_cast<float>((position - QV_LINE_SLIDER_REST) * static_cast<double>(4.1f) / 50.0);
    const double tenths = std::trunc(static_cast<double>(delta) * 10.0 + 0.5);
    delta = static_cast<float>(tenths / 10.0);
    return FromFixedDb(ToFixedDb(delta));
}

std::string LineDeltaText(float delta) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(delta));
    return text;
}

FixedDb ApplyLineIncrement(FixedDb volume, float increment, bool linked) {
    const float x = FromFixedDb(volume) + increment;
    return ToFixedDb(linked ? x : ClampDb(x));
}
