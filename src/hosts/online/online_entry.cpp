/*
 * Turns the command-line options into one of three ways to get a stream: hosting first, then
 * joining if a match code was given, otherwise watching. The stream then goes to start_online_set
 * with the caller's start data.
 */
#include "hosts/online/online_entry.h"

#include <cstdio>

#include "hosts/online/online_screen.h"

namespace online {

bool enter_online_set(const online_options& options, const set_start& start, const std::function<bool()>& cancelled,
                      bool screen, set_settings& settings, std::string& failure,
                      const std::function<void(const match_codes&)>& codes_told) {
  match_options match;
  match.broker_url = online_broker(options);
  match.absent_timeout = std::chrono::seconds(options.timeout_seconds);
  const std::string broker = "through " + match.broker_url;
  std::unique_ptr<peer_stream> stream;
  if (options.host) {
    if (screen) show_online_screen("Play a friend", {"Making the match " + broker + "..."});
    const auto waiting = [&](const match_codes& codes) {
      std::printf("match code: %s\nwatch code: %s\n", codes.match_code.c_str(), codes.watch_code.c_str());
      // Flushed at once, because host_match goes on waiting after this and a program reading
      // through a pipe would otherwise not see the codes until later.
      std::fflush(stdout);
      if (codes_told) codes_told(codes);
      if (screen) {
        show_online_screen("Play a friend", {"Send your friend this match code:", "", "    " + codes.match_code, "",
                                             "Anyone may watch with this one:", "    " + codes.watch_code, "",
                                             "Waiting for your friend to join " + broker});
      }
    };
    stream = host_match(match, waiting, cancelled, failure);
  } else if (!options.join.empty()) {
    if (screen) show_online_screen("Join a friend", {"Joining the match " + broker + "..."});
    stream = join_match(match, options.join, cancelled, failure);
  } else {
    if (screen) show_online_screen("Watch a set", {"Finding the set " + broker + "..."});
    stream = watch_match(match, options.watch, cancelled, failure);
  }
  // A copy, since start is const; it takes the same timeout the stream was given.
  set_start with_timeout = start;
  with_timeout.absent_timeout_seconds = static_cast<double>(match.absent_timeout.count());
  // With no stream, start_online_set is not called and failure keeps the reason from above.
  return stream != nullptr && start_online_set(std::move(stream), with_timeout, settings, failure);
}

}  // namespace online
