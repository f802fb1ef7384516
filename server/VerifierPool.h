// The service's verification of uploaded replays: a bounded queue served
// by a few workers, each running the game's verifier in a limited process.
// A full queue refuses at once; nothing waits for a place in it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VerifierProcess.h"

namespace zendrik::scores {

// What the service hands replays to; a fake in its unit tests.
class TReplayChecker {
 public:
  using TDone = std::function<void(const TVerification&)>;
  virtual ~TReplayChecker() = default;
  // Whether the queue has room now.
  virtual bool HasRoom() = 0;
  // Queues Replay; Done is called once with its verification, from
  // another thread. False, and Done never called, when the queue is full.
  virtual bool Enqueue(std::string Replay, TDone Done) = 0;
};

class TVerifierPool final : public TReplayChecker {
 public:
  // Starts Workers threads; Options.WorkFolder must exist and be private.
  TVerifierPool(TVerifierOptions Options, unsigned Workers, size_t QueueLength);
  // Finishes the runs under way; what waits in the queue is reported
  // Dropped and never run.
  ~TVerifierPool() override;
  TVerifierPool(const TVerifierPool&) = delete;
  TVerifierPool& operator=(const TVerifierPool&) = delete;

  bool HasRoom() override;
  bool Enqueue(std::string Replay, TDone Done) override;

 private:
  struct TJob {
    std::string Replay;
    TDone Done;
  };
  void Work();

  const TVerifierOptions options_;
  const size_t queueLength_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TJob> queue_;
  bool stopping_ = false;
  uint64_t nextRun_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace zendrik::scores
