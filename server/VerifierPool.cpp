/*
 * Serves replay checks from one queue shared under one mutex. Enqueue appends a job and wakes one
 * worker, and each worker takes jobs in arrival order and calls Done outside the lock. The
 * destructor sets stopping_ and takes the queue in one locked step, so workers exit. The jobs left
 * over get their Dropped reply only after every worker has joined.
 */
#include "VerifierPool.h"

#include <algorithm>

namespace zendrik::scores {

TVerifierPool::TVerifierPool(TVerifierOptions Options, unsigned Workers, size_t QueueLength)
    : options_(std::move(Options)), queueLength_(QueueLength) {
  // At least one worker even when Workers is 0, so a queued job is always served.
  for (unsigned I = 0; I < std::max(Workers, 1u); ++I) workers_.emplace_back([this] { Work(); });
}

TVerifierPool::~TVerifierPool() {
  std::deque<TJob> Left;
  {
    std::lock_guard Lock(mutex_);
    stopping_ = true;
    Left.swap(queue_);
  }
  wake_.notify_all();
  for (std::thread& Worker : workers_) Worker.join();
  TVerification Dropped;
  Dropped.Outcome = TVerification::TOutcome::Dropped;
  Dropped.Detail = "not checked: the service stopped first; send it again";
  for (TJob& Job : Left) Job.Done(Dropped);
}

bool TVerifierPool::HasRoom() {
  std::lock_guard Lock(mutex_);
  return !stopping_ && queue_.size() < queueLength_;
}

bool TVerifierPool::Enqueue(std::string Replay, TDone Done) {
  {
    std::lock_guard Lock(mutex_);
    if (stopping_ || queue_.size() >= queueLength_) return false;
    queue_.push_back({std::move(Replay), std::move(Done)});
  }
  wake_.notify_one();
  return true;
}

void TVerifierPool::Work() {
  for (;;) {
    TJob Job;
    uint64_t Run;
    {
      std::unique_lock Lock(mutex_);
      wake_.wait(Lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping wins over a waiting job; the destructor has already taken the queue, so nothing
      // is lost here.
      if (stopping_) return;
      Job = std::move(queue_.front());
      queue_.pop_front();
      // Each run gets its own number, which RunVerifier turns into its folder name.
      Run = nextRun_++;
    }
    Job.Done(RunVerifier(options_, Job.Replay, Run));
  }
}

}  // namespace zendrik::scores
