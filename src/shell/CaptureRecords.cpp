/*
 * Converts between the loggers' records and capture records in both directions. Going in, a
 * record's local second of day is matched to the wall clock to get a millisecond time. Going out,
 * the captured millisecond is turned back into a local second of day through a CLocalTimeOfDay.
 * Event, resource and atomic loading records carry their fields as values in constructor order.
 * Notices, mixer changes and connection markers carry numbers plus a text payload.
 */
#include "shell/CaptureRecords.h"

#include <chrono>
#include <new>

#include "loggers/InfoRecords.h"

namespace {

// Seconds in a day, used to wrap the local time of day.
constexpr std::int64_t kDay = 86400;

// The wall-clock second, at or before now, whose local time of day is that of the record.
std::int64_t MsOfSecondOfDay(std::uint32_t secondsOfDay, std::int64_t nowMs) {
    // Worked example: record at 01:00:00 (3600) and now 01:00:02.500 (3602) gives ago 2 and
    // returns the millisecond of 01:00:00.000. Record at 23:59:59 (86399) and now 00:00:01 (1)
    // gives (1 - 86399) % 86400 = -86398, then +86400 and % 86400 gives 2. Adding kDay before the
    // second modulo is needed because C++ % keeps the dividend's sign. A record second one past
    // now wraps to 86399 seconds ago.
    const std::int64_t now = static_cast<std::int64_t>(CLocalTimeOfDay().SecondsOfDayAt(nowMs));
    const std::int64_t ago = ((now - static_cast<std::int64_t>(secondsOfDay)) % kDay + kDay) % kDay;
    return (nowMs / 1000 - ago) * 1000;
}

// Fills values from index 0 in the order given; indices past the list are left as the record was
// made.
SCaptureRecord Make(ECaptureKind kind, std::int64_t timeMs, std::initializer_list<std::int64_t> values) {
    SCaptureRecord record;
    record.eKind = kind;
    record.llTimeMs = timeMs;
    std::size_t i = 0;
    for (std::int64_t v : values) record.values[i++] = v;
    return record;
}

}  // namespace

std::int64_t WallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

SCaptureRecord CaptureOf(const CInfoContainer& record, std::int64_t nowMs) {
    // To the millisecond it is handed on, within the second the record was made in:
    // one handed on after its second ended (a queue drained late) takes that
    // second's last millisecond, so the capture and the timeline put it where the
    // loggers show it.
    const std::int64_t second = MsOfSecondOfDay(record.SecondsOfDay(), nowMs);
    // Worked example: second at 10,000,000 ms and nowMs 10,000,400 differ by 400, so nowMs is
    // kept. With nowMs 10,002,400 they differ by 2400, so the time is 10,000,999.
    const std::int64_t time = nowMs - second < 1000 ? nowMs : second + 999;
    // The values follow each kind's constructor order, which RecordOfCapture and StoredOfCapture
    // read back by index.
    if (const auto* e = dynamic_cast<const CEventInfoContainer*>(&record))
        return Make(CAPTURE_EVENT, time, {e->EventId(), e->EventType(), e->EventPriority(), e->ObjectId(), e->ObjectType()});
    if (const auto* r = dynamic_cast<const CResourceInfoContainer*>(&record))
        return Make(CAPTURE_RESOURCE, time, {r->ResourceId(), r->ResourceType(), r->ResourceVolume()});
    // A record of no listed kind reaches this reference cast, which throws std::bad_cast.
    const auto& l = dynamic_cast<const CAtomicLoadingInfoContainer&>(record);
    return Make(CAPTURE_LOADING, time, {l.ObjectId(), l.EventType(), l.DataType()});
}

SCaptureRecord CaptureOfMixerNotice(std::uint32_t code, std::uint32_t resourceId, std::int64_t nowMs) {
    return Make(CAPTURE_MIXER, nowMs, {code, resourceId});
}

SCaptureRecord CaptureOfSceneNotice(std::uint8_t notice, const std::string& arguments, std::int64_t nowMs) {
    SCaptureRecord record = Make(CAPTURE_SCENE, nowMs, {notice});
    record.payload = arguments;
    return record;
}

SCaptureRecord CaptureOfMixerChange(ECaptureMixerAction action, std::uint32_t resourceId, std::int32_t value,
                                    const std::string& preset, std::int64_t nowMs) {
    SCaptureRecord record = Make(CAPTURE_MIXER_CHANGE, nowMs, {action, resourceId, value});
    record.payload = preset.substr(0, QV_CAPTURE_MAX_TEXT);
    return record;
}

SCaptureRecord CaptureOfConnection(ECaptureConnection marker, const std::string& address, std::uint32_t port,
                                   const std::string& engineVersion, std::int64_t nowMs) {
    SCaptureRecord record = Make(CAPTURE_CONNECTION, nowMs, {marker, port});
    record.payload = address.substr(0, QV_CAPTURE_MAX_TEXT);
    record.csEngineVersion = engineVersion.substr(0, QV_CAPTURE_MAX_TEXT);
    return record;
}

TInfoPtr<CInfoContainer> RecordOfCapture(const SCaptureRecord& c, CLocalTimeOfDay& clock) {
    // Values are stored 64 bits wide; these keep the low 32 bits as unsigned or signed, matching
    // what CaptureOf widened.
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(c.values[i]); };
    const auto s = [&](std::size_t i) { return static_cast<std::int32_t>(c.values[i]); };
    CInfoContainer* record = nullptr;
    switch (c.eKind) {
        case CAPTURE_EVENT: record = new (std::nothrow) CEventInfoContainer(u(0), u(1), s(2), s(3), s(4)); break;
        case CAPTURE_RESOURCE: record = new (std::nothrow) CResourceInfoContainer(u(0), u(1), s(2)); break;
        case CAPTURE_LOADING: record = new (std::nothrow) CAtomicLoadingInfoContainer(u(0), u(1), u(2)); break;
        // Notices, mixer changes and connections have no logger record, so the caller gets none.
        default: return nullptr;
    }
    // A failed nothrow allocation gives a null pointer, skipped here and handed on as an empty
    // TInfoPtr.
    if (record) record->SetSecondsOfDay(clock.SecondsOfDayAt(c.llTimeMs));
    return TInfoPtr<CInfoContainer>(record);
}

bool StoredOfCapture(const SCaptureRecord& c, CLocalTimeOfDay& clock, SHistorySlot* slot, SHistoryShape* shape) {
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(c.values[i]); };
    const auto s = [&](std::size_t i) { return static_cast<std::int32_t>(c.values[i]); };
    // Made on the stack and asked for its slot: the record kinds alone know their layout.
    const auto stored = [&](CInfoContainer&& record) {
        // Sets the time of day first, so the slot carries the captured time.
        record.SetSecondsOfDay(clock.SecondsOfDayAt(c.llTimeMs));
        return record.ToSlot(slot, shape);
    };
    switch (c.eKind) {
        case CAPTURE_EVENT: return stored(CEventInfoContainer(u(0), u(1), s(2), s(3), s(4)));
        case CAPTURE_RESOURCE: return stored(CResourceInfoContainer(u(0), u(1), s(2)));
        case CAPTURE_LOADING: return stored(CAtomicLoadingInfoContainer(u(0), u(1), u(2)));
        default: return false;
    }
}


TInfoPtr<CInfoContainer> RecordOfCapture(const SCaptureRecord& record) {
    // A clock made per call; callers turning many records use the overload taking a clock.
    CLocalTimeOfDay clock;
    return RecordOfCapture(record, clock);
}
