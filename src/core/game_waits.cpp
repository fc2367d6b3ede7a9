/*
 * Holds the single wait record, which starts as `nothing` and which waiting_for objects set and
 * restore.
 */
#include "core/game_waits.h"

game_wait_now waiting_now;
