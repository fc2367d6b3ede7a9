// message_link over libmosquitto, driven from poll() on the caller's thread.
#include <mosquitto.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

#include "hosts/online/message_link.h"

namespace online {
namespace {

// Runs without a thread of its own: libmosquitto's callbacks fire on the caller's thread, chiefly
// inside poll, so the members need no lock. socket_open_ means a connection is being made or is
// up, connected_ that the broker has accepted it. The callbacks get this as their user pointer, so
// the object must stay at one address.
class mqtt_link final : public message_link {
 public:
  explicit mqtt_link(mqtt_options options) : options_(std::move(options)), retry_(options_.first_retry) {
    static std::once_flag started;
    std::call_once(started, [] { mosquitto_lib_init(); });
    client_ = mosquitto_new(options_.client_id.c_str(), options_.clean_session, this);
    // Without a client the link stays inert: poll just sleeps to its deadline and publish queues
    // until max_waiting.
    if (!client_) return;
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // A move is a small packet that must go at once, not wait for the one before's ack.
    mosquitto_int_option(client_, MOSQ_OPT_TCP_NODELAY, 1);
    // A script's burst of keys is hundreds of messages: a window of 20
    // unacknowledged ones would hold them to 20 a round trip on a slow link.
    mosquitto_max_inflight_messages_set(client_, 0);
    mosquitto_connect_callback_set(client_, on_connect);
    mosquitto_disconnect_callback_set(client_, on_disconnect);
    mosquitto_message_callback_set(client_, on_message);
    // The constructor does not connect; the first poll finds this time already reached and does.
    next_attempt_ = link_clock::now();
  }

  ~mqtt_link() override {
    if (!client_) return;
    if (socket_open_) mosquitto_disconnect(client_);
    mosquitto_destroy(client_);
  }

  void subscribe(std::string filter) override {
    if (connected_) mosquitto_subscribe(client_, nullptr, filter.c_str(), 1);
    filters_.push_back(std::move(filter));
  }

  bool publish(std::string topic, bytes payload, bool retain) override {
    // send takes its arguments by reference, so after a failure topic and payload are still whole
    // and can be queued.
    if (connected_ && send(topic, payload, retain)) return true;
    if (waiting_.size() >= options_.max_waiting) return false;
    waiting_.push_back({std::move(topic), std::move(payload), retain});
    return true;
  }

  std::vector<link_message> poll(link_clock::time_point deadline) override {
    if (!client_) {
      std::this_thread::sleep_until(deadline);
      return {};
    }
    // With the socket already open, the first pass runs the network loop even if the deadline is
    // past or messages are waiting, so a poll with no time to spare still sends and receives.
    for (bool first = true;; first = false) {
      link_clock::time_point now = link_clock::now();
      if (!socket_open_) {
        if (now >= next_attempt_) {
          open_socket();
          if (socket_open_) continue;
        }
        if (!inbox_.empty() || now >= deadline) break;
        std::this_thread::sleep_until(std::min(deadline, next_attempt_));
        continue;
      }
      if (!first && (!inbox_.empty() || now >= deadline)) break;
      // At most a second at a time, so that keep-alives go out while waiting long.
      int wait_ms = 0;
      if (inbox_.empty() && now < deadline) {
        // The wait is at least 1 ms, so a remainder such as 0.4 ms does not make the loop spin.
        // With 2500 ms left and nothing arriving, the waits are about 1000, 1000 and 500.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        wait_ms = static_cast<int>(std::clamp<long long>(left, 1, 1000));
      }
      int result = mosquitto_loop(client_, wait_ms, 1);
      // A refusal only sets refused_ in the callback; the socket is dropped here, once
      // mosquitto_loop has returned.
      if (result != MOSQ_ERR_SUCCESS || refused_) lose_socket();
    }
    std::vector<link_message> out = std::move(inbox_);
    inbox_.clear();
    return out;
  }

  bool connected() const override { return connected_; }
  std::uint32_t connections() const override { return connections_; }

 private:
  struct waiting_message {
    std::string topic;
    bytes payload;
    bool retain;
  };

  bool send(const std::string& topic, const bytes& payload, bool retain) {
    return mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                             retain) == MOSQ_ERR_SUCCESS;
  }

  void open_socket() {
    refused_ = false;
    if (!options_.will_topic.empty() && options_.will) {
      // The will travels in the MQTT connect packet, so it is set before connecting. The number is
      // the one connections_ will reach if the broker accepts; a failed attempt uses it again.
      bytes will = options_.will(connections_ + 1);
      mosquitto_will_set(client_, options_.will_topic.c_str(), static_cast<int>(will.size()), will.data(), 1, false);
    }
    if (mosquitto_connect_async(client_, options_.broker.host.c_str(), options_.broker.port,
                                options_.keepalive_seconds) == MOSQ_ERR_SUCCESS)
      socket_open_ = true;
    else
      lose_socket();
  }

  // The next attempt after a pause that doubles up to last_retry, less a
  // random part so that many clients of one broker do not come back at once.
  void lose_socket() {
    if (socket_open_) mosquitto_disconnect(client_);
    socket_open_ = false;
    connected_ = false;
    // From a retry_ of 200 the random cut is 0 to 100, giving a pause of 100 to 200 ms. With the
    // default limits retry_ then grows to 400, 800, 1600, 3200 and at last 5000.
    auto pause = retry_.count();
    pause -= random_below(static_cast<std::uint32_t>(pause / 2 + 1));
    next_attempt_ = link_clock::now() + std::chrono::milliseconds(pause);
    retry_ = std::min(retry_ * 2, options_.last_retry);
  }

  static void on_connect(mosquitto*, void* self, int result) {
    auto& link = *static_cast<mqtt_link*>(self);
    if (result != 0) {
      link.refused_ = true;
      return;
    }
    link.connected_ = true;
    ++link.connections_;
    // Reset only on acceptance, so a broker that keeps refusing is tried at growing intervals.
    link.retry_ = link.options_.first_retry;
    for (const std::string& filter : link.filters_) mosquitto_subscribe(link.client_, nullptr, filter.c_str(), 1);
    // A message leaves the queue only after send takes it; on a failure it stays at the front for
    // the next connection.
    while (!link.waiting_.empty() &&
           link.send(link.waiting_.front().topic, link.waiting_.front().payload, link.waiting_.front().retain))
      link.waiting_.pop_front();
  }

  static void on_disconnect(mosquitto*, void* self, int) { static_cast<mqtt_link*>(self)->connected_ = false; }

  static void on_message(mosquitto*, void* self, const mosquitto_message* message) {
    auto& link = *static_cast<mqtt_link*>(self);
    const auto* data = static_cast<const std::uint8_t*>(message->payload);
    // libmosquitto frees the message after the callback, so topic and payload are copied.
    link.inbox_.push_back({message->topic, bytes(data, data + message->payloadlen), message->retain});
  }

  mqtt_options options_;
  mosquitto* client_ = nullptr;
  std::vector<std::string> filters_;
  std::deque<waiting_message> waiting_;
  std::vector<link_message> inbox_;
  bool socket_open_ = false;
  bool connected_ = false;
  bool refused_ = false;
  std::uint32_t connections_ = 0;
  std::chrono::milliseconds retry_;
  link_clock::time_point next_attempt_;
};

}  // namespace

std::unique_ptr<message_link> open_mqtt_link(mqtt_options options) {
  return std::make_unique<mqtt_link>(std::move(options));
}

}  // namespace online
