// The broker's address as a player writes it. The window and the headless
// host speak MQTT over TCP; the page can only open WebSockets.
#include <algorithm>

#include "hosts/online/message_link.h"

namespace online {

std::optional<broker_address> parse_broker_url(std::string_view url) {
  broker_address out;
#ifdef __EMSCRIPTEN__
  if (url.starts_with("ws://")) {
    out.scheme = "ws";
    out.port = 80;
  } else if (url.starts_with("wss://")) {
    out.scheme = "wss";
    out.port = 443;
  } else {
    return std::nullopt;
  }
  url.remove_prefix(out.scheme.size() + 3);
  // A WebSockets listener may sit under a path of its site (wss://example.org/mqtt).
  if (const std::size_t slash = url.find('/'); slash != std::string_view::npos) {
    out.path = url.substr(slash);
    url = url.substr(0, slash);
  }
#else
  for (std::string_view scheme : {"mqtt://", "tcp://"}) {
    if (url.starts_with(scheme)) {
      url.remove_prefix(scheme.size());
      break;
    }
  }
  if (url.find("://") != std::string_view::npos) return std::nullopt;
  if (!url.empty() && url.back() == '/') url.remove_suffix(1);
#endif
  std::string_view port;
  if (url.starts_with('[')) {
    std::size_t close = url.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    out.host = url.substr(1, close - 1);
    std::string_view rest = url.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    std::size_t colon = url.find(':');
    out.host = url.substr(0, colon);
    if (colon != std::string_view::npos) port = url.substr(colon + 1);
    if (out.host.find_first_of("/@[]") != std::string::npos) return std::nullopt;
  }
  if (out.host.empty()) return std::nullopt;
  if (!port.empty() || url.ends_with(':')) {
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    out.port = std::stoi(std::string(port));
    if (out.port < 1 || out.port > 65535) return std::nullopt;
  }
  return out;
}

}  // namespace online
