// The native side of online play for the page's tests (tests/web/online_*):
// reads one command a line on standard input and answers one line on
// standard output, so that codes, records and envelopes made by either side
// are read by the other, and a handshake runs over a real broker. Bytes go
// as hex ("-" for none).
//
//   code-new                                  ok CODE
//   code-read match|watch TEXTHEX             ok MATCHID BODY | problem NAME
//   code-format match|watch MATCHID BODY      ok CODE
//   keys [SEEDHEX]                            ok PUBLIC            (this peer's key pair from now on)
//   fingerprint PUBLIC                        ok FINGERPRINT
//   seal KIND ROLE SEQUENCE MATCHID PAYLOAD   ok MESSAGE           (signed with this peer's key)
//   reader MATCHID                            ok                   (a fresh reader)
//   trust ROLE PUBLIC                         ok
//   read MESSAGE                              accepted KIND ROLE SEQUENCE PAYLOAD | dropped REASON
//   hello CODE | join CODE HOST | welcome MATCHID GUEST | gone MATCHID ROLE N    ok MESSAGE
//   check-hello CODE MESSAGE | check-watch WATCHCODE MESSAGE
//   check-join CODE HOST MESSAGE | check-welcome MATCHID HOST MESSAGE            ok PUBLIC | refused
//   host-match URL SECONDS        match code: CODE, watch code: CODE, then connected GUEST HOST | failed WHY
//   join-match URL CODE SECONDS   connected HOST GUEST | failed WHY    (the other's key, then this peer's)
//   quit
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/online/match_code.h"
#include "hosts/online/message_link.h"
#include "hosts/online/online_envelope.h"
#include "hosts/online/online_trust.h"

namespace {

using namespace online;

// Each byte gives two lowercase digits, high half first, so {0x0a, 0xff} becomes "0aff". An empty
// value becomes "-" because words are split on spaces, and a field with nothing in it would shift
// the ones after it.
std::string hex(byte_view data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : data) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out.empty() ? "-" : out;
}

// Undoes hex(). Digits are taken in pairs and a lone last one is ignored, so "0aff1" gives {0x0a,
// 0xff}. The test is at + 1 < size rather than at < size - 1, which would wrap around on an empty
// string. The text must be hex digits: std::stoi throws on a pair that does not start with one.
bytes from_hex(const std::string& text) {
  bytes out;
  if (text == "-") return out;
  for (std::size_t at = 0; at + 1 < text.size(); at += 2) out.push_back(std::stoi(text.substr(at, 2), nullptr, 16));
  return out;
}

// The result has the full key length whatever the input: a short text leaves the remaining bytes
// zero and a long one is cut. No error is reported here.
public_key key_from_hex(const std::string& text) {
  public_key key{};
  bytes data = from_hex(text);
  std::copy_n(data.begin(), std::min(data.size(), key.size()), key.begin());
  return key;
}

// The names go out on the answer line, so they are part of the protocol and changing one breaks
// whoever compares them. With no default in the switch, a compiler can warn when an enumerator is
// added; "?" is left for a value outside the list.
std::string_view problem_name(code_problem problem) {
  switch (problem) {
    case code_problem::none: return "none";
    case code_problem::length: return "length";
    case code_problem::character: return "character";
    case code_problem::check: return "check";
    case code_problem::watch_code_given: return "watchCodeGiven";
    case code_problem::match_code_given: return "matchCodeGiven";
  }
  return "?";
}

// The reader's count that grew: why it dropped the message.
std::string_view reason(const reader_counts& before, const reader_counts& after) {
  // The first counter that grew decides, in this order. That names the cause only if `before` was
  // taken just ahead of a single read(), as the read command does; across several reads it would
  // report just one of the causes.
  if (after.oversized > before.oversized) return "oversized";
  if (after.malformed > before.malformed) return "malformed";
  if (after.version > before.version) return "version";
  if (after.sender > before.sender) return "sender";
  if (after.signature > before.signature) return "signature";
  if (after.replayed > before.replayed) return "replayed";
  if (after.out_of_order > before.out_of_order) return "outOfOrder";
  return "?";
}

// Null when the address does not parse; host() and join() both turn a null link into their failure
// line.
std::unique_ptr<message_link> open_link(const std::string& url, const std::string& match_id, role sender,
                                        const key_pair& keys) {
  auto broker = parse_broker_url(url);
  if (!broker) return nullptr;
  mqtt_options options;
  options.broker = *broker;
  // The role is part of the id because host and guest share the match id, and an MQTT broker
  // closes the older of two connections that use the same client id.
  options.client_id = "cx-" + match_id + (sender == role::host ? "-host" : "-guest");
  options.will_topic = topic(match_id, sender, gone_leaf);
  // The broker publishes an MQTT will when a connection ends without a proper goodbye. It is made
  // by a function because the signed message carries the connection's number. The captures are
  // copies: the link goes on using them after this function has returned.
  options.will = [match_id, sender, keys](std::uint32_t connection) {
    return make_gone(match_id, sender, connection, keys);
  };
  return open_mqtt_link(std::move(options));
}

// Lets what was published go out before the link goes.
void drain(message_link& link) { link.poll(link_clock::now() + std::chrono::milliseconds(500)); }

// The host's half of the handshake: put up a hello, wait for a join that checks out, answer with a
// welcome that names the guest's key. It blocks until then or until the deadline, and uses a key
// pair of its own, not the one set by the keys command.
void host(const std::string& url, int seconds) {
  match_code code = new_match_code();
  key_pair keys = new_key_pair();
  auto link = open_link(url, code.match_id, role::host, keys);
  if (!link) {
    std::cout << "failed not a broker address" << std::endl;
    return;
  }
  // Subscribed before the hello goes out, so that a guest who answers at once is heard.
  link->subscribe(topic_prefix(code.match_id) + "/guest/#");
  // The last argument asks the broker to retain the hello, so a guest who subscribes later still
  // gets it.
  link->publish(topic(code.match_id, role::host, hello_leaf), make_hello(code, keys), true);
  // std::endl flushes, which matters here: the codes must reach the driver while this function is
  // still waiting for the guest they are meant for.
  std::cout << "match code: " << format_code(code) << std::endl;
  // The watch code is made from the public key as well: in place of the secret it carries the
  // fingerprint of the host's key.
  std::cout << "watch code: " << format_code(watch_code_for(code, keys.public_half)) << std::endl;
  auto deadline = link_clock::now() + std::chrono::seconds(seconds);
  while (link_clock::now() < deadline) {
    for (const link_message& message : link->poll(deadline)) {
      if (message.topic != topic(code.match_id, role::guest, join_leaf)) continue;
      auto guest = check_join(message.payload, code, keys.public_half);
      // A join that fails its check is passed over, not taken as the end, so one made without the
      // right secret does not keep the right guest out.
      if (!guest) continue;
      link->publish(topic(code.match_id, role::host, welcome_leaf), make_welcome(code.match_id, keys, *guest), true);
      drain(*link);
      std::cout << "connected " << hex(*guest) << ' ' << hex(keys.public_half) << std::endl;
      return;
    }
  }
  std::cout << "failed no guest" << std::endl;
}

// The guest's half: learn the host's key from a hello that fits the code, send a join for that
// key, then wait for a welcome that names this peer's own key.
void join(const std::string& url, const std::string& text, int seconds) {
  code_problem problem = code_problem::none;
  auto code = parse_match_code(text, &problem);
  if (!code) {
    std::cout << "failed " << describe(problem) << std::endl;
    return;
  }
  key_pair keys = new_key_pair();
  auto link = open_link(url, code->match_id, role::guest, keys);
  if (!link) {
    std::cout << "failed not a broker address" << std::endl;
    return;
  }
  link->subscribe(topic_prefix(code->match_id) + "/host/#");
  std::optional<public_key> host_key;
  // Hello and welcome are both retained, and a welcome may be read first. It cannot be checked
  // without the host's key, so it waits here until a hello has given one.
  std::vector<bytes> early_welcomes;
  auto deadline = link_clock::now() + std::chrono::seconds(seconds);
  while (link_clock::now() < deadline) {
    for (const link_message& message : link->poll(deadline)) {
      // Only the first hello that passes is used. One that fails leaves host_key empty, so the
      // next is tried; once the key is set, later hellos match neither branch and no second join
      // is sent.
      if (message.topic == topic(code->match_id, role::host, hello_leaf) && !host_key) {
        host_key = check_hello(message.payload, *code);
        if (host_key) link->publish(topic(code->match_id, role::guest, join_leaf), make_join(*code, *host_key, keys));
      } else if (message.topic == topic(code->match_id, role::host, welcome_leaf)) {
        early_welcomes.push_back(message.payload);
      }
      if (!host_key) continue;
      for (const bytes& welcome : early_welcomes) {
        auto welcomed = check_welcome(welcome, code->match_id, *host_key);
        // A welcome can be valid and still name another guest, so the key inside it is compared
        // too. One for somebody else does not end the wait.
        if (welcomed && *welcomed == keys.public_half) {
          std::cout << "connected " << hex(*host_key) << ' ' << hex(keys.public_half) << std::endl;
          return;
        }
      }
      // What is left was checked against a host key that no longer changes and would fail again,
      // so it is not kept for the next message.
      early_welcomes.clear();
    }
  }
  // The two reasons tell how far it got: "no hello" means that no hello fitted the code, "no
  // welcome" that the join was sent but not confirmed to this key.
  std::cout << "failed " << (host_key ? "no welcome" : "no hello") << std::endl;
}

}  // namespace

// Only `self` and `reader` last from one line to the next. The loop ends at quit or at the end of
// the input, so closing the pipe also stops the process.
int main() {
  // Comes before anything that needs keys, the pair on the next line being the first.
  if (!crypto_ready()) return 1;
  key_pair self = new_key_pair();
  std::unique_ptr<envelope_reader> reader;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    // Takes the next word of the line, or an empty one when none is left. Each call moves the
    // stream on, and C++ does not fix the order in which a call's arguments are evaluated, so a
    // command with several words reads them into variables first and has at most one arg() inside
    // a call.
    auto arg = [&in] {
      std::string word;
      in >> word;
      return word;
    };
    auto answer = [](std::optional<public_key> key) {
      std::cout << (key ? "ok " + hex(*key) : std::string("refused")) << std::endl;
    };
    // Every word but "guest" counts as the host, a missing one included.
    auto role_of = [](const std::string& word) { return word == "guest" ? role::guest : role::host; };
    // A code that does not parse becomes an empty one instead of an error, so that the command
    // still goes on to give its one answer.
    auto read_code = [](const std::string& text) { return parse_match_code(text).value_or(match_code{}); };
    if (command == "quit") break;
    if (command == "code-new") {
      std::cout << "ok " << format_code(new_match_code()) << std::endl;
    } else if (command == "code-read") {
      std::string which = arg();
      // The typed text comes as hex because it may hold spaces or other bytes that would break up
      // the command line. `typed` is only a view, so `text` has to stay alive beside it.
      bytes text = from_hex(arg());
      std::string_view typed(reinterpret_cast<const char*>(text.data()), text.size());
      code_problem problem = code_problem::none;
      if (which == "match") {
        auto code = parse_match_code(typed, &problem);
        if (code) std::cout << "ok " << code->match_id << ' ' << code->secret << std::endl;
      } else {
        auto code = parse_watch_code(typed, &problem);
        if (code) std::cout << "ok " << code->match_id << ' ' << code->fingerprint << std::endl;
      }
      // Counts on the parser to leave `problem` at none when it succeeds and to set it when it
      // fails; that is what makes it exactly one answer line.
      if (problem != code_problem::none) std::cout << "problem " << problem_name(problem) << std::endl;
    } else if (command == "code-format") {
      // The body is the secret for a match code and the fingerprint for a watch code. Any first
      // word but "match" means watch.
      std::string which = arg(), match_id = arg(), body = arg();
      std::cout << "ok "
                << (which == "match" ? format_code(match_code{match_id, body})
                                     : format_code(watch_code{match_id, body}))
                << std::endl;
    } else if (command == "keys") {
      std::string seed = arg();
      if (seed.empty()) {
        self = new_key_pair();
      } else {
        // A seed always fills 32 bytes: "0102" gives 1, 2 and thirty zeros, and anything past 32
        // bytes is ignored. The same seed gives the same pair, so a test can rely on known keys.
        std::array<std::uint8_t, 32> bytes_of_seed{};
        bytes given = from_hex(seed);
        std::copy_n(given.begin(), std::min(given.size(), bytes_of_seed.size()), bytes_of_seed.begin());
        self = key_pair_from_seed(bytes_of_seed);
      }
      std::cout << "ok " << hex(self.public_half) << std::endl;
    } else if (command == "fingerprint") {
      std::cout << "ok " << fingerprint(key_from_hex(arg())) << std::endl;
    } else if (command == "seal") {
      // The number is cast without a check against the known kinds, so a caller can also have a
      // message sealed whose kind has no name.
      int what = std::stoi(arg());
      role sender = role_of(arg());
      std::uint32_t sequence = static_cast<std::uint32_t>(std::stoul(arg()));
      std::string match_id = arg();
      envelope message{protocol_version, static_cast<kind>(what), sender, sequence, from_hex(arg())};
      std::cout << "ok " << hex(seal(message, match_id, self)) << std::endl;
    } else if (command == "reader") {
      // The old reader goes together with the keys it trusted and its counts, so trust has to be
      // given again after this.
      reader = std::make_unique<envelope_reader>(arg());
      std::cout << "ok" << std::endl;
    } else if (command == "trust" && reader) {
      // With no reader made yet, trust and read fail the condition of their branch and fall
      // through to the error answer.
      role sender = role_of(arg());
      reader->trust(sender, key_from_hex(arg()));
      std::cout << "ok" << std::endl;
    } else if (command == "read" && reader) {
      // Has to be a copy: with a reference to live counts, reason() would see the same numbers on
      // both sides.
      reader_counts before = reader->counts();
      auto message = reader->read(from_hex(arg()));
      if (message)
        std::cout << "accepted " << int(message->kind) << ' ' << (message->sender == role::host ? "host" : "guest")
                  << ' ' << message->sequence << ' ' << hex(message->payload) << std::endl;
      else
        std::cout << "dropped " << reason(before, reader->counts()) << std::endl;
    } else if (command == "hello") {
      std::cout << "ok " << hex(make_hello(read_code(arg()), self)) << std::endl;
    } else if (command == "join") {
      match_code code = read_code(arg());
      std::cout << "ok " << hex(make_join(code, key_from_hex(arg()), self)) << std::endl;
    } else if (command == "welcome") {
      std::string match_id = arg();
      // This peer's key pair stands for the host in hello and welcome, and for the guest in join;
      // the word on the line is the other side's key.
      std::cout << "ok " << hex(make_welcome(match_id, self, key_from_hex(arg()))) << std::endl;
    } else if (command == "gone") {
      std::string match_id = arg();
      role sender = role_of(arg());
      std::cout << "ok " << hex(make_gone(match_id, sender, static_cast<std::uint32_t>(std::stoul(arg())), self))
                << std::endl;
    } else if (command == "check-hello") {
      match_code code = read_code(arg());
      answer(check_hello(from_hex(arg()), code));
    } else if (command == "check-watch") {
      watch_code code = parse_watch_code(arg()).value_or(watch_code{});
      // The overload for a watch code, which has no secret to check the hello by, only the
      // fingerprint of the host's key.
      answer(check_hello(from_hex(arg()), code));
    } else if (command == "check-join") {
      match_code code = read_code(arg());
      public_key host_key = key_from_hex(arg());
      answer(check_join(from_hex(arg()), code, host_key));
    } else if (command == "check-welcome") {
      std::string match_id = arg();
      public_key host_key = key_from_hex(arg());
      answer(check_welcome(from_hex(arg()), match_id, host_key));
    } else if (command == "host-match") {
      // Runs to its end before the next line is read, so the driver can send nothing else to this
      // process meanwhile. The same goes for join-match.
      std::string url = arg();
      host(url, std::stoi(arg()));
    } else if (command == "join-match") {
      std::string url = arg(), code = arg();
      join(url, code, std::stoi(arg()));
    } else {
      // Unknown commands and blank lines get an answer as well, so a driver that waits for one
      // line per command does not hang.
      std::cout << "error " << line << std::endl;
    }
  }
  return 0;
}
