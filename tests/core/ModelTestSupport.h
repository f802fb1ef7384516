// Shared pieces of the game model's tests: one manual clock for the whole
// process, a bonus that records what it is asked, and a stand-in player.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Bonus.h"
#include "core/Registry.h"
#include "core/Unit.h"
#include "support/Clock.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

namespace zendrik::test {

// Everything the probes are asked, in order.
inline std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> Log;
  return Log;
}

class TProbeBonus : public TBonus {
 public:
  explicit TProbeBonus(TBonusList* AOwner = nullptr, std::string Tag = "probe")
      : TBonus(AOwner), Tag(std::move(Tag)) {}
  ~TProbeBonus() override { ProbeLog().push_back(Tag + " freed"); }
  const char* ClassName() const override { return "TProbeBonus"; }

  std::string Tag;
  int DamageDivisor = 1;
  bool CancelHits = false;
  bool RefuseNewcomers = false;
  bool OneShot = false;      // ends itself in Activate
  bool EndsOnDeath = false;  // schedules its removal when the unit dies

  void SetActive(bool Active) override { Log(Active ? "active" : "paused"); }
  void Drop(TCustomUnit& Unit) override {
    Log("dropped at " + Unit.Name);
    delete this;  // no carrier here: the test frees what it drops
  }
  void BonusAdded(TBonus*, bool& Accept) override {
    Log("bonus added");
    if (RefuseNewcomers) Accept = false;
  }
  void BeforeHit(int& Damage, bool& Apply) override {
    Log("hit");
    Damage /= DamageDivisor;
    if (CancelHits) Apply = false;
  }
  void UnitDied() override {
    Log("unit died");
    if (EndsOnDeath) ScheduleRemoval();
  }
  void LivesChanged(int OldValue, int NewValue) override {
    Log("lives " + std::to_string(OldValue) + "->" + std::to_string(NewValue));
  }
  void Activate() override {
    Log("activated");
    if (OneShot) Free();
  }

 private:
  void Log(const std::string& Text) { ProbeLog().push_back(Tag + " " + Text); }
};

// The player is never listed by a stage and not moved by its program.
class TTestPlayer : public TCustomUnit {
 public:
  TTestPlayer() : TCustomUnit(nullptr) {}
  bool IsPlayer() const override { return true; }
};

inline TManualClock& TestClock() {
  static TManualClock Clock;
  return Clock;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainClock(TestClock());
    RandSeed(1);
    ProbeLog().clear();
  }
  // Lets Ms milliseconds of clock time pass, ticking every due timer.
  static void Run(uint64_t Ms) { MainTimerQueue().RunUntil(TestClock(), TestClock().NowMs() + Ms); }
};

}  // namespace zendrik::test
