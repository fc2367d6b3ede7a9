// The mouse pointer as the PC mouse driver drew it in graphics modes: the
// classic arrow, white with a black outline, its hot spot at the tip (0, 0).
#pragma once

inline constexpr int pointer_arrow_width = 11;
inline constexpr int pointer_arrow_height = 17;

enum class arrow_pixel { clear, outline, fill };

arrow_pixel pointer_arrow_at(int x, int y);
