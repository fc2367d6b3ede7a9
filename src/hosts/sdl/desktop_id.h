// The game's name on the desktop: its menu entry, icon and metadata carry
// this id, and the window's class says the same, so that a dock or a task
// switcher shows the window under the menu entry's icon.
// CANNONIX_DESKTOP_ID comes from the build (CMakeLists.txt).
#pragma once

// Before the video starts: the window class on X11 and the app id on
// Wayland, unless the user set them already.
void set_window_class();
