// Movement programs: a unit's position and its list of timed movement
// commands, run frame by frame with the elapsed 10-ms ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Events.h"
#include "support/Object.h"

namespace zendrik {

class TUnit;

enum class TDirection : uint8_t { Down = 1, Up = 2, Left = 4, Right = 8 };

// A set of directions, one bit each; several combine (Down and Left moves
// diagonally) and the empty set stands still.
struct TDirections {
  uint8_t Bits = 0;

  constexpr TDirections() = default;
  constexpr TDirections(TDirection Direction) : Bits(static_cast<uint8_t>(Direction)) {}
  constexpr bool Contains(TDirection Direction) const {
    return (Bits & static_cast<uint8_t>(Direction)) != 0;
  }
  constexpr bool Empty() const { return Bits == 0; }
  constexpr TDirections& operator|=(TDirections Other) {
    Bits |= Other.Bits;
    return *this;
  }
  friend constexpr TDirections operator|(TDirections A, TDirections B) { return A |= B; }
  bool operator==(const TDirections&) const = default;
};

constexpr TDirections operator|(TDirection A, TDirection B) { return TDirections(A) | B; }

struct MoveCommand {
  int32_t Duration = 0;  // in ticks
  TDirections Directions;
  bool operator==(const MoveCommand&) const = default;
};

class TActionControl : public TPersistent {
 public:
  explicit TActionControl(TUnit& AUnit) : unit_(AUnit) {}
  const char* ClassName() const override { return "TActionControl"; }

  // Copies the program and moves to Source's position; the current command
  // index stays.
  void Assign(const TPersistent* Source) override;

  bool Autolooped = false;
  int32_t Elapsed = 0;  // ticks spent in the current command
  TNotifyEvent OnChange;
  std::vector<MoveCommand> Commands;
  int32_t CurIndex = 0;
  int32_t LoopPos = 0;    // first command of the repeated range
  int32_t LoopCount = 0;  // commands in the range; 0 for all of them

  TUnit& Unit() const { return unit_; }
  double X() const { return x_; }
  double Y() const { return y_; }
  // Notifies only when the position changes.
  void SetPosition(double X, double Y);
  void SetX(double X) { SetPosition(X, y_); }
  void SetY(double Y) { SetPosition(x_, Y); }
  // Fires the unit's OnMove, then OnChange.
  void Changed();

  // Single steps at the unit's speeds, for the player's control; no field test.
  void StepDown();
  void StepUp();
  void StepLeft();
  void StepRight();

  // Runs the program for Ticks ticks.
  void Step(int Ticks);

 private:
  void Apply(const MoveCommand& Command, int Ticks);

  TUnit& unit_;
  double y_ = 0;
  double x_ = 0;
};

}  // namespace zendrik
