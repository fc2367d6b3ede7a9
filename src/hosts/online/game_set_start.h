// What every host tells an online set of the game alike (its view, its
// settings file), from this machine's --computer and --level; the host adds
// how it shows the set's lines and keeps its picture going.
#pragma once

#include <string>

#include "flow/host_view.h"
#include "hosts/online/online_set.h"

namespace online {

inline set_start game_set_start(const std::string& game_version, bool computer, const std::string& level) {
  set_start start;
  start.game_version = game_version;
  start.computer = computer;
  start.level = level;
  start.shared_files = {std::string(view_product_name()) + ".CFG"};
  start.acting_player = view_acting_player;
  start.player_name = view_player_name;
  start.at_battle_prompt = [] { return view_waiting().what == game_wait::battle_key; };
  return start;
}

// The computer's sides and level both machines play with, chosen before the program runs.
inline void choose_set_sides(const set_settings& settings) {
  for (const auto& [name, value] : settings) {
    if (name == "computer" && !value.empty()) view_choose_computer(value);
    if (name == "level" && !value.empty()) view_choose_level(value);
  }
}

}  // namespace online
