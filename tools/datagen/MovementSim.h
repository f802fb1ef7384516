// Runs movement programs on the game's own units, stage and movement code, so
// that the content checks can tell where a unit goes and when it leaves.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ActionControl.h"
#include "core/GameRecords.h"

namespace zendrik::gamedata {

// Shots and bonus carriers end when they leave this band of Y.
inline constexpr double kBandTop = 0;
inline constexpr double kBandBottom = 800;

// A movement program as the level script gives it.
struct Program {
  std::vector<MoveCommand> Commands;
  int32_t LoopPos = 0;
  int32_t LoopCount = 0;  // 0: all commands
  bool Autolooped = false;
};

// Why the program cannot run as meant, or nothing: a repeated range that
// reaches outside the program, or one that repeats without time passing.
// The game copes with such a program; the script must not contain one.
std::optional<std::string> ProgramFault(const Program& P);

// Whether an enemy standing at (X, Y) lies outside the field that the game
// gives its stages.
bool OutsideField(double X, double Y);

// Where an enemy with this program stands (its rounded position, the
// top-left corner of its picture) after each tick from activation, with the
// stage counting its time of life; it ends with the tick in which the enemy
// was killed for leaving the field, or after Limit ticks.
struct Flight {
  std::vector<std::pair<int, int>> Positions;
  bool LeftField = false;
};
Flight FollowProgram(const Program& P, double X, double Y, double SpeedX, double SpeedY,
                     int32_t TimeLive, int Limit);

// Ticks from activation until an enemy with this program is killed for
// leaving the field, with the stage counting its time of life in one-second
// ticks (-1 unlimited); or nothing when it is still on the field after Limit
// ticks. The program must have no ProgramFault.
std::optional<int> TicksToLeaveField(const Program& P, double X, double Y, double SpeedX,
                                     double SpeedY, int32_t TimeLive, int Limit);

// Ticks until a shot that Barrel fires from a unit at (0, StartY) leaves the
// band, or nothing after Limit ticks or for a path with a ProgramFault.
std::optional<int> TicksToLeaveBand(const TBarrelRecord& Barrel, int StartY, int Limit);

}  // namespace zendrik::gamedata
