// The values of the options the hosts share, as their command lines (or the
// page's query) give them.
#pragma once

#include <cstdint>
#include <string>

// --seed N: a whole number, no sign.
bool parse_seed_option(const std::string& text, std::uint64_t& seed);

// --clock "YYYY-MM-DD HH:MM:SS": a real date and time of day; parts gets
// year, month, day, hour, minute, second.
bool parse_clock_option(const std::string& text, int (&parts)[6]);
