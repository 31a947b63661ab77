#pragma once
// How the inspector writes its numbers: volumes, priorities and distances. Times
// of day are the lists' shared clock text (viewers/CellText.h).

#include <cstdint>
#include <string>

#include "viewers/CellText.h"  // LocalClockText

// A volume in fixed-point decibels (65536 to a decibel): "-6.0 dB".
std::string InspectDb(std::int64_t fixedDb);
// A voice's priority, "0x10".
std::string InspectPriority(std::uint32_t priority);
// "52.0 m".
std::string InspectMetres(double metres);
