// Starting an online set over a broker: the host makes a match and waits
// for the friend its code was sent to; a guest joins with that code; a
// watcher follows with the watch code. Each gives the stream the set then
// runs over (peer_stream.h), or nothing and the reason in one line.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "hosts/online/peer_stream.h"

namespace online {

struct match_options {
  std::string broker_url = "mqtt://127.0.0.1:1883";
  // How long the set waits for a player who is no longer heard from.
  std::chrono::seconds absent_timeout{60};
};

// The codes of a hosted match, for the host to show.
struct match_codes {
  std::string match_code;  // for the friend: lets them play
  std::string watch_code;  // for anyone: lets them watch
};

// Waits for a guest. `waiting` is told the codes as soon as the match is on
// the broker; `cancelled` is asked every few tenths of a second (Esc, a
// closed window) and ends the wait when true.
std::unique_ptr<peer_stream> host_match(const match_options& options,
                                        const std::function<void(const match_codes&)>& waiting,
                                        const std::function<bool()>& cancelled, std::string& failure);
std::unique_ptr<peer_stream> join_match(const match_options& options, const std::string& match_code,
                                        const std::function<bool()>& cancelled, std::string& failure);
// From the set's first message on, whenever it joins.
std::unique_ptr<peer_stream> watch_match(const match_options& options, const std::string& watch_code,
                                         const std::function<bool()>& cancelled, std::string& failure);

}  // namespace online
