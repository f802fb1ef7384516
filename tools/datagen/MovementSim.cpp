/*
 * Measures movement programs by driving the game's own enemy, stage, weapon and action-control
 * objects tick by tick. Each query builds a fresh Arena: a stage with the window's field and one
 * enemy. It sets up that enemy, or a shot it fires, from the given program. It then steps the
 * action control one tick at a time, watching for the enemy's death or the shot's Y leaving the
 * band. ProgramFault is the static check the other queries rely on.
 */
#include "MovementSim.h"

#include "core/Enemy.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "support/Exceptions.h"

namespace zendrik::gamedata {

namespace {

constexpr int kTicksPerStageTick = 100;

int32_t RangeLength(const Program& P) {
  // A LoopCount of 0 repeats all commands, so the range then has the program's full length.
  return P.LoopCount == 0 ? static_cast<int32_t>(P.Commands.size()) : P.LoopCount;
}

// A stage with the field the main window gives every stage, and one enemy
// active in it.
class Arena {
 public:
  Arena() {
    stage_.FieldRect = {-200, -200, 900, 700};
    stage_.AddUnit(enemy_);
  }
  TStage& Stage() { return stage_; }
  TEnemy& Enemy() { return *enemy_; }

 private:
  TStage stage_;
  // Declared after stage_, so the stage already exists when the enemy is built with a pointer to
  // it.
  TEnemy* enemy_ = new TEnemy(&stage_);  // the stage frees it
};

}  // namespace

std::optional<std::string> ProgramFault(const Program& P) {
  const auto Count = static_cast<int64_t>(P.Commands.size());
  if (Count == 0) return "has no movement commands";
  // Computed in 64 bits so that LoopPos plus a large LoopCount cannot overflow. Example: 3
  // commands, LoopPos 1 and LoopCount 0 give Last 1+3-1 = 3, past index 2, so the fault names
  // 1..3. With LoopCount 0, only LoopPos 0 passes.
  const int64_t Last = int64_t{P.LoopPos} + RangeLength(P) - 1;
  if (P.LoopPos < 0 || P.LoopCount < 0 || Last > Count - 1) {
    return Format("repeats commands %d..%lld of a program of %lld commands (0..%lld)", P.LoopPos,
                  static_cast<long long>(Last), static_cast<long long>(Count),
                  static_cast<long long>(Count - 1));
  }
  for (const MoveCommand& C : P.Commands) {
    if (C.Duration < 0) return "has a command of negative duration";
  }
  if (P.Autolooped) {
    int64_t Ticks = 0;
    for (int64_t I = P.LoopPos; I <= Last; ++I) Ticks += P.Commands[I].Duration;
    if (Ticks == 0) return "repeats commands that all last 0 ticks";
  }
  return std::nullopt;
}

bool OutsideField(double X, double Y) {
  Arena A;
  TEnemy& Enemy = A.Enemy();
  // With no vertical speed, the one-tick Down command leaves the enemy where it was placed.
  Enemy.SetSpeedY(0);
  Enemy.ActionControl().SetPosition(X, Y);
  // A step that moves it by nothing still puts it to the game's field test.
  Enemy.ActionControl().Commands = {{1, TDirection::Down}};
  Enemy.ActionControl().Step(1);
  return Enemy.IsDead();
}

Flight FollowProgram(const Program& P, double X, double Y, double SpeedX, double SpeedY,
                     int32_t TimeLive, int Limit) {
  Arena A;
  TEnemy& Enemy = A.Enemy();
  Enemy.SetSpeedX(SpeedX);
  Enemy.SetSpeedY(SpeedY);
  Enemy.TimeLive = TimeLive;
  TActionControl& Control = Enemy.ActionControl();
  Control.Commands = P.Commands;
  Control.LoopPos = P.LoopPos;
  Control.LoopCount = P.LoopCount;
  Control.Autolooped = P.Autolooped;
  Control.SetPosition(X, Y);
  Flight F;
  // Stage ticks come every 100 steps, before that tick's step, so tick 100 sees the stage tick
  // first.
  for (int Tick = 1; Tick <= Limit; ++Tick) {
    // The stage's one-second tick counts the time of life down, and from
    // then on sends the enemy along its exit path again every second.
    if (Tick % kTicksPerStageTick == 0) A.Stage().Tick();
    Control.Step(1);
    F.Positions.emplace_back(Enemy.GetX(), Enemy.GetY());
    if (Enemy.IsDead()) {
      F.LeftField = true;
      break;
    }
  }
  return F;
}

std::optional<int> TicksToLeaveField(const Program& P, double X, double Y, double SpeedX,
                                     double SpeedY, int32_t TimeLive, int Limit) {
  const Flight F = FollowProgram(P, X, Y, SpeedX, SpeedY, TimeLive, Limit);
  if (!F.LeftField) return std::nullopt;
  // One position is recorded per tick run, so the count equals the tick in which the enemy died.
  return static_cast<int>(F.Positions.size());
}

std::optional<int> TicksToLeaveBand(const TBarrelRecord& Barrel, int StartY, int Limit) {
  Arena A;
  TEnemy& Shooter = A.Enemy();
  Shooter.SetY(StartY);
  auto* Weapon = new TWeapon;
  Shooter.Weapons().Add(Weapon);  // the list owns it
  TBarrel& Muzzle = Weapon->AddBarrel();
  Muzzle.Commands = Barrel.Commands;
  Muzzle.ShotSpeedX = Barrel.ShotSpeedX;
  Muzzle.ShotSpeedY = Barrel.ShotSpeedY;
  TShoot* Shot = nullptr;
  Weapon->OnShot = [&Shot](TWeapon*, TBarrel*, TShoot* Fired) { Shot = Fired; };
  Muzzle.Fire();
  TActionControl& Path = Shot->ActionControl();
  // Checks the path the fired shot actually carries, not the barrel record, before stepping it.
  if (ProgramFault({Path.Commands, Path.LoopPos, Path.LoopCount, Path.Autolooped})) {
    return std::nullopt;
  }
  for (int Tick = 1; Tick <= Limit; ++Tick) {
    Path.Step(1);
    if (Path.Y() < kBandTop || Path.Y() > kBandBottom) return Tick;
  }
  return std::nullopt;
}

}  // namespace zendrik::gamedata
