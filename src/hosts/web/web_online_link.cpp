// message_link in the page, over mqtt.js (web/online/link.js): the same
// MQTT 3.1.1 session as the window's over libmosquitto. poll() gives the
// browser its turn until a message comes or the deadline, so mqtt.js's own
// timers and sockets run while the program waits.
#include <algorithm>
#include <chrono>

#include "hosts/online/message_link.h"
#include "hosts/web/web_online_bridge.h"

namespace online {
namespace {

class page_link final : public message_link {
 public:
  explicit page_link(mqtt_options options) : options_(std::move(options)) {
    const broker_address& b = options_.broker;
    const bool bracketed = b.host.find(':') != std::string::npos;
    const std::string url = b.scheme + "://" + (bracketed ? "[" + b.host + "]" : b.host) + ":" +
                            std::to_string(b.port) + (b.path.empty() ? "/" : b.path);
    link_ = cx_online_link_open(url.c_str(), options_.client_id.c_str(), options_.will_topic.c_str(),
                                options_.clean_session ? 1 : 0, options_.keepalive_seconds,
                                static_cast<int>(options_.first_retry.count()),
                                static_cast<int>(options_.last_retry.count()), static_cast<int>(options_.max_waiting));
  }

  ~page_link() override { cx_online_link_close(link_); }

  void subscribe(std::string filter) override { cx_online_link_subscribe(link_, filter.c_str()); }

  bool publish(std::string topic, bytes payload, bool retain) override {
    return cx_online_link_publish(link_, topic.c_str(), payload.data(), static_cast<int>(payload.size()),
                                  retain ? 1 : 0) != 0;
  }

  std::vector<link_message> poll(link_clock::time_point deadline) override {
    give_will();
    std::vector<link_message> out = take();
    // A look at what came needs no turn of the browser: a driver looks every few milliseconds.
    const auto left = std::chrono::duration<double, std::milli>(deadline - link_clock::now()).count();
    if (out.empty() && left > 0) {
      cx_online_link_wait(link_, left);
      give_will();
      out = take();
    }
    return out;
  }

  bool connected() const override { return cx_online_link_connected(link_) != 0; }
  std::uint32_t connections() const override { return static_cast<std::uint32_t>(cx_online_link_connections(link_)); }

 private:
  // The link asks for the will of its next connection before it makes it.
  void give_will() {
    const int wanted = cx_online_link_will_wanted(link_);
    if (wanted <= 0) return;
    const bytes will = options_.will ? options_.will(static_cast<std::uint32_t>(wanted)) : bytes();
    cx_online_link_give_will(link_, wanted, will.data(), static_cast<int>(will.size()));
  }

  std::vector<link_message> take() {
    std::vector<link_message> out;
    int topic_size = 0, payload_size = 0;
    for (int retained; (retained = cx_online_link_next(link_, &topic_size, &payload_size)) >= 0;) {
      link_message message;
      message.topic.resize(static_cast<std::size_t>(topic_size));
      message.payload.resize(static_cast<std::size_t>(payload_size));
      message.retained = retained == 1;
      cx_online_link_take(link_, message.topic.data(), message.payload.data());
      out.push_back(std::move(message));
    }
    return out;
  }

  mqtt_options options_;
  int link_ = 0;
};

}  // namespace

std::unique_ptr<message_link> open_mqtt_link(mqtt_options options) {
  return std::make_unique<page_link>(std::move(options));
}

}  // namespace online
