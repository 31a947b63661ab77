#pragma once
// Between the loggers' records and a capture file's: a record received live
// becomes a capture record stamped with its arrival time, and a capture record
// becomes the record the loggers show, with the same time of day.

#include <cstdint>
#include <string>

#include "base/TimeOfDay.h"
#include "capture/CaptureFormat.h"
#include "loggers/InfoContainer.h"
#include "loggers/HistorySlot.h"

// Milliseconds since 1970, wall clock.
std::int64_t WallClockMs();
// An event, resource or atomic loading record as a capture record, dated nowMs
// (the wall clock as it is handed on) when that is within the second the record
// was made in, else at that second's last millisecond.
SCaptureRecord CaptureOf(const CInfoContainer& record, std::int64_t nowMs);
SCaptureRecord CaptureOfMixerNotice(std::uint32_t code, std::uint32_t resourceId, std::int64_t nowMs);
SCaptureRecord CaptureOfSceneNotice(std::uint8_t notice, const std::string& arguments, std::int64_t nowMs);
// A change the user pushed to the mixer (the preset's name with CAPTURE_MIXER_PRESET),
// and a connection marker, with their texts cut as a capture keeps them.
SCaptureRecord CaptureOfMixerChange(ECaptureMixerAction action, std::uint32_t resourceId, std::int32_t value,
                                    const std::string& preset, std::int64_t nowMs);
SCaptureRecord CaptureOfConnection(ECaptureConnection marker, const std::string& address, std::uint32_t port,
                                   const std::string& engineVersion, std::int64_t nowMs);
// The logger's record of a captured event, resource or atomic loading (none for
// another kind), made at the captured time of day (local time). A caller turning
// many records keeps one clock for them all.
TInfoPtr<CInfoContainer> RecordOfCapture(const SCaptureRecord& record, CLocalTimeOfDay& clock);
TInfoPtr<CInfoContainer> RecordOfCapture(const SCaptureRecord& record);
// A captured event, resource or atomic loading as its source keeps it; false for another kind.
bool StoredOfCapture(const SCaptureRecord& record, CLocalTimeOfDay& clock, SHistorySlot* slot, SHistoryShape* shape);
