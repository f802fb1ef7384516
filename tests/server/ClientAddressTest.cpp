#include "ClientAddress.h"

#include <gtest/gtest.h>

namespace zendrik::scores {
namespace {

TEST(ClientAddressTest, ForwardedHopsAreBelievedOnlyFromTrustedProxies) {
  const std::vector<std::string> Proxies{"127.0.0.1", "10.0.0.2"};
  struct {
    const char* Peer;
    const char* ForwardedFor;
    const char* Client;
  } Cases[] = {
      {"203.0.113.5", "", "203.0.113.5"},
      {"203.0.113.5", "198.51.100.1", "203.0.113.5"},  // not a proxy of ours
      {"127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.1", "198.51.100.1", "198.51.100.1"},
      // The client may write anything at the left; the hops our proxies
      // added are read from the right.
      {"127.0.0.1", "6.6.6.6, 198.51.100.1", "198.51.100.1"},
      {"127.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"},
      {"127.0.0.1", " 2001:db8::1 ", "2001:db8::1"},
      {"127.0.0.1", "not-an-address", "127.0.0.1"},
      {"127.0.0.1", "198.51.100.1, garbage", "127.0.0.1"},
      {"127.0.0.1", ",,,", "127.0.0.1"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ClientAddress(C.Peer, C.ForwardedFor, Proxies), C.Client)
        << C.Peer << " / " << C.ForwardedFor;
  }
}

}  // namespace
}  // namespace zendrik::scores
