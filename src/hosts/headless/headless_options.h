// cannonix-headless's command line: the rows every host shares, --help,
// --version, --max-seconds, --record and --replay, the online rows, and
// the one SCRIPT.
#pragma once

#include <string>
#include <vector>

#include "hosts/common/host_options.h"

struct headless_command_line {
  shared_options shared;
  double max_seconds = 3600;
  std::string record_file;  // --record FILE: the run's replay kept there
  std::string replay_file;  // --replay FILE: played back instead of taking input
  online_options online;    // --host, --join, --watch, --broker
  bool help = false;
  bool version = false;
  std::string script;   // "-": standard input
  std::string problem;  // empty: the line can be run (or shows help or version)
};

headless_command_line parse_headless_command_line(const std::vector<std::string>& arguments);

std::string headless_usage_text();
