// host_match, join_match and watch_match over libmosquitto: the handshakes
// and the session of online_session.h on a broker link of the role's own.
#include "hosts/online/match_session.h"

#include "hosts/online/online_session.h"
#include "hosts/online/online_trust.h"

namespace online {
namespace {

// Tests the random source before the address, because the callers draw keys, codes or nonces from
// it right after this succeeds. An empty result comes with a reason in failure.
std::optional<broker_address> broker_of(const match_options& options, std::string& failure) {
  if (!crypto_ready()) {
    failure = "Online play cannot start: no usable random source.";
    return std::nullopt;
  }
  std::optional<broker_address> address = parse_broker_url(options.broker_url);
  // At most 80 characters of the address are echoed, which bounds the length of the message.
  if (!address) failure = "Not a broker address: " + options.broker_url.substr(0, 80);
  return address;
}

// A code as the player gave it, or why not in failure.
template <typename Code>
std::optional<Code> read_code(std::optional<Code> (*parse)(std::string_view, code_problem*), const std::string& text,
                              std::string& failure) {
  code_problem problem = code_problem::none;
  std::optional<Code> code = parse(text, &problem);
  if (!code) failure = std::string(describe(problem));
  return code;
}

// Only the absent timeout comes from the options; the rest of session_timing keeps its defaults.
session_timing timing_of(const match_options& options) {
  session_timing timing;
  timing.absent_timeout = options.absent_timeout;
  return timing;
}

}  // namespace

// Draws a fresh code and key pair on each call, so a second attempt is a new match. The link is
// opened under the code's match id and the host role, then handed to host_over with the same code
// and keys.
std::unique_ptr<peer_stream> host_match(const match_options& options,
                                        const std::function<void(const match_codes&)>& waiting,
                                        const std::function<bool()>& cancelled, std::string& failure) {
  std::optional<broker_address> broker = broker_of(options, failure);
  if (!broker) return nullptr;
  const match_code code = new_match_code();
  const key_pair keys = new_key_pair();
  return host_over(open_mqtt_link(player_link_options(*broker, code.match_id, role::host, keys)), code, keys,
                   timing_of(options), waiting, cancelled, failure);
}

std::unique_ptr<peer_stream> join_match(const match_options& options, const std::string& match_code_text,
                                        const std::function<bool()>& cancelled, std::string& failure) {
  std::optional<match_code> code = read_code(parse_match_code, match_code_text, failure);
  // A code that did not read skips broker_of, so failure keeps the reason read_code gave instead
  // of being overwritten by one about the broker.
  std::optional<broker_address> broker = code ? broker_of(options, failure) : std::nullopt;
  if (!broker) return nullptr;
  const key_pair keys = new_key_pair();
  return join_over(open_mqtt_link(player_link_options(*broker, code->match_id, role::guest, keys)), *code, keys,
                   timing_of(options), cancelled, failure);
}

std::unique_ptr<peer_stream> watch_match(const match_options& options, const std::string& watch_code_text,
                                         const std::function<bool()>& cancelled, std::string& failure) {
  std::optional<watch_code> code = read_code(parse_watch_code, watch_code_text, failure);
  std::optional<broker_address> broker = code ? broker_of(options, failure) : std::nullopt;
  if (!broker) return nullptr;
  // A watcher gets no key pair; the same nonce goes into its client id and to watch_over. Its
  // will_topic stays empty, so the link announces no last will.
  const std::string nonce = new_watch_nonce();
  mqtt_options link;
  link.broker = *broker;
  link.client_id = watcher_client_id(code->match_id, nonce);
  link.clean_session = true;
  return watch_over(open_mqtt_link(std::move(link)), *code, nonce, timing_of(options), cancelled, failure);
}

}  // namespace online
