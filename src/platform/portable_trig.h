// Sine and cosine with the same bits in every build. The C libraries do not
// all round the last bit alike (the native and the browser builds' differ on
// a few percent of the game's angles), and the hills and the shells' paths
// follow those bits. These are worked out in double-double arithmetic and
// rounded once, so they give the correctly rounded value in practice: what
// glibc gives for every argument the game uses (the tests sweep them all).
// Close to that for |x| up to about 1e6; any finite x gets the same bits
// everywhere, and infinities and NaN give NaN.
#pragma once

double portable_sin(double x);
double portable_cos(double x);
