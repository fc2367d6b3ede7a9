#pragma once

// Shows the sky (every pixel of attribute 0) in the 6-bit display colour
// for a moment, then black again.
void flash_sky(int colour);
