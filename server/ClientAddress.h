// Who a request comes from. Behind a reverse proxy the peer is the proxy;
// the client is then named by X-Forwarded-For, which is believed only when
// the peer is a proxy the operator named: anyone else could write any
// address there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zendrik::scores {

// The client of a request from Peer with the X-Forwarded-For value
// ForwardedFor (empty when absent). From the right, each hop added by a
// trusted proxy is passed over; the first address not trusted is the
// client. A malformed entry ends the walk at the last trusted hop.
std::string ClientAddress(const std::string& Peer, std::string_view ForwardedFor,
                          const std::vector<std::string>& TrustedProxies);

}  // namespace zendrik::scores
