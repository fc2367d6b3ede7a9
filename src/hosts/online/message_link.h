// The broker as online play sees it: subscribe, publish, and a poll that
// waits for messages until a deadline. open_mqtt_link is the one over
// libmosquitto, and the page's over mqtt.js (MQTT 3.1.1, QoS 1, a session
// the broker keeps, a last will); tests and other transports implement the
// same few calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/online/online_crypto.h"

namespace online {

using link_clock = std::chrono::steady_clock;

struct link_message {
  std::string topic;
  bytes payload;
  bool retained = false;
};

class message_link {
 public:
  virtual ~message_link() = default;
  // Kept, and made again after every reconnection.
  virtual void subscribe(std::string filter) = 0;
  // At least once. While the link is down the message waits (up to a bound,
  // beyond which this is false).
  virtual bool publish(std::string topic, bytes payload, bool retain = false) = 0;
  // What arrived, waiting until the deadline for something to arrive; never
  // spins. A lost connection is made again in here, with growing pauses.
  virtual std::vector<link_message> poll(link_clock::time_point deadline) = 0;
  virtual bool connected() const = 0;
  // How many times the broker has accepted this client (1 after the first connection).
  virtual std::uint32_t connections() const = 0;
};

struct broker_address {
  broker_address(std::string host_name = "127.0.0.1", int port_number = 1883)
      : host(std::move(host_name)), port(port_number) {}
  std::string host;
  int port;
  std::string scheme = "mqtt";  // the page's: ws or wss
  std::string path;             // the page's: where the WebSockets listener is on its site
};
// mqtt://HOST[:PORT] (tcp:// too); the port defaults to 1883. IPv6 literals in
// brackets. The page takes ws://HOST[:PORT][/PATH] and wss://... instead.
std::optional<broker_address> parse_broker_url(std::string_view url);

struct mqtt_options {
  broker_address broker;
  std::string client_id;  // one per player and match: the broker keeps its session by it
  std::string will_topic;
  // The last will for the next connection (given its number), or nothing.
  std::function<bytes(std::uint32_t connection)> will;
  int keepalive_seconds = 10;
  std::chrono::milliseconds first_retry{200};
  std::chrono::milliseconds last_retry{5000};
  std::size_t max_waiting = 4096;  // messages published while the link is down
  // A watcher's: the broker need keep nothing for it once it is gone (it asks again for what it missed).
  bool clean_session = false;
};

std::unique_ptr<message_link> open_mqtt_link(mqtt_options options);

}  // namespace online
