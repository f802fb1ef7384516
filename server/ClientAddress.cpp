/*
 * Finds the client of a request by walking X-Forwarded-For from its right end while the current
 * address is in the trusted list. inet_pton accepts only IPv4 or IPv6 literals as hops.
 */
#include "ClientAddress.h"

#include <arpa/inet.h>

#include <algorithm>

namespace zendrik::scores {
namespace {

std::string_view Trim(std::string_view Text) {
  const size_t First = Text.find_first_not_of(" \t");
  if (First == std::string_view::npos) return {};
  const size_t Last = Text.find_last_not_of(" \t");
  return Text.substr(First, Last - First + 1);
}

bool IsAddress(const std::string& Text) {
  unsigned char Buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, Text.c_str(), Buffer) == 1 ||
         inet_pton(AF_INET6, Text.c_str(), Buffer) == 1;
}

}  // namespace

std::string ClientAddress(const std::string& Peer, std::string_view ForwardedFor,
                          const std::vector<std::string>& TrustedProxies) {
  const auto Trusted = [&](const std::string& Address) {
    return std::find(TrustedProxies.begin(), TrustedProxies.end(), Address) != TrustedProxies.end();
  };
  std::string Client = Peer;
  while (Trusted(Client) && !ForwardedFor.empty()) {
    // With a trusted peer and the header "A, B", B is taken first; if B is trusted too, A follows.
    // The walk stops at the first untrusted address, and matching against the list is exact string
    // comparison.
    const size_t Comma = ForwardedFor.rfind(',');
    const std::string Hop(
        Trim(Comma == std::string_view::npos ? ForwardedFor : ForwardedFor.substr(Comma + 1)));
    ForwardedFor =
        Comma == std::string_view::npos ? std::string_view() : ForwardedFor.substr(0, Comma);
    if (!IsAddress(Hop)) break;
    Client = Hop;
  }
  return Client;
}

}  // namespace zendrik::scores
