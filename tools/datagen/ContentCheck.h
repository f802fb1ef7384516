// The rules the game's data must keep for every stage to end by itself and
// for every name to find its record. The game's own loader is lenient (an
// unknown kind silently becomes the last record, a stalled enemy keeps its
// stage open for ever); these checks refuse all of that before it ships.
#pragma once

#include <string>
#include <vector>

#include "LevelScript.h"
#include "TableSource.h"
#include "core/GameRecords.h"

namespace zendrik::gamedata {

// The seven bonus classes a unit may drop.
inline constexpr const char* kBonusClasses[] = {
    "THealthBonus",        "TAmmoBonus",  "TDeadBonus", "TKillEmAll",
    "TUpgradeWeaponBonus", "TArmorBonus", "TLiveBonus"};

// Level from which destroying an enemy destroys the enemies whose names
// extend its name.
inline constexpr int kFirstLevelWithParts = 3;

// A headless run of a stage with an idle player must end within this time.
inline constexpr double kStageTimeLimit = 300;

// An enemy's collision probe ends at its first contact: while a boss's part
// overlaps the core, the core's probe stops at the part and no shot reaches
// the core. A part may pass over it for this long at most (seconds).
inline constexpr double kCoverLimit = 3;

struct StageSummary {
  int Level = 0;
  int Stage = 0;
  size_t Enemies = 0;
  double LastEnemyGone = 0;  // seconds after the stage starts, at the latest
  double EndsBy = 0;         // the same with the last shots and bonus carriers
  std::vector<std::string> Bonuses;
  std::string Boss;  // the boss's name, with its parts in brackets
};

struct CheckReport {
  std::vector<std::string> Problems;
  std::vector<StageSummary> Stages;
};

// With the picture catalogue, also how long each boss part covers its core
// (the pictures' rectangles along the parts' and core's flights).
CheckReport CheckContent(const std::vector<TUnitRecord>& Units,
                         const std::vector<TWeaponRecord>& Weapons, const LevelScript& Script,
                         const ImageCatalog* Images = nullptr);

}  // namespace zendrik::gamedata
