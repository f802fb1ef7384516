// The one reader of the game's data files: fills units and weapons from the
// records of "Units.dat" and "Weapons.dat", and reads "Levels.dat" forward,
// one stage at a time.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ActionControl.h"
#include "core/Parser.h"
#include "support/Object.h"

namespace zendrik {

class TCustomUnit;
class TEnemy;
class TStage;
class TWeapon;

class TObjectsFactory : public TObject {
 public:
  TObjectsFactory();
  ~TObjectsFactory() override;  // closes the level file
  const char* ClassName() const override { return "TObjectsFactory"; }

  std::string UnitsPath = "Units.dat";
  std::string WeaponsPath = "Weapons.dat";
  const std::string& LevelsPath() const { return levelsPath_; }
  int32_t StagesCount = 0;   // the last stages_count read
  int32_t LevelsCount = 0;   // levels_count of the open file
  int32_t EnemiesCount = 0;  // the last enemies_count read

  // Copies the record named KindName (else the file's last) into Unit,
  // replacing its weapons with those the record names.
  void LoadUnit(TCustomUnit& Unit, const std::string& KindName);
  // Copies the weapon record named Name (else the file's last) into Weapon.
  void LoadWeapon(TWeapon& Weapon, const std::string& Name);
  // The player from the creator registered under ID 70, loaded from "Player".
  std::unique_ptr<TCustomUnit> CreatePlayer();
  // A weapon loaded from "player_weapon".
  std::unique_ptr<TWeapon> CreatePlayerWeapon();

  // Opens Path unless it is missing or already open; errors leave no file open.
  void OpenLevels(const std::string& Path);
  void CloseLevels();
  bool LevelsOpen() const { return parser_ != nullptr; }
  // Reads "levels_count = N"; any error closes the file and leaves 0.
  void ReadHeader();
  // Reads forward to "stage StageNumber" and builds it; none without a file.
  // Errors read "<message> on line <n>".
  std::unique_ptr<TStage> LoadStage(int LevelNumber, int StageNumber);
  std::unique_ptr<TEnemy> ReadUnitBlock();
  std::vector<MoveCommand> ReadMovements();

 private:
  [[noreturn]] void Error(const std::string& Message) const;
  bool AtEnd() const;
  void Advance();

  std::string levelsPath_;
  std::unique_ptr<std::ifstream> stream_;
  std::unique_ptr<TParser> parser_;
};

}  // namespace zendrik
