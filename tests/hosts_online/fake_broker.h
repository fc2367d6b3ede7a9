// A broker in memory for the session's tests, on a clock that moves only
// when a client waits: topic filters, retained records, sessions kept across
// a cut (with the client's will sent), and faults on what it hands each
// client: loss, duplication and delays that reorder.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosts/online/message_link.h"

namespace online::testing {

using namespace std::chrono_literals;

// Carries messages between clients inside one process. A link's publish goes to the broker, which
// updates the retained records and queues a copy for each client with a matching filter, stamped
// with the time that client's faults allow; poll later takes out the copies that are due. Broker
// and links share one clock by reference, and poll moves it forward instead of sleeping. The clock
// must outlive the broker, and the broker its links.
struct fake_clock {
  link_clock::time_point at = link_clock::time_point{} + 1000h;
  link_clock::time_point now() const { return at; }
};

// '+' one level, '#' the rest.
inline bool topic_matches(std::string_view filter, std::string_view topic) {
  // Each turn compares the front level of both strings and then cuts it off.
  while (true) {
    if (filter == "#") return true;
    std::size_t f = filter.find('/'), t = topic.find('/');
    std::string_view level = filter.substr(0, f), name = topic.substr(0, t);
    if (level != "+" && level != name) return false;
    // One side has run out of levels. They match if both ended together, or if all that is left of
    // the filter is "#": "a/#" matches "a", but "a/+" does not, and "a" does not match "a/b".
    if (f == std::string_view::npos || t == std::string_view::npos)
      return f == t || (t == std::string_view::npos && filter.substr(f + 1) == "#");
    filter.remove_prefix(f + 1);
    topic.remove_prefix(t + 1);
  }
}

// Applied per receiving client when a copy is queued, so a change leaves copies already queued as
// they are.
struct faults {
  int loss_percent = 0;
  int duplicate_percent = 0;
  std::chrono::milliseconds delay{2};
  std::chrono::milliseconds jitter{0};  // reorders what comes within it
};

class fake_broker {
 public:
  explicit fake_broker(fake_clock& clock, std::uint32_t seed = 1) : clock_(clock), random_(seed) {}

  // A hook sees every publication before it is handed on; false drops it.
  std::function<bool(const link_message&)> on_publish;

  std::unique_ptr<message_link> client(const std::string& id, std::string will_topic = {},
                                       std::function<bytes(std::uint32_t)> will = {});
  // The client must exist already: at() throws for an unknown id.
  void set_faults(const std::string& id, faults f) { clients_.at(id)->faults = f; }
  // Off the broker (its will goes out) until restore(); what it is sent meanwhile waits.
  void cut(const std::string& id);
  void restore(const std::string& id);
  // As another client would publish.
  void publish(const link_message& message) { deliver(message); }

  // Shared by the broker's map and the client's link. A cut keeps the filters and the queue, which
  // is how the session survives it.
  struct state {
    std::string id;
    std::vector<std::string> filters;
    std::vector<std::pair<link_clock::time_point, link_message>> queue;
    std::vector<link_message> waiting;  // published while cut
    bool online = true;
    std::uint32_t connections = 1;
    std::string will_topic;
    std::function<bytes(std::uint32_t)> will;
    testing::faults faults;
  };

  void deliver(const link_message& message);
  void hand(state& to, link_message message);

  fake_clock& clock_;
  std::mt19937 random_;
  std::map<std::string, std::shared_ptr<state>> clients_;
  std::map<std::string, bytes> retained_;
};

class fake_link final : public message_link {
 public:
  fake_link(fake_broker& broker, std::shared_ptr<fake_broker::state> me) : broker_(broker), me_(std::move(me)) {}
  void subscribe(std::string filter) override {
    me_->filters.push_back(filter);
    // The filter is kept even while cut; restore() then hands over the retained records it
    // matches.
    if (!me_->online) return;
    for (const auto& [topic, payload] : broker_.retained_)
      if (topic_matches(filter, topic)) broker_.hand(*me_, {topic, payload, true});
  }
  bool publish(std::string topic, bytes payload, bool retain) override {
    link_message message{std::move(topic), std::move(payload), retain};
    if (!me_->online) {
      me_->waiting.push_back(std::move(message));
      return true;
    }
    broker_.deliver(message);
    return true;
  }
  std::vector<link_message> poll(link_clock::time_point deadline) override {
    auto& queue = me_->queue;
    auto due = [&] {
      // A cut client gets nothing, but its queue stays, and copies that fell due meanwhile come
      // together in the first poll after restore().
      std::vector<link_message> out;
      if (!me_->online) return out;
      // The sort is stable, so copies due at the same time keep the order they were queued in.
      std::stable_sort(queue.begin(), queue.end(), [](auto& a, auto& b) { return a.first < b.first; });
      std::size_t n = 0;
      while (n < queue.size() && queue[n].first <= broker_.clock_.at) out.push_back(std::move(queue[n++].second));
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
      return out;
    };
    std::vector<link_message> out = due();
    if (!out.empty() || broker_.clock_.at >= deadline) return out;
    // Jumps to the next due copy or the deadline, whichever is earlier. With a copy due in 2 ms
    // and a deadline in 100 ms, the clock moves 2 ms and the copy is returned. A cut client waits
    // out the whole deadline.
    link_clock::time_point wake = deadline;
    if (me_->online)
      for (auto& [when, message] : queue) wake = std::min(wake, when);
    broker_.clock_.at = std::max(broker_.clock_.at, wake);
    return due();
  }
  bool connected() const override { return me_->online; }
  std::uint32_t connections() const override { return me_->connections; }

 private:
  fake_broker& broker_;
  std::shared_ptr<fake_broker::state> me_;
};

inline std::unique_ptr<message_link> fake_broker::client(const std::string& id, std::string will_topic,
                                                         std::function<bytes(std::uint32_t)> will) {
  auto me = std::make_shared<state>();
  me->id = id;
  me->will_topic = std::move(will_topic);
  me->will = std::move(will);
  // A second client with the same id takes the place of the first, whose link keeps its old state
  // but is no longer reached by deliveries.
  clients_[id] = me;
  return std::make_unique<fake_link>(*this, me);
}

inline void fake_broker::hand(state& to, link_message message) {
  std::uniform_int_distribution<int> percent(0, 99);
  // The draw runs from 0 to 99, so 0 percent never loses a message and 100 always does.
  if (percent(random_) < to.faults.loss_percent) return;
  int copies = percent(random_) < to.faults.duplicate_percent ? 2 : 1;
  for (int i = 0; i < copies; ++i) {
    // Each copy draws its own jitter, so a duplicate can arrive well after its twin, with other
    // messages between them.
    auto jitter =
        std::chrono::milliseconds(std::uniform_int_distribution<long long>(0, to.faults.jitter.count())(random_));
    to.queue.push_back({clock_.at + to.faults.delay + jitter, message});
  }
}

inline void fake_broker::deliver(const link_message& message) {
  // Comes before the retained records are touched, so a dropped publication leaves them unchanged.
  // Wills pass through here too.
  if (on_publish && !on_publish(message)) return;
  if (message.retained) {
    if (message.payload.empty())
      retained_.erase(message.topic);
    else
      retained_[message.topic] = message.payload;
  }
  for (auto& [id, client] : clients_)
    for (const std::string& filter : client->filters)
      if (topic_matches(filter, message.topic)) {
        // Live copies go out unmarked; the retained flag is set only on records handed over by
        // subscribe or restore().
        hand(*client, {message.topic, message.payload, false});
        // One copy per client, even when several of its filters match.
        break;
      }
}

inline void fake_broker::cut(const std::string& id) {
  state& me = *clients_.at(id);
  if (!me.online) return;
  me.online = false;
  // The will is told the number of the connection that just ended, since restore() counts up only
  // later.
  if (!me.will_topic.empty() && me.will) deliver({me.will_topic, me.will(me.connections), false});
}

inline void fake_broker::restore(const std::string& id) {
  state& me = *clients_.at(id);
  if (me.online) return;
  me.online = true;
  ++me.connections;
  for (const std::string& filter : me.filters)
    for (const auto& [topic, payload] : retained_)
      if (topic_matches(filter, topic)) hand(me, {topic, payload, true});
  // Sent after the client's own catch-up, so that catch-up shows the records as they stood before
  // these messages. They are stamped from the time of the restore, not from when they were
  // published.
  std::vector<link_message> waiting = std::move(me.waiting);
  me.waiting.clear();
  for (const link_message& message : waiting) deliver(message);
}

}  // namespace online::testing
