// Per-client rate limits: a token bucket for each client address, refilled
// at a steady rate up to a burst. A client that has spent its bucket is
// refused until it refills; others are not affected.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zendrik::scores {

class TRateLimiter {
 public:
  // Seconds on a steady clock; tests give their own.
  using TClock = std::function<double()>;
  static double SteadySeconds();

  // PerSecond 0 turns the limit off. MaxClients bounds the memory a flood
  // of addresses can take: full buckets are forgotten first, then the
  // client seen longest ago.
  TRateLimiter(double PerSecond, double Burst, size_t MaxClients = 65536,
               TClock Clock = SteadySeconds);

  // Whether Client may make one more request now; takes one token if so.
  bool Take(const std::string& Client);
  // Seconds until Client has a token again (0 when it has one).
  double Wait(const std::string& Client);
  size_t Clients();

 private:
  struct TBucket {
    double Tokens;
    double Updated;
  };
  TBucket& BucketOf(const std::string& Client, double Now);
  void MakeRoom(double Now);

  const double perSecond_, burst_;
  const size_t maxClients_;
  TClock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, TBucket> buckets_;
};

}  // namespace zendrik::scores
