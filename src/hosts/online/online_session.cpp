#include "hosts/online/online_session.h"

#include <algorithm>

#include "hosts/online/online_trust.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using time_point = peer_stream::clock::time_point;

constexpr std::uint8_t want_format = 1;
constexpr std::size_t want_size = 1 + watch_nonce_length + 4 + 4;
// How often a wait that cannot send yet (the link is down) looks again.
constexpr auto down_wake = 100ms;
// How long leaving gives the link to put its last messages out.
constexpr auto leave_flush = 50ms;
// Data ahead of a gap held for it, per sender.
constexpr std::uint32_t max_early = 256;

void put_be32(bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t be32(const bytes& in, std::size_t at) {
  return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) | (std::uint32_t{in[at + 2]} << 8) |
         in[at + 3];
}

sender_role other_role(sender_role who) { return who == sender_role::host ? sender_role::guest : sender_role::host; }
match_role as_match_role(sender_role who) { return who == sender_role::host ? match_role::host : match_role::guest; }

bool in_alphabet(char c) { return code_alphabet.find(c) != std::string_view::npos; }

// Where under the match's prefix a topic points.
enum class place { other, want, record, stream };
place place_of(const std::string& topic, const std::string& prefix, std::string_view* record_leaf) {
  if (!topic.starts_with(prefix)) return place::other;
  std::string_view rest = std::string_view(topic).substr(prefix.size());
  if (rest == "want") return place::want;
  if (rest.starts_with("watch/")) return place::stream;
  for (std::string_view role_part : {"host/", "guest/"}) {
    if (!rest.starts_with(role_part)) continue;
    std::string_view leaf = rest.substr(role_part.size());
    if (leaf == hello_leaf || leaf == join_leaf || leaf == welcome_leaf) {
      *record_leaf = leaf;
      return place::record;
    }
    return place::stream;
  }
  return place::other;
}

time_point clock_now(const session_timing& timing) { return timing.now ? timing.now() : peer_stream::clock::now(); }

// Waits on the link for a little while, asking cancelled() at least every 200 ms.
std::vector<link_message> wait_a_little(message_link& link, const session_timing& timing, time_point until) {
  return link.poll(std::min(until, clock_now(timing) + 200ms));
}

}  // namespace

std::string new_watch_nonce() {
  std::string out;
  for (std::size_t i = 0; i < watch_nonce_length; ++i) out += code_alphabet[random_below(32)];
  return out;
}

std::string watcher_client_id(const std::string& match_id, const std::string& nonce) {
  return "cx-" + match_id + "-watch-" + nonce;
}

std::string want_topic(const std::string& match_id) { return topic_prefix(match_id) + "/want"; }

std::string answer_topic(const std::string& match_id, const std::string& nonce) {
  return topic_prefix(match_id) + "/watch/" + nonce;
}

mqtt_options player_link_options(const broker_address& broker, const std::string& match_id, sender_role who,
                                 const key_pair& keys) {
  mqtt_options options;
  options.broker = broker;
  options.client_id = "cx-" + match_id + (who == sender_role::host ? "-host" : "-guest");
  options.will_topic = topic(match_id, who, gone_leaf);
  options.will = [match_id, who, keys](std::uint32_t connection) { return make_gone(match_id, who, connection, keys); };
  return options;
}

session::session(std::unique_ptr<message_link> link, bound_match match, session_timing timing,
                 std::vector<link_message> pending)
    : link_(std::move(link)), match_(std::move(match)), timing_(std::move(timing)), reader_(match_.match_id) {
  const time_point at = now();
  for (sender_role who : {sender_role::guest, sender_role::host}) {
    if (match_.role == as_match_role(who)) continue;
    reader_.trust(who, who == sender_role::host ? match_.host_key : match_.guest_key);
    peer p;
    p.who = who;
    p.last_heard = at;
    peers_.push_back(std::move(p));
  }
  data_topic_ = topic(match_.match_id, own_role(), data_leaf);
  last_control_ = at;
  last_full_send_ = at;
  connections_seen_ = link_->connections();
  counts_.foreign_records = match_.foreign_records;
  for (const link_message& message : pending) handle(message, ready_);
  counts_.reader = reader_.counts();
}

session::~session() {
  if (is_player()) leave();
}

session::peer* session::peer_of(sender_role who) {
  for (peer& p : peers_)
    if (p.who == who) return &p;
  return nullptr;
}

peer_state session::state_of(const peer& p, time_point at) const {
  if (p.left || p.timed_out || at - p.last_heard > timing_.absent_timeout) return peer_state::gone;
  if (p.will != 0 || at - p.last_heard > timing_.beat * timing_.missed_beats) return peer_state::absent;
  return peer_state::present;
}

const session::peer* session::worst_peer() const {
  const time_point at = now();
  const peer* worst = &peers_.front();
  for (const peer& p : peers_)
    if (state_of(p, at) > state_of(*worst, at)) worst = &p;
  return worst;
}

peer_state session::other_state() const { return state_of(*worst_peer(), now()); }

peer_stream::clock::time_point session::absent_since() const { return worst_peer()->last_heard; }

std::string session::trouble() const {
  if (overflow_) return "Too much of this side's play is waiting for the other player.";
  if (counts_.bad() > timing_.max_bad)
    return "Too many bad messages on this match's topics (" + std::to_string(counts_.bad()) +
           "): someone else is sending there.";
  const peer& p = *worst_peer();
  if (state_of(p, now()) != peer_state::gone) return "";
  const std::string who = is_player() ? "The other player" : p.who == sender_role::host ? "The host" : "The guest";
  if (p.left) return who + " left the set.";
  return who + " was not heard from for " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timing_.absent_timeout).count()) + " s.";
}

void session::put(const std::string& topic, bytes payload, bool retain) {
  ++counts_.published;
  counts_.published_bytes += payload.size() + topic.size();
  link_->publish(topic, std::move(payload), retain);
}

void session::seal_control(kind what, bytes payload) {
  const bytes sealed =
      seal({protocol_version, what, own_role(), ++control_, std::move(payload)}, match_.match_id, match_.own);
  put(data_topic_, sealed);
  last_control_ = now();
}

void session::send_ack() {
  bytes payload;
  put_be32(payload, reader_.expected(other_role(own_role())));
  put_be32(payload, link_->connections());
  seal_control(kind::ack, std::move(payload));
  need_ack_ = false;
}

// Data in quick succession shares one ack: the sender resends only after a
// second without one, so a short delay costs nothing and saves a message a payload.
void session::ack_soon(time_point at) {
  if (!is_player() || need_ack_) return;
  need_ack_ = true;
  ack_due_ = at + timing_.ack_delay;
}

// A message goes again at most once a resend_after (but at once on a new
// connection): on a slow link the other asks again before the answer has
// come, and answering each request in full fills the link with copies of
// what is still on its way, so that everything comes later still.
void session::resend_from(std::uint32_t from, std::size_t at_most, time_point at, bool even_if_recent) {
  if (!link_->connected()) return;  // all of it goes again on reconnection
  from = std::max({from, first_kept_, acked_ + 1});
  for (std::uint32_t n = from; n < next_sequence_ && at_most > 0; ++n, --at_most) {
    kept_message& kept = kept_[n - first_kept_];
    if (!even_if_recent && kept.resent && at - kept.resent_at < timing_.resend_after) continue;
    put(data_topic_, kept.sealed);
    kept.resent = true;
    kept.resent_at = at;
    ++counts_.resent;
  }
}

void session::send(bytes payload) {
  if (!is_player() || left_) return;
  bytes sealed =
      seal({protocol_version, kind::data, own_role(), next_sequence_, std::move(payload)}, match_.match_id, match_.own);
  if (sealed.empty()) return;  // over max_payload: the game's side never makes one
  const time_point at = now();
  if (acked_ + 1 == next_sequence_) last_full_send_ = at;
  if (link_->connected()) {
    put(data_topic_, sealed);
  } else if (unpublished_from_ == 0) {
    unpublished_from_ = next_sequence_;
  }
  ++next_sequence_;
  kept_bytes_ += sealed.size();
  kept_.push_back({std::move(sealed)});
  // The oldest go first, once the other player has them; what it lacks stays.
  while (kept_bytes_ > timing_.max_kept_bytes && first_kept_ <= acked_) {
    kept_bytes_ -= kept_.front().sealed.size();
    kept_.pop_front();
    ++first_kept_;
  }
  if (kept_bytes_ > timing_.max_kept_bytes) overflow_ = true;
  service(at);
}

void session::heard(peer& p, time_point at) {
  if (at - p.last_heard > timing_.absent_timeout) p.timed_out = true;
  p.last_heard = at;
}

void session::answer_watcher(const link_message& message) {
  const bytes& want = message.payload;
  if (want.size() != want_size || want[0] != want_format ||
      !std::all_of(want.begin() + 1, want.begin() + 1 + watch_nonce_length,
                   [](std::uint8_t c) { return in_alphabet(static_cast<char>(c)); })) {
    ++counts_.bad_requests;
    return;
  }
  const time_point at = now();
  if (last_answer_ != time_point{} && at - last_answer_ < timing_.ask_again / 2) {
    ++counts_.limited_requests;
    return;
  }
  if (!link_->connected() || left_) return;  // the watcher asks again
  last_answer_ = at;
  const std::string nonce(want.begin() + 1, want.begin() + 1 + watch_nonce_length);
  const std::string to = answer_topic(match_.match_id, nonce);
  const std::uint32_t from = std::max(be32(want, own_role() == sender_role::host ? 17 : 21), first_kept_);
  std::size_t left = timing_.max_answer;
  for (std::uint32_t n = from; n < next_sequence_ && left > 0; ++n, --left) put(to, kept_[n - first_kept_].sealed);
}

void session::ask_watched(time_point at) {
  const bool first = last_want_ == time_point{};
  if (!first && at - last_want_ < timing_.ask_again) return;
  bool stuck = first;
  for (peer& p : peers_) {
    const std::uint32_t expected = reader_.expected(p.who);
    if (expected >= p.known_next) {
      p.asked_at = time_point{};
      continue;
    }
    // A gap that has not moved for a while: what is under way would have come.
    if (p.asked_at == time_point{} || p.asked_from != expected) {
      p.asked_from = expected;
      p.asked_at = at;
    } else if (at - p.asked_at >= timing_.ask_again) {
      stuck = true;
    }
  }
  if (!stuck || !link_->connected()) return;
  bytes want{want_format};
  want.insert(want.end(), match_.watch_nonce.begin(), match_.watch_nonce.end());
  put_be32(want, reader_.expected(sender_role::host));
  put_be32(want, reader_.expected(sender_role::guest));
  put(want_topic(match_.match_id), std::move(want));
  last_want_ = at;
  for (peer& p : peers_) p.asked_at = at;
}

void session::handle_record(const link_message& message, std::string_view leaf) {
  if (message.payload.empty()) return;  // the host clearing its records as it leaves
  const time_point at = now();
  const bool again = !left_ && at - last_record_again_ >= timing_.ask_again;
  if (leaf == hello_leaf || leaf == welcome_leaf) {
    const bytes& mine = leaf == hello_leaf ? match_.hello : match_.welcome;
    if (message.payload == mine) return;
    ++counts_.foreign_records;
    // Someone overwrote the host's record on the broker: the host puts it back.
    if (match_.role == match_role::host && again) {
      put(topic(match_.match_id, sender_role::host, leaf), mine, true);
      last_record_again_ = at;
    }
    return;
  }
  if (match_.role != match_role::host) return;
  if (message.payload != match_.join) {
    ++counts_.foreign_records;
    return;
  }
  // The guest's join again: it has not seen the welcome.
  heard(*peer_of(sender_role::guest), at);
  if (again) {
    put(topic(match_.match_id, sender_role::host, welcome_leaf), match_.welcome, true);
    last_record_again_ = at;
  }
}

void session::handle(const link_message& message, std::vector<peer_payload>& out) {
  std::string_view leaf;
  switch (place_of(message.topic, topic_prefix(match_.match_id) + "/", &leaf)) {
    case place::other: return;
    case place::want:
      if (is_player()) answer_watcher(message);
      return;
    case place::record: handle_record(message, leaf); return;
    case place::stream: break;
  }
  const time_point at = now();
  const reader_counts before = reader_.counts();
  std::optional<envelope> got = reader_.read(message.payload);
  counts_.reader = reader_.counts();
  if (!got) {
    const reader_counts& after = reader_.counts();
    if (after.out_of_order == before.out_of_order && after.replayed == before.replayed) return;
    // Signed by the match: a gap to fill, or data the other keeps sending because our ack went missing.
    std::optional<envelope> seen = unpack(message.payload);
    peer* p = peer_of(seen->sender);
    if (!p || seen->kind != kind::data) return;
    if (after.replayed != before.replayed) {
      ack_soon(at);
      return;
    }
    p->known_next = std::max(p->known_next, seen->sequence + 1);
    const std::uint32_t expected = reader_.expected(p->who);
    // Held until the gap before it is filled, so that only the gap is sent again.
    if (seen->sequence - expected <= max_early && p->early.size() < max_early)
      p->early.emplace(seen->sequence, message.payload);
    if (is_player()) ask_for_gap(*p, at);  // the watcher asks at its service
    return;
  }
  peer& p = *peer_of(got->sender);
  const bool control = got->kind == kind::ack || got->kind == kind::resend;
  if (control && got->payload.size() != 8) {
    ++counts_.bad_controls;
    return;
  }
  if (got->kind != kind::gone) heard(p, at);
  // An ack's next expected and connection, a resend's range.
  const std::uint32_t first = control ? be32(got->payload, 0) : 0, second = control ? be32(got->payload, 4) : 0;
  switch (got->kind) {
    case kind::data:
      p.known_next = std::max(p.known_next, got->sequence + 1);
      out.push_back({as_match_role(got->sender), std::move(got->payload)});
      ack_soon(at);
      take_early(p, out);
      break;
    case kind::gone:
      // A will of a connection older than the one the peer told of since is stale.
      if (got->sequence >= p.connection) p.will = std::max(p.will, got->sequence);
      break;
    case kind::ack:
      p.connection = std::max(p.connection, second);
      if (p.will != 0 && p.connection > p.will) p.will = 0;
      if (is_player()) {
        const std::uint32_t has = std::min(first - 1, next_sequence_ - 1);
        if (first >= 1 && has > acked_) {
          acked_ = has;
          last_full_send_ = at;
        }
      } else if (peer* other = peer_of(other_role(got->sender))) {
        other->known_next = std::max(other->known_next, first);
      }
      break;
    case kind::resend:
      if (!is_player() || first == 0) break;
      acked_ = std::max(acked_, std::min(first - 1, next_sequence_ - 1));
      if (first != resend_from_ || at - resend_at_ >= timing_.ask_again) {
        // A gap before what the other holds, or, with nothing held (all it
        // saw was too far ahead), everything from there.
        resend_from(first,
                    second > first ? std::min<std::size_t>(second - first, timing_.max_asked_resend)
                                   : timing_.max_asked_resend,
                    at);
        resend_from_ = first;
        resend_at_ = at;
        last_full_send_ = at;
      }
      break;
    case kind::leave: p.left = true; break;
    default: break;
  }
}

void session::ask_for_gap(peer& p, time_point at) {
  const std::uint32_t expected = reader_.expected(p.who);
  if (p.asked_from == expected && at - p.asked_at < timing_.ask_again) return;
  bytes range;
  put_be32(range, expected);
  put_be32(range, p.early.empty() ? 0 : p.early.begin()->first);
  seal_control(kind::resend, std::move(range));
  p.asked_from = expected;
  p.asked_at = at;
}

void session::take_early(peer& p, std::vector<peer_payload>& out) {
  const std::uint32_t expected = reader_.expected(p.who);
  p.early.erase(p.early.begin(), p.early.lower_bound(expected));
  while (!p.early.empty() && p.early.begin()->first == reader_.expected(p.who)) {
    bytes message = std::move(p.early.begin()->second);
    p.early.erase(p.early.begin());
    std::optional<envelope> got = reader_.read(message);
    if (!got) break;
    out.push_back({as_match_role(got->sender), std::move(got->payload)});
  }
  counts_.reader = reader_.counts();
}

void session::service(time_point at) {
  if (left_) return;
  for (peer& p : peers_)
    if (at - p.last_heard > timing_.absent_timeout) p.timed_out = true;
  if (!link_->connected()) return;
  const bool reconnected = link_->connections() != connections_seen_;
  connections_seen_ = link_->connections();
  if (!is_player()) {
    if (reconnected) last_want_ = time_point{};
    ask_watched(at);
    return;
  }
  // Back on the broker: what the other lacks goes again now, and so does a beat.
  if (reconnected || (acked_ + 1 < next_sequence_ && at - last_full_send_ >= timing_.resend_after)) {
    resend_from(acked_ + 1, timing_.max_resend, at, reconnected);
    last_full_send_ = at;
  }
  // What was sent while the link was down never went out: all of it now,
  // in order, or the other sees a gap only when the next data comes.
  if (reconnected && unpublished_from_ != 0) {
    resend_from(unpublished_from_, timing_.max_asked_resend, at, true);
    unpublished_from_ = 0;
  }
  if (reconnected || (need_ack_ && at >= ack_due_) || at - last_control_ >= timing_.beat) send_ack();
  // Data the other has sent and this side lacks, with nothing after it
  // coming to show the gap (the other waits for this side, or what came
  // after it was too far ahead to hold): asked for, not left to the other's
  // resend of 64 a second.
  for (peer& p : peers_)
    if (p.known_next > reader_.expected(p.who)) ask_for_gap(p, at);
}

time_point session::next_wake(time_point at, time_point deadline) const {
  time_point wake = deadline;
  if (!link_->connected()) {
    wake = std::min(wake, at + down_wake);
  } else if (is_player() && !left_) {
    wake = std::min(wake, last_control_ + timing_.beat);
    if (need_ack_) wake = std::min(wake, ack_due_);
    if (acked_ + 1 < next_sequence_) wake = std::min(wake, last_full_send_ + timing_.resend_after);
    for (const peer& p : peers_)
      if (p.known_next > reader_.expected(p.who)) wake = std::min(wake, p.asked_at + timing_.ask_again);
  } else if (!is_player()) {
    wake = std::min(wake, at + timing_.ask_again);
  }
  return std::max(wake, std::min(deadline, at + 1ms));
}

std::vector<peer_payload> session::receive(time_point deadline) {
  std::vector<peer_payload> out = std::move(ready_);
  ready_.clear();
  // A look with its deadline already past still takes what has come: a
  // machine that drives only looks, and must see the other's acks (or it
  // sends everything again every second) and what the other sent.
  for (bool first = true;; first = false) {
    const time_point at = now();
    service(at);
    if (!out.empty() || (at >= deadline && !first)) break;
    for (const link_message& message : link_->poll(next_wake(at, deadline))) handle(message, out);
  }
  return out;
}

void session::leave() {
  if (left_) return;
  if (is_player()) {
    seal_control(kind::leave, {});
    if (match_.role == match_role::host) {
      put(topic(match_.match_id, sender_role::host, hello_leaf), {}, true);
      put(topic(match_.match_id, sender_role::host, welcome_leaf), {}, true);
    }
  }
  left_ = true;
  if (link_->connected()) link_->poll(now() + leave_flush);
}

// --- the handshakes ---

std::unique_ptr<session> host_over(std::unique_ptr<message_link> link, const match_code& code, const key_pair& keys,
                                   const session_timing& timing, const std::function<void(const match_codes&)>& waiting,
                                   const std::function<bool()>& cancelled, std::string& failure) {
  const std::string& id = code.match_id;
  bound_match match{id, match_role::host, keys, keys.public_half, {}, make_hello(code, keys), {}, {}, {}};
  const std::string hello_topic = topic(id, sender_role::host, hello_leaf),
                    join_topic = topic(id, sender_role::guest, join_leaf);
  link->subscribe(topic_prefix(id) + "/guest/#");
  // Its own records, to know the hello is on the broker and to put it back if someone overwrites it.
  link->subscribe(hello_topic);
  link->subscribe(topic(id, sender_role::host, welcome_leaf));
  link->subscribe(want_topic(id));
  link->publish(hello_topic, match.hello, true);
  const time_point start = clock_now(timing);
  bool told = false, ever_connected = false;
  while (true) {
    if (cancelled()) {
      link->publish(hello_topic, {}, true);
      if (link->connected()) link->poll(clock_now(timing) + leave_flush);
      failure = "Cancelled.";
      return nullptr;
    }
    ever_connected = ever_connected || link->connected();
    if (!ever_connected && clock_now(timing) - start > timing.absent_timeout) {
      failure = "The broker cannot be reached.";
      return nullptr;
    }
    std::vector<link_message> messages = wait_a_little(*link, timing, time_point::max());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const link_message& m = messages[i];
      if (m.topic == hello_topic) {
        if (m.payload == match.hello && !told) {
          told = true;
          waiting({format_code(code), format_code(watch_code_for(code, keys.public_half))});
        } else if (!m.payload.empty() && m.payload != match.hello) {
          ++match.foreign_records;
          link->publish(hello_topic, match.hello, true);
        }
        continue;
      }
      if (m.topic != join_topic) continue;
      std::optional<public_key> guest = check_join(m.payload, code, keys.public_half);
      if (!guest) {
        ++match.foreign_records;
        continue;
      }
      // A join can only follow the hello, but the codes are told before the set starts whatever came first.
      if (!told) waiting({format_code(code), format_code(watch_code_for(code, keys.public_half))});
      match.guest_key = *guest;
      match.join = m.payload;
      match.welcome = make_welcome(id, keys, *guest);
      link->publish(topic(id, sender_role::host, welcome_leaf), match.welcome, true);
      std::vector<link_message> rest(messages.begin() + static_cast<std::ptrdiff_t>(i) + 1, messages.end());
      auto out = std::make_unique<session>(std::move(link), std::move(match), timing, std::move(rest));
      return out;
    }
  }
}

namespace {

// The host's records as a guest or a watcher reads them while it binds the
// keys: the hello its own check takes, then the welcome the host's key
// signed (it may come first: retained messages come in any order). What
// else comes meanwhile is kept for the session, up to a bound: the rest is
// sent again.
class host_records {
 public:
  host_records(const std::string& match_id, std::function<std::optional<public_key>(byte_view)> check)
      : match_id_(match_id),
        hello_topic_(topic(match_id, role::host, hello_leaf)),
        welcome_topic_(topic(match_id, role::host, welcome_leaf)),
        check_(std::move(check)) {}

  // True once both are in; the match then has the host's records and keys.
  bool take(const link_message& m, bound_match& match) {
    if (m.topic == hello_topic_) {
      if (!match.hello.empty()) return false;
      if (std::optional<public_key> host = check_(m.payload)) {
        match.host_key = *host;
        match.hello = m.payload;
      } else if (!m.payload.empty()) {
        ++match.foreign_records;
      }
    } else if (m.topic == welcome_topic_) {
      if (!m.payload.empty()) welcome_ = m.payload;
    } else if (early.size() < max_early_messages) {
      early.push_back(m);
    }
    if (match.hello.empty() || welcome_.empty()) return false;
    std::optional<public_key> guest = check_welcome(welcome_, match_id_, match.host_key);
    if (!guest) {
      welcome_.clear();
      return false;
    }
    welcome_key = *guest;
    match.welcome = welcome_;
    return true;
  }
  static constexpr std::size_t max_early_messages = 4096;
  std::vector<link_message> early;
  public_key welcome_key{};

 private:
  std::string match_id_, hello_topic_, welcome_topic_;
  std::function<std::optional<public_key>(byte_view)> check_;
  bytes welcome_;
};

}  // namespace

std::unique_ptr<session> join_over(std::unique_ptr<message_link> link, const match_code& code, const key_pair& keys,
                                   const session_timing& timing, const std::function<bool()>& cancelled,
                                   std::string& failure) {
  const std::string& id = code.match_id;
  bound_match match{id, match_role::guest, keys, {}, keys.public_half, {}, {}, {}, {}};
  const std::string join_topic = topic(id, role::guest, join_leaf);
  link->subscribe(topic_prefix(id) + "/host/#");
  link->subscribe(want_topic(id));
  const time_point give_up = clock_now(timing) + timing.absent_timeout;
  bool ever_connected = false, joined = false;
  time_point joined_at{};
  host_records records(id, [&code](byte_view hello) { return check_hello(hello, code); });
  while (true) {
    if (cancelled()) {
      failure = "Cancelled.";
      return nullptr;
    }
    const time_point at = clock_now(timing);
    ever_connected = ever_connected || link->connected();
    if (at >= give_up) {
      failure = !ever_connected ? "The broker cannot be reached."
                : !joined       ? "No match with this code is waiting on the broker."
                                : "The host did not answer.";
      return nullptr;
    }
    if (joined && at - joined_at >= timing.join_again) {
      link->publish(join_topic, match.join);
      joined_at = at;
    }
    std::vector<link_message> messages =
        wait_a_little(*link, timing, joined ? std::min(give_up, joined_at + timing.join_again) : give_up);
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const bool bound = records.take(messages[i], match);
      if (!joined && !match.hello.empty()) {
        joined = true;
        match.join = make_join(code, match.host_key, keys);
        link->publish(join_topic, match.join);
        joined_at = clock_now(timing);
      }
      if (!bound) continue;
      if (records.welcome_key != keys.public_half) {
        failure = "Another player has joined this match.";
        return nullptr;
      }
      records.early.insert(records.early.end(), messages.begin() + static_cast<std::ptrdiff_t>(i) + 1, messages.end());
      return std::make_unique<session>(std::move(link), std::move(match), timing, std::move(records.early));
    }
  }
}

std::unique_ptr<session> watch_over(std::unique_ptr<message_link> link, const watch_code& code,
                                    const std::string& nonce, const session_timing& timing,
                                    const std::function<bool()>& cancelled, std::string& failure) {
  const std::string& id = code.match_id;
  bound_match match{id, match_role::watcher, {}, {}, {}, {}, {}, {}, nonce};
  link->subscribe(topic_prefix(id) + "/host/#");
  link->subscribe(topic_prefix(id) + "/guest/#");
  link->subscribe(answer_topic(id, nonce));
  const time_point give_up = clock_now(timing) + timing.absent_timeout;
  bool ever_connected = false;
  host_records records(id, [&code](byte_view hello) { return check_hello(hello, code); });
  while (true) {
    if (cancelled()) {
      failure = "Cancelled.";
      return nullptr;
    }
    ever_connected = ever_connected || link->connected();
    // Once the host is there, a watcher waits for its guest as long as the host does.
    if (match.hello.empty() && clock_now(timing) >= give_up) {
      failure = ever_connected ? "No match with this watch code is on the broker." : "The broker cannot be reached.";
      return nullptr;
    }
    std::vector<link_message> messages =
        wait_a_little(*link, timing, match.hello.empty() ? give_up : time_point::max());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (!records.take(messages[i], match)) continue;
      match.guest_key = records.welcome_key;
      records.early.insert(records.early.end(), messages.begin() + static_cast<std::ptrdiff_t>(i) + 1, messages.end());
      return std::make_unique<session>(std::move(link), std::move(match), timing, std::move(records.early));
    }
  }
}

}  // namespace online
