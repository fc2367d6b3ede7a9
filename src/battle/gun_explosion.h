#pragma once

// The end of a destroyed gun at the impact point (x, y): sparks over the
// ground around it, the sky flashing, a yellow burst and its roar. Needs an
// impact within 10 columns of a gun standing 20 or more inside the field.
void explode_gun(float x, float y);
