// The stream an online set runs over once the players' keys are bound (see
// peer_stream.h): data numbered and acknowledged, sent again until the other
// player has it, an acknowledgement at least every beat that is the
// heartbeat too, the other player's presence, and the archive of a player's
// data that a watcher who comes late asks for. The handshakes that bind the
// keys are here as well, over any message_link and any clock, so that tests
// run them over a link of their own on a clock they move.
//
// Everything happens on the caller's thread, in receive() (and a little in
// send()): a set calls receive() at least every beat, or the other side
// takes it for absent.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/online/match_code.h"
#include "hosts/online/match_session.h"
#include "hosts/online/message_link.h"
#include "hosts/online/online_envelope.h"
#include "hosts/online/peer_stream.h"

namespace online {

struct session_timing {
  std::chrono::milliseconds beat{1000};          // an ack at least this often
  std::chrono::milliseconds ack_delay{20};       // data read is acknowledged within this
  int missed_beats = 3;                          // absent after this many beats unheard
  std::chrono::milliseconds resend_after{1000};  // unacknowledged data goes again
  std::chrono::milliseconds ask_again{250};      // the same gap asked about no sooner
  std::chrono::milliseconds join_again{2000};    // a join with no welcome goes again
  // Absent this long is gone; also how long a guest or a watcher looks for the match.
  std::chrono::milliseconds absent_timeout{std::chrono::seconds(60)};
  // A player keeps the data it sent (for resends and for watchers) up to
  // this many bytes of messages; the oldest acknowledged go first.
  std::size_t max_kept_bytes = std::size_t{16} << 20;
  std::size_t max_answer = 256;   // data messages in one answer to a watcher
  std::size_t max_resend = 64;    // data messages sent again at once, unasked
  // ... and for one resend the other asked for: it must outrun what the
  // sender adds meanwhile, or a receiver that fell far behind (a long cut
  // with the sender playing on) never catches up.
  std::size_t max_asked_resend = 1024;
  std::uint64_t max_bad = 10000;  // bad messages the set bears before it stops
  // steady_clock's when empty.
  std::function<peer_stream::clock::time_point()> now;
};

// The envelope's sender role, by a name the session's role() does not hide.
using sender_role = role;

// Why the session dropped what it dropped, beside the envelope reader's counts.
struct session_counts {
  reader_counts reader;
  std::uint64_t foreign_records = 0;   // hello, join or welcome records that bind nothing
  std::uint64_t bad_controls = 0;      // signed acks or resends whose payload does not read
  std::uint64_t bad_requests = 0;      // watchers' requests that do not read
  std::uint64_t limited_requests = 0;  // watchers' requests over the rate a player answers
  std::uint64_t resent = 0;            // data messages sent again
  std::uint64_t published = 0;         // messages given to the link
  std::uint64_t published_bytes = 0;   // their bytes, topics included
  // What counts towards max_bad: messages nobody of the match made.
  std::uint64_t bad() const {
    return reader.oversized + reader.malformed + reader.version + reader.sender + reader.signature + foreign_records +
           bad_controls + bad_requests;
  }
};

// The keys of a match once the handshake has bound them, and the records that did.
struct bound_match {
  std::string match_id;
  match_role role = match_role::host;
  key_pair own;  // a watcher's is unused
  public_key host_key{}, guest_key{};
  bytes hello, join, welcome;         // as the broker keeps them
  std::string watch_nonce;            // a watcher's: where the players answer it
  std::uint64_t foreign_records = 0;  // counted during the handshake
};

class session final : public peer_stream {
 public:
  session(std::unique_ptr<message_link> link, bound_match match, session_timing timing,
          std::vector<link_message> pending = {});
  ~session() override;

  match_role role() const override { return match_.role; }
  void send(bytes payload) override;
  std::vector<peer_payload> receive(clock::time_point deadline) override;
  peer_state other_state() const override;
  bool other_has_everything() const override { return acked_ + 1 >= next_sequence_; }
  clock::time_point absent_since() const override;
  void leave() override;
  std::string trouble() const override;

  const session_counts& counts() const { return counts_; }
  // The data messages this side has sent, and how many of them the other player has.
  std::uint32_t sent() const { return next_sequence_ - 1; }
  std::uint32_t acknowledged() const { return acked_; }

 private:
  struct peer {
    sender_role who = sender_role::host;
    clock::time_point last_heard;
    std::uint32_t connection = 0;  // the latest the peer told of in an ack
    std::uint32_t will = 0;        // the connection a will said is lost (0: none)
    bool left = false;
    bool timed_out = false;
    std::uint32_t known_next = 1;  // data the peer has sent at least up to here (a watcher's view)
    std::uint32_t asked_from = 0;  // the last gap asked about
    clock::time_point asked_at{};
    std::map<std::uint32_t, bytes> early;  // signed data past a gap, as it came
  };
  struct kept_message {
    bytes sealed;
    bool resent = false;
    clock::time_point resent_at{};
  };

  clock::time_point now() const { return timing_.now ? timing_.now() : clock::now(); }
  bool is_player() const { return match_.role != match_role::watcher; }
  sender_role own_role() const { return match_.role == match_role::guest ? sender_role::guest : sender_role::host; }
  peer* peer_of(sender_role who);
  const peer* worst_peer() const;
  peer_state state_of(const peer& p, clock::time_point at) const;

  void put(const std::string& topic, bytes payload, bool retain = false);
  void seal_control(kind what, bytes payload);
  void send_ack();
  void ack_soon(clock::time_point at);
  void resend_from(std::uint32_t from, std::size_t at_most, clock::time_point at, bool even_if_recent = false);
  void answer_watcher(const link_message& message);
  void ask_watched(clock::time_point at);
  void handle(const link_message& message, std::vector<peer_payload>& out);
  void handle_record(const link_message& message, std::string_view leaf);
  void heard(peer& p, clock::time_point at);
  void ask_for_gap(peer& p, clock::time_point at);
  void take_early(peer& p, std::vector<peer_payload>& out);
  void service(clock::time_point at);
  clock::time_point next_wake(clock::time_point at, clock::time_point deadline) const;

  std::unique_ptr<message_link> link_;
  bound_match match_;
  session_timing timing_;
  envelope_reader reader_;
  session_counts counts_;
  std::vector<peer_payload> ready_;  // taken before the first receive
  std::vector<peer> peers_;
  std::string data_topic_;

  // What this player sent: messages first_kept_ .. next_sequence_ - 1.
  std::deque<kept_message> kept_;
  std::size_t kept_bytes_ = 0;
  std::uint32_t first_kept_ = 1, next_sequence_ = 1;
  std::uint32_t acked_ = 0;  // the other player has every message up to this one
  std::uint32_t unpublished_from_ = 0;  // the first sent while the link was down (0: none)
  clock::time_point last_full_send_{};
  std::uint32_t resend_from_ = 0;
  clock::time_point resend_at_{};
  std::uint32_t control_ = 0;
  clock::time_point last_control_{};
  clock::time_point last_answer_{};
  clock::time_point last_record_again_{};
  clock::time_point last_want_{};
  std::uint32_t connections_seen_ = 0;
  bool need_ack_ = false;
  clock::time_point ack_due_{};
  bool left_ = false;
  bool overflow_ = false;
};

// The handshakes, over a link made for the role (player_link_options) and not
// yet connected: the host's waits for a join until cancelled; a guest's and a
// watcher's look for the match for timing.absent_timeout.
std::unique_ptr<session> host_over(std::unique_ptr<message_link> link, const match_code& code, const key_pair& keys,
                                   const session_timing& timing, const std::function<void(const match_codes&)>& waiting,
                                   const std::function<bool()>& cancelled, std::string& failure);
std::unique_ptr<session> join_over(std::unique_ptr<message_link> link, const match_code& code, const key_pair& keys,
                                   const session_timing& timing, const std::function<bool()>& cancelled,
                                   std::string& failure);
// The watcher's link subscribes to the answers of its own nonce.
std::unique_ptr<session> watch_over(std::unique_ptr<message_link> link, const watch_code& code,
                                    const std::string& nonce, const session_timing& timing,
                                    const std::function<bool()>& cancelled, std::string& failure);

// A player's link: its client id and its last will, numbered by connection.
mqtt_options player_link_options(const broker_address& broker, const std::string& match_id, sender_role who,
                                 const key_pair& keys);
// A watcher's request names where the players answer: watch_nonce_length
// characters of code_alphabet.
inline constexpr std::size_t watch_nonce_length = 16;
std::string new_watch_nonce();
std::string watcher_client_id(const std::string& match_id, const std::string& nonce);
// cannonix/1/<match id>/want: watchers' requests; .../watch/<nonce>: the players' answers.
std::string want_topic(const std::string& match_id);
std::string answer_topic(const std::string& match_id, const std::string& nonce);

}  // namespace online
