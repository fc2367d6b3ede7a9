// Sine and cosine with the same bits in every build. The C libraries do not
// all round the last bit alike (glibc and the browser build's library differ
// on a few percent of the game's angles), and the hills and the shells'
// paths follow those bits. These are correctly rounded (the exact value to
// the nearest double) in practice: worked out to about 2^-62 and, where that
// cannot tell which way the value rounds, to about 2^-100. For every launch
// that is glibc's result; on the hills too but for one cosine in 800, where
// no height comes out otherwise (the tests sweep every argument the game
// uses). Close to that for |x| up to about 1e6; any finite x gets the same
// bits everywhere, and infinities and NaN give NaN.
#pragma once

double portable_sin(double x);
double portable_cos(double x);
