#include "core/game_state.h"

game_state_table game;
