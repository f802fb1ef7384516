#include "core/ActionControl.h"

#include <algorithm>

#include "core/Arithmetic.h"
#include "core/Stage.h"
#include "core/Unit.h"

namespace zendrik {

void TActionControl::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TActionControl*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  Elapsed = Other->Elapsed;
  Autolooped = Other->Autolooped;
  LoopPos = Other->LoopPos;
  LoopCount = Other->LoopCount;
  Commands = Other->Commands;
  SetPosition(Other->x_, Other->y_);
}

void TActionControl::SetPosition(double X, double Y) {
  if (X == x_ && Y == y_) return;
  x_ = X;
  y_ = Y;
  Changed();
}

void TActionControl::Changed() {
  if (unit_.OnMove) unit_.OnMove(&unit_, x_, y_);
  if (OnChange) OnChange(this);
}

void TActionControl::StepDown() {
  y_ += unit_.SpeedY();
  Changed();
}

void TActionControl::StepUp() {
  y_ -= unit_.SpeedY();
  Changed();
}

void TActionControl::StepLeft() {
  x_ -= unit_.SpeedX();
  Changed();
}

void TActionControl::StepRight() {
  x_ += unit_.SpeedX();
  Changed();
}

void TActionControl::Step(int Ticks) {
  const int Count = static_cast<int>(Commands.size());
  if (Count == 0 || Ticks < 1) return;
  // A damaged program must not hang the frame: commands that take no time
  // are passed at once, and a range made only of such commands holds the
  // unit where it is.
  int Idle = 0;
  for (;;) {
    CurIndex = std::clamp(CurIndex, 0, Count - 1);
    const MoveCommand& Command = Commands[static_cast<size_t>(CurIndex)];
    Elapsed = Saturate(static_cast<int64_t>(Elapsed) + Ticks);
    if (Elapsed <= Command.Duration) {
      Apply(Command, Ticks);
      return;
    }
    // The command is over; the rest of this frame goes to the next one.
    const int64_t RangeCount = LoopCount != 0 ? LoopCount : Count;
    const int64_t RangeEnd = static_cast<int64_t>(LoopPos) + RangeCount - 1;
    // A range that reaches past the program ends at its last command.
    if (CurIndex == RangeEnd || CurIndex == Count - 1) {
      if (!Autolooped) return;  // stopped: the unit stands still from now on
      CurIndex = std::clamp(LoopPos, 0, Count - 1);
    } else {
      ++CurIndex;
    }
    const int Duration = std::max(Command.Duration, 0);
    Ticks = Elapsed - Duration;
    Elapsed = 0;
    Idle = Duration == 0 ? Idle + 1 : 0;
    if (Idle > Count) return;
  }
}

void TActionControl::Apply(const MoveCommand& Command, int Ticks) {
  const TDirections D = Command.Directions;
  if (D.Empty()) return;
  const double SpeedX = unit_.SpeedX();
  const double SpeedY = unit_.SpeedY();
  if (D.Contains(TDirection::Down)) y_ += Ticks * SpeedY;
  if (D.Contains(TDirection::Up)) y_ -= Ticks * SpeedY;
  if (D.Contains(TDirection::Left)) x_ -= Ticks * SpeedX;
  if (D.Contains(TDirection::Right)) x_ += Ticks * SpeedX;
  Changed();
  const TStage* Stage = unit_.OwnerStage();
  if (!Stage) return;
  const TRect& Field = Stage->FieldRect;
  const int32_t X = RoundHalfEven(x_);
  const int32_t Y = RoundHalfEven(y_);
  if (Field.Left <= X && X < Field.Right && Field.Top <= Y && Y < Field.Bottom) return;
  unit_.LeftField = true;
  if (unit_.IsEnemy()) unit_.Kill();
}

}  // namespace zendrik
