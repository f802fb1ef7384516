// One frame of a crowded stage: every enemy flies its loop and fires a
// three-barrel weapon whenever its cooldown allows and its one-in-a-hundred
// chance per frame comes up; projectiles fly down and end at the screen's edge
// as their images would end them. Each iteration is one 10-ms frame: the
// timer queue is pumped (cooldowns end) and TStage::Update runs once.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/Enemy.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "support/Clock.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

namespace {

using namespace zendrik;

TManualClock& BenchClock() {
  static TManualClock Clock;
  return Clock;
}

void Frame(TStage& Stage) {
  BenchClock().Advance(10);
  MainTimerQueue().Pump();
  Stage.Update(1);
}

std::unique_ptr<TStage> CrowdedStage(int Enemies) {
  auto Stage = std::make_unique<TStage>();
  Stage->FieldRect = {-200, -200, 900, 700};
  Stage->OnAddUnit = [](TStage*, TUnit* Unit) {
    if (!Unit->IsShot()) return;
    Unit->OnMove = [Unit](TObject*, double X, double Y) {
      if (X < 0 || X >= 800 || Y < 0 || Y >= 600) Unit->Kill();
    };
  };
  for (int I = 0; I < Enemies; ++I) {
    auto* Enemy = new TEnemy(Stage.get());
    Enemy->ActionControl().SetPosition(100 + (I * 37) % 600, 40 + (I * 53) % 360);
    Enemy->ActionControl().Commands = {{50, TDirection::Left}, {50, TDirection::Right}};
    Enemy->ActionControl().Autolooped = true;
    Enemy->SetSpeedX(1);
    Enemy->FireProbability = 10;
    auto* Gun = new TWeapon;
    Enemy->Weapons().Add(Gun);
    Gun->SetAmmo(1);
    Gun->SetRate(60);
    Gun->Damage = 10;
    for (int B = -1; B <= 1; ++B) {
      TBarrel& Barrel = Gun->AddBarrel();
      Barrel.OffsetX = 8 * B;
      Barrel.ShotSpeedX = 0.5 * B;
      Barrel.ShotSpeedY = 4;
      TDirections Path = TDirection::Down;
      if (B < 0) Path |= TDirection::Left;
      if (B > 0) Path |= TDirection::Right;
      Barrel.Commands = {{1000, Path}};
    }
    Stage->AddUnit(Enemy);
  }
  Stage->SetActive(true);
  return Stage;
}

void BM_StageUpdate(benchmark::State& State) {
  SetMainClock(BenchClock());
  RandSeed(1);
  const int Enemies = static_cast<int>(State.range(0));
  std::unique_ptr<TStage> Stage = CrowdedStage(Enemies);
  for (int I = 0; I < 500; ++I) Frame(*Stage);  // until shots come and go steadily
  int64_t Units = 0;
  for (auto _ : State) {
    Frame(*Stage);
    Units += Stage->UnitCount(0);
  }
  State.counters["enemies"] = Enemies;
  State.counters["active_units"] =
      static_cast<double>(Units) / static_cast<double>(State.iterations());
}

BENCHMARK(BM_StageUpdate)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
