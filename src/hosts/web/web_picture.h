// The picture on the page: the presenter's changes put onto the picture
// canvas as RGBA rectangles, and the mouse pointer on a layer of its own
// above it (so the canvas holds the frame alone).
#pragma once

#include "hosts/common/frame_fit.h"
#include "hosts/common/presenter.h"

// Where the picture lies on the pointer layer: all of it, in device pixels.
fit_rect pointer_layer_fit();

// The page's presenter.
presenter& page_presenter();

// The pointer layer changed its size: the pointer is drawn afresh.
void picture_pointer_layer_resized();
