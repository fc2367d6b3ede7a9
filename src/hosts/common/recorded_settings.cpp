/*
 * Goes through the recorded name and value pairs in order, skips empty values and other names, and
 * stops at the first refused value.
 */
#include "hosts/common/recorded_settings.h"

bool apply_recorded_settings(const host_settings& settings, bool (*choose_computer)(const std::string&),
                             bool (*choose_level)(const std::string&)) {
  for (const auto& [name, value] : settings) {
    if (value.empty()) continue;
    if (name == "computer" && !choose_computer(value)) return false;
    if (name == "level" && !choose_level(value)) return false;
  }
  return true;
}
