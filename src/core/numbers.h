// Conversions shared by every subsystem.
#pragma once

#include <string>

#include "platform/rounding.h"

// Removes blanks (code 32 only) from the ends of a text.
std::string trim_blanks(const std::string& text);
std::string trim_trailing_blanks(const std::string& text);
