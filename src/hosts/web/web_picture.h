// The picture on the page: the machine's frame drawn onto the picture
// canvas where it changed, the text cursor's blink, and the mouse pointer
// on a layer of its own above it (so the canvas holds the frame alone).
#pragma once

#include "hosts/common/frame_fit.h"

// Where the picture lies on the pointer layer: all of it, in device pixels.
fit_rect pointer_layer_fit();

// Whether the page shows something else than the machine's picture now.
bool picture_changed(double now);
// Presents when the picture changed, at most once a display refresh.
void picture_present_if_due(double now);
// Presents at once.
void picture_present(double now);
// Host time of the last present (-1 before the first).
double picture_last_present();
// The next moment something must be shown: a change waiting for the next
// refresh, or the cursor's next blink; `latest` when nothing is due sooner.
double picture_next_due(double now, double latest);
// The pointer layer changed its size: the pointer is drawn afresh.
void picture_pointer_layer_resized();
