#pragma once
// How the lists write a record's numbers in their cells, kept in one place because
// the same field reads the same in every list and in the files users export.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

// printf into a std::string; cells are short (up to 255 characters).
std::string FormatCell(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An id in eight upper-case digits: "0X0000002A".
std::string HexCell(std::uint32_t value);
// An id in as few digits as it needs, as the loggers show it: "0X2A".
std::string ShortHexCell(std::uint32_t value);

// The local wall-clock time of ms (since 1970), "HH:MM:SS" or "HH:MM:SS.mmm";
// a time before 1970 names its own second.
std::string LocalClockText(std::int64_t ms, bool milliseconds);
// A sound event's type as the engine names it: "EVT_SON_PLAY"; "EVT_INVALID" past the known ones.
const char* EventTypeName(std::uint32_t eventType);
// The name of a code from a list indexed by it; "N/A" past its end.
std::string NamedCell(std::uint32_t code, std::initializer_list<const char*> names);

// A roll-off: "default" when the record carries none, else the first distance and the
// other three, one switched off written "dis.": "1.50/2.0/dis./4.0".
std::string RollOffCell(bool present, double first, std::optional<double> second, std::optional<double> third,
                        std::optional<double> fourth);
// A 16.16 fixed-point distance; -1 means switched off.
std::optional<double> FixedRollOff(std::int32_t word);
// A distance already in units; -1 means switched off.
std::optional<double> FloatRollOff(float value);
