// The broker's address as a player gives it (--broker, CANNONIX_BROKER).
#include <gtest/gtest.h>

#include "hosts/online/message_link.h"

namespace online {
namespace {

// A missing port becomes 1883, MQTT's registered port, and the brackets of an IPv6 address are not
// part of the host. The ports 0 and 65536 lie just outside the allowed range of 1 to 65535, and
// 99999999999 would not even fit a 32-bit int.
TEST(online_link, broker_addresses) {
  struct case_ {
    const char* url;
    const char* host;  // nullptr: refused
    int port;
  } cases[] = {
      {"mqtt://127.0.0.1:1883", "127.0.0.1", 1883},
      {"mqtt://broker.example", "broker.example", 1883},
      {"tcp://localhost:18830/", "localhost", 18830},
      {"localhost:2000", "localhost", 2000},
      {"mqtt://[::1]:1884", "::1", 1884},
      {"mqtt://[::1]", "::1", 1883},
      {"", nullptr, 0},
      {"mqtt://", nullptr, 0},
      {"mqtt://host:", nullptr, 0},
      {"mqtt://host:0", nullptr, 0},
      {"mqtt://host:65536", nullptr, 0},
      {"mqtt://host:12a", nullptr, 0},
      {"mqtt://host:99999999999", nullptr, 0},
      {"ws://host:9001", nullptr, 0},
      {"mqtt://user@host", nullptr, 0},
      {"mqtt://host/path", nullptr, 0},
      {"mqtt://[::1", nullptr, 0},
  };
  for (const case_& c : cases) {
    auto address = parse_broker_url(c.url);
    // A refused row ends here, as there is no address to look into.
    if (!c.host) {
      EXPECT_FALSE(address) << c.url;
      continue;
    }
    // Fatal, unlike the checks below, because they dereference the address.
    ASSERT_TRUE(address) << c.url;
    EXPECT_EQ(address->host, c.host) << c.url;
    EXPECT_EQ(address->port, c.port) << c.url;
  }
}

}  // namespace
}  // namespace online
