#pragma once
// The inspector's small texts: local times of day and 16.16 fixed-point decibels.

#include <cstdint>
#include <string>

// "HH:MM:SS.mmm", local time.
std::string InspectTimeMs(std::int64_t ms);
// "HH:MM:SS", local time.
std::string InspectTime(std::int64_t ms);
// "-6.0 dB".
std::string InspectDb(std::int64_t fixedDb);
// A voice's priority, "0x10".
std::string InspectPriority(std::uint32_t priority);
// "52.0 m".
std::string InspectMetres(double metres);
