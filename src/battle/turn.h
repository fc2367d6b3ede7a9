#pragma once

void play_turn();
