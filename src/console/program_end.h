// The one way the program ends on its own: Esc on a front screen, or the end
// of the last set.
#pragma once

// Restores the light grey text screen and ends the program.
[[noreturn]] void shut_down();
