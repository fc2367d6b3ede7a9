// Where the picture sits in a window: always shown at 4:3 (640 x 350 and
// 640 x 400 are stretched to the proportions of 640 x 480, as a monitor
// showed them), as large as the window allows, centred with black bars
// where the window's shape is not 4:3. Also the mapping between window
// pixels and the mouse driver's coordinates.
#pragma once

struct fit_rect {
  int x = 0, y = 0, w = 0, h = 0;
};

fit_rect fit_picture(int window_width, int window_height);

// A window pixel to the driver's coordinates (width x height), clamped to them.
void window_to_driver(const fit_rect& fit, int wx, int wy, int width, int height, int& x, int& y);
// The window pixel at the middle of a driver pixel; maps back to the same driver pixel.
void driver_to_window(const fit_rect& fit, int x, int y, int width, int height, int& wx, int& wy);
