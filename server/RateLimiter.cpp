/*
 * Keeps one token bucket per client in a map guarded by one mutex. Every call first refills the
 * client's bucket from the elapsed time and only then reads or spends it, so no timer is needed.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <chrono>

namespace zendrik::scores {

double TRateLimiter::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TRateLimiter::TRateLimiter(double PerSecond, double Burst, size_t MaxClients, TClock Clock)
    : perSecond_(PerSecond),
      burst_(std::max(Burst, 1.0)),
      maxClients_(std::max<size_t>(MaxClients, 1)),
      clock_(std::move(Clock)) {}

TRateLimiter::TBucket& TRateLimiter::BucketOf(const std::string& Client, double Now) {
  auto It = buckets_.find(Client);
  if (It == buckets_.end()) {
    if (buckets_.size() >= maxClients_) MakeRoom(Now);
    It = buckets_.emplace(Client, TBucket{burst_, Now}).first;
  }
  TBucket& Bucket = It->second;
  // For example, at 2 per second with a burst of 5, a bucket with 1.5 tokens that waited 1 second
  // holds min(5, 3.5) = 3.5.
  Bucket.Tokens = std::min(burst_, Bucket.Tokens + (Now - Bucket.Updated) * perSecond_);
  Bucket.Updated = Now;
  return Bucket;
}

void TRateLimiter::MakeRoom(double Now) {
  // A bucket that has refilled holds nothing worth keeping.
  std::erase_if(buckets_, [&](const auto& Entry) {
    // Applies the same refill as BucketOf without storing it; a bucket that would be full again is
    // the same as a new one.
    return Entry.second.Tokens + (Now - Entry.second.Updated) * perSecond_ >= burst_;
  });
  if (buckets_.size() < maxClients_) return;
  const auto Oldest = std::min_element(
      buckets_.begin(), buckets_.end(),
      [](const auto& A, const auto& B) { return A.second.Updated < B.second.Updated; });
  buckets_.erase(Oldest);
}

bool TRateLimiter::Take(const std::string& Client) {
  if (perSecond_ <= 0) return true;
  std::lock_guard Lock(mutex_);
  TBucket& Bucket = BucketOf(Client, clock_());
  if (Bucket.Tokens < 1) return false;
  Bucket.Tokens -= 1;
  return true;
}

double TRateLimiter::Wait(const std::string& Client) {
  if (perSecond_ <= 0) return 0;
  std::lock_guard Lock(mutex_);
  const TBucket& Bucket = BucketOf(Client, clock_());
  // For example, 0.25 tokens at 2 per second gives (1 - 0.25) / 2 = 0.375 seconds.
  return Bucket.Tokens >= 1 ? 0 : (1 - Bucket.Tokens) / perSecond_;
}

size_t TRateLimiter::Clients() {
  std::lock_guard Lock(mutex_);
  return buckets_.size();
}

}  // namespace zendrik::scores
