// How the game runs a movement program, tick by tick, so that the content
// checks can tell where a unit goes and when it leaves.
#pragma once

#include <optional>
#include <string>

#include "DataRecords.h"

namespace zendrik::gamedata {

// The stage's field; an enemy whose rounded position leaves it is killed.
struct FieldRect {
  int Left = -200;
  int Top = -200;
  int Right = 900;
  int Bottom = 700;
};

// Shots and bonus carriers end when they leave this band of Y.
inline constexpr double kBandTop = 0;
inline constexpr double kBandBottom = 800;

struct Program {
  MovePath Commands;
  int32_t LoopPos = 0;
  int32_t LoopCount = 0;  // 0: all commands
  bool Autolooped = false;
};

// Why the program cannot run as meant, or nothing: a repeated range that
// reaches outside the program, or one that repeats without time passing.
std::optional<std::string> ProgramFault(const Program& P);

class MovementRunner {
 public:
  MovementRunner(Program P, double X, double Y, double SpeedX, double SpeedY);

  // Runs Ticks ticks of the program. Returns true when a command with
  // directions moved the unit (the game then tests it against the field).
  bool Step(int Ticks);
  // The stage's reaction to an ended time of life: the last command, once.
  void TimeLiveEnd();

  double X() const { return x_; }
  double Y() const { return y_; }
  bool Outside(const FieldRect& Field) const;

 private:
  bool Apply(const MoveStep& Command, int Ticks);

  Program program_;
  int32_t cur_index_ = 0;
  int32_t elapsed_ = 0;
  double x_, y_, speed_x_, speed_y_;
};

// Ticks from activation until an enemy with this program leaves the field,
// counting its time of life in one-second stage ticks (-1 unlimited); or
// nothing when it is still on the field after Limit ticks. The program must
// have no ProgramFault.
std::optional<int> TicksToLeaveField(const Program& P, double X, double Y, double SpeedX,
                                     double SpeedY, int32_t TimeLive, int Limit);

// Ticks until a shot fired at StartY with this barrel leaves the band, or
// nothing after Limit ticks.
std::optional<int> TicksToLeaveBand(const BarrelRecord& Barrel, double StartY, int Limit);

}  // namespace zendrik::gamedata
