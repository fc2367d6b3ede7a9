#pragma once

// A uniform integer in lo..hi inclusive (lo <= hi); every random choice of
// the game goes through it.
int random_int(int lo, int hi);
