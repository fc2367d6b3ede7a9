// The folder a desktop start keeps the game's files in: started from a menu
// there is no current folder the player chose, so the game uses the user's
// data folder instead ($XDG_DATA_HOME/cannonix, by default
// ~/.local/share/cannonix).
#pragma once

#include <string>

// The folder for these environment values (either may be null). A relative
// XDG_DATA_HOME is ignored, as the XDG base directory rules ask. Empty when
// neither gives an absolute folder.
std::string user_data_folder(const char* xdg_data_home, const char* home);

// Creates `path` and any missing folders above it (private to the user, as
// the XDG rules ask for folders they make). False with a reason when a part
// of it is not a folder or cannot be made.
bool make_folder_path(const std::string& path, std::string& problem);

// Makes the user's data folder and enters it, so that the game's files land
// there. A player who started from a menu sees no terminal: a failure is
// shown in a message box too, and the program ends with code 1.
void enter_user_data_folder();
