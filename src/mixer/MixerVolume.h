#pragma once
// The mixer's volume arithmetic. Volumes are FixedDb: decibels in 32-bit fixed
// point with 16 fractional bits, as the engine and the editor keep them. The
// intermediate values are single-precision floats at the steps where the mixer's
// tables depend on it, so these functions give the same positions and volumes as
// every other copy of the mixer; the library is built without floating-point
// contraction for the same reason.

#include <cstdint>
#include <string>

using FixedDb = std::int32_t;

inline constexpr float QV_MIN_DB = -96.0f;
inline constexpr float QV_MAX_DB = 0.0f;
inline constexpr FixedDb QV_FIXED_DB_ONE = 65536;

// The module slider's positions; the line slider uses the same range and rests at
// QV_LINE_SLIDER_REST.
inline constexpr int QV_SLIDER_MIN = 1;
inline constexpr int QV_SLIDER_MAX = 101;
inline constexpr int QV_LINE_SLIDER_REST = 50;

// 0 above 0 dB, -96 below -96 dB, x otherwise.
float ClampDb(float x);
// The same on a FixedDb: trunc(ClampDb(v / 65536) * 65536).
FixedDb ClampFixedDb(FixedDb v);
// trunc(dB * 65536), saturated to the 32-bit range (NaN gives 0).
FixedDb ToFixedDb(float db);
float FromFixedDb(FixedDb v);

FixedDb SliderPosToDb(int position);
// The slider position that shows a volume: 1 for -96 dB (and below), 100 for 0 dB
// (and above); showing a volume never changes it.
int DbToSliderPos(FixedDb volume);

// A typed decibel value: leading blanks, an optional sign, digits with at most one
// point. False for anything else, and for a lone sign or point.
bool ParseDecibelText(const std::string& text, float* value);
// A delta typed into a line's box: a decibel text no larger than the whole range
// either way (a larger one could only overflow a linked line).
bool ParseLineDeltaText(const std::string& text, float* delta);

// The volume after the strip's +0.1 dB (up) or -0.1 dB button.
FixedDb NudgeVolume(FixedDb volume, bool up);

// The delta in dB that the line slider at this position stands for: rounded to
// tenths, then to the FixedDb grid (-3.9 at position 1, 0 at 49 and 50, 4.2 at 101).
float LineSliderDelta(int position);
// A line delta as its edit box shows it ("%.2f").
std::string LineDeltaText(float delta);
// A module volume moved by a line's increment: clamped to -96..0 unless the line
// is linked, which keeps its modules' differences beyond the range.
FixedDb ApplyLineIncrement(FixedDb volume, float increment, bool linked);
