// The shape of the battlefield's ground: two plateaus joined by a hill.
#pragma once

// Fills terrain[1..1000] from gun_y (the plateau heights) and the hilltop
// height already stored in terrain[peak_x]: flat to left_foot, a half cosine
// up to the peak, a half cosine down to right_foot, flat to the end.
// Needs left_foot < peak_x < right_foot.
void shape_ground(int left_foot, int peak_x, int right_foot);
