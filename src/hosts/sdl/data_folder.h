// The folder a desktop start keeps the game's files in: started from a menu
// there is no current folder the player chose, so the game uses the user's
// data folder instead ($XDG_DATA_HOME/cannonix, by default
// ~/.local/share/cannonix).
#pragma once

#include <string>

// An XDG base folder: the value of its variable (XDG_DATA_HOME,
// XDG_CONFIG_HOME; either argument may be null) when that is absolute, as
// the XDG base directory rules ask, else `fallback` under the home folder
// (".local/share", ".config"). Empty when neither gives an absolute folder.
std::string xdg_base_folder(const char* xdg_value, const char* home, const char* fallback);

// The user's home folder: HOME, or the account's own when HOME is not absolute.
const char* home_folder();

// The folder for these environment values (either may be null), by the rules above.
std::string user_data_folder(const char* xdg_data_home, const char* home);

// Creates `path` and any missing folders above it (private to the user, as
// the XDG rules ask for folders they make). False with a reason when a part
// of it is not a folder or cannot be made.
bool make_folder_path(const std::string& path, std::string& problem);

// Makes the user's data folder and enters it, so that the game's files land
// there. A player who started from a menu sees no terminal: a failure is
// shown in a message box too, and the program ends with code 1.
void enter_user_data_folder();
