// Our own reading of the level script "Levels.dat": the game's tokenizer,
// and a strict form of its grammar. The game's reader skips what it does not
// know; this one refuses it, so that a typing error in the script cannot pass
// unnoticed.
#pragma once

#include <string>
#include <vector>

#include "core/ActionControl.h"

namespace zendrik::gamedata {

struct ScriptUnit {
  int Line = 0;  // of the "unit" keyword
  std::string Kind;
  std::string Name;
  int32_t StartX = 0;
  int32_t StartY = 0;
  double SpeedX = 2;  // what a new enemy starts with
  double SpeedY = 2;
  int32_t TimeToEnabled = 0;
  int32_t TimeLive = -1;
  int32_t LoopPos = 0;
  int32_t LoopCount = 0;
  bool Autolooped = false;
  std::vector<MoveCommand> Movements;
  std::string Bonus;
};

struct ScriptStage {
  int Line = 0;
  int32_t Number = 0;
  int32_t EnemiesCount = 0;
  std::vector<ScriptUnit> Units;
};

struct ScriptLevel {
  int Line = 0;
  int32_t Number = 0;
  int32_t StagesCount = 0;
  std::vector<ScriptStage> Stages;
};

struct LevelScript {
  int32_t LevelsCount = 0;
  std::vector<ScriptLevel> Levels;
};

// Throws EParserError "<message> on line <n>" at the first fault.
LevelScript ParseLevelScript(const std::string& Text);

}  // namespace zendrik::gamedata
