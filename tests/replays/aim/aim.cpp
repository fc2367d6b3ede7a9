// Where the shot of the player whose turn it is would land, for every angle
// and speed the panel allows, on the battlefield of a state dump (the
// headless host's `state FILE`): one line "angle speed x y" each, x and y as
// the flight leaves them. Built by aim.sh from the game's own trajectory, so
// it finds the exact aim a recording needs (a hit at a given distance, a
// landing on an exact half).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "battle/trajectory.h"
#include "core/game_constants.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aim STATE-FILE\n");
    return 3;
  }
  std::ifstream in(argv[1]);
  std::map<std::string, std::string> state;
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) state[line.substr(0, equals)] = line.substr(equals + 1);
  }
  if (state.count("terrain") == 0 || state.count("current_player") == 0) {
    std::fprintf(stderr, "aim: %s is not a state dump of the battle\n", argv[1]);
    return 3;
  }
  terrain_heights terrain{};
  std::istringstream heights(state["terrain"]);
  for (int x = 1; x <= 1000; ++x) heights >> terrain[x];

  shot_setup shot;
  shot.player = std::stoi(state["current_player"]);
  const std::string p = "." + std::to_string(shot.player);
  shot.gun_x = std::stoi(state["gun_x" + p]);
  shot.gun_y = std::stoi(state["gun_y" + p]);
  shot.wind = std::stoi(state["wind"]);
  for (shot.angle = min_angle; shot.angle <= max_angle; ++shot.angle) {
    for (shot.speed = min_speed; shot.speed <= max_speed; ++shot.speed) {
      const flight_path_end end = trace_path(shot, terrain);
      std::printf("%d %d %.9g %.9g\n", shot.angle, shot.speed, end.x, end.y);
    }
  }
  return 0;
}
