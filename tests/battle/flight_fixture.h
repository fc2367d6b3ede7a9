// A small battlefield for shot tests: flat ground at height 200, player 1's
// gun at x = 100, player 2's at x = 900, the battle viewport of mode 9.
#pragma once

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "fresh_battle.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"

class flight_test : public testing::Test {
 protected:
  void SetUp() override { lay_out_field(); }

  // A fresh machine and the battlefield above, every count back at its start.
  static void lay_out_field() {
    headless_reset();
    start_battle_fresh();
    set_graphics_mode(9);
    set_viewport(10, 71, 630, 348, 0, 8);
    set_world(0, 0, 1000, 1000);
    game.terrain.fill(200);
    game.gun_x = {0, 100, 900};
    game.gun_y = {0, 200, 200};
    game.men_left = {0, 100, 100};
    game.round_kills = {0, 0, 0};
    game.total_kills = {0, 0, 0};
    game.round_over = false;
    game.round_winner = 0;
    game.current_player = 1;
    game.wind = 1;
    game.game_speed = 50;
    game.sound_on = false;
  }

  static void aim(int player, int angle, int speed, int wind) {
    game.current_player = player;
    game.angle[player] = angle;
    game.speed[player] = speed;
    game.wind = wind;
  }
};
