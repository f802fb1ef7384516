#include "MovementSim.h"

#include <cmath>

#include "support/Exceptions.h"

namespace zendrik::gamedata {

namespace {

constexpr int kTicksPerStageTick = 100;

int32_t RangeLength(const Program& P) {
  return P.LoopCount == 0 ? static_cast<int32_t>(P.Commands.size()) : P.LoopCount;
}

}  // namespace

std::optional<std::string> ProgramFault(const Program& P) {
  const auto Count = static_cast<int64_t>(P.Commands.size());
  if (Count == 0) return "has no movement commands";
  const int64_t Last = int64_t{P.LoopPos} + RangeLength(P) - 1;
  if (P.LoopPos < 0 || P.LoopCount < 0 || Last > Count - 1) {
    return Format("repeats commands %d..%lld of a program of %lld commands (0..%lld)", P.LoopPos,
                  static_cast<long long>(Last), static_cast<long long>(Count),
                  static_cast<long long>(Count - 1));
  }
  for (const MoveStep& C : P.Commands) {
    if (C.Duration < 0) return "has a command of negative duration";
  }
  if (P.Autolooped) {
    int64_t Ticks = 0;
    for (int64_t I = P.LoopPos; I <= Last; ++I) Ticks += P.Commands[I].Duration;
    if (Ticks == 0) return "repeats commands that all last 0 ticks";
  }
  return std::nullopt;
}

MovementRunner::MovementRunner(Program P, double X, double Y, double SpeedX, double SpeedY)
    : program_(std::move(P)), x_(X), y_(Y), speed_x_(SpeedX), speed_y_(SpeedY) {}

bool MovementRunner::Apply(const MoveStep& Command, int Ticks) {
  if (Command.Directions == 0) return false;
  if (Command.Directions & kDown) y_ += Ticks * speed_y_;
  if (Command.Directions & kUp) y_ -= Ticks * speed_y_;
  if (Command.Directions & kLeft) x_ -= Ticks * speed_x_;
  if (Command.Directions & kRight) x_ += Ticks * speed_x_;
  return true;
}

bool MovementRunner::Step(int Ticks) {
  for (;;) {
    if (program_.Commands.empty()) return false;
    const MoveStep& C = program_.Commands[cur_index_];
    elapsed_ += Ticks;
    if (elapsed_ <= C.Duration) return Apply(C, Ticks);
    // The command is over; what is left of this frame goes to the next one.
    const int32_t End = program_.LoopPos + RangeLength(program_) - 1;
    if (cur_index_ == End) {
      if (!program_.Autolooped) return false;
      cur_index_ = program_.LoopPos;
    } else {
      ++cur_index_;
    }
    Ticks = elapsed_ - C.Duration;
    elapsed_ = 0;
  }
}

void MovementRunner::TimeLiveEnd() {
  program_.LoopPos = static_cast<int32_t>(program_.Commands.size()) - 1;
  cur_index_ = program_.LoopPos;
  elapsed_ = 0;
  program_.LoopCount = 1;
}

bool MovementRunner::Outside(const FieldRect& Field) const {
  // Rounded to nearest, halves to even, as the game rounds positions.
  const double RX = std::nearbyint(x_);
  const double RY = std::nearbyint(y_);
  return !(Field.Left <= RX && RX < Field.Right && Field.Top <= RY && RY < Field.Bottom);
}

std::optional<int> TicksToLeaveField(const Program& P, double X, double Y, double SpeedX,
                                     double SpeedY, int32_t TimeLive, int Limit) {
  MovementRunner Runner(P, X, Y, SpeedX, SpeedY);
  const FieldRect Field;
  for (int Tick = 1; Tick <= Limit; ++Tick) {
    // The stage's one-second tick counts the time of life down, and from
    // then on sends the enemy along its exit path again every second.
    if (Tick % kTicksPerStageTick == 0) {
      if (TimeLive > 0) --TimeLive;
      if (TimeLive == 0) Runner.TimeLiveEnd();
    }
    if (Runner.Step(1) && Runner.Outside(Field)) return Tick;
  }
  return std::nullopt;
}

std::optional<int> TicksToLeaveBand(const BarrelRecord& Barrel, double StartY, int Limit) {
  const Program P{Barrel.Commands, 0, static_cast<int32_t>(Barrel.Commands.size()), true};
  if (ProgramFault(P)) return std::nullopt;
  MovementRunner Runner(P, 0, StartY, Barrel.ShotSpeedX, Barrel.ShotSpeedY);
  for (int Tick = 1; Tick <= Limit; ++Tick) {
    Runner.Step(1);
    if (Runner.Y() < kBandTop || Runner.Y() > kBandBottom) return Tick;
  }
  return std::nullopt;
}

}  // namespace zendrik::gamedata
