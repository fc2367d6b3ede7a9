// The careful replace of a file (replace_file in devices.h) for a file named
// by its exact path rather than as the game names its files: the window's
// own settings use it too.
#pragma once

#include <string>

// As replace_file, for exactly this path: a link is followed only when it
// belongs to the user (or root) and leads to a file of the same owner, and
// then the file at its end is replaced; any other link is refused. The new
// version keeps the old one's mode and, where the system allows, its owner.
// The reason of a failure is in last_file_error().
bool replace_file_at(const std::string& path, const std::string& bytes);
