#pragma once

#include <cstdio>

// Writes the global state as "name=value" lines (per-player values as
// angle.1, angle.2; booleans as -1 / 0; terrain= followed by 1000 heights).
void write_state_dump(std::FILE* out);
