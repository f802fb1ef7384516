// Process-wide registries of the game model.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "support/ClassListEx.h"
#include "support/Exceptions.h"

namespace zendrik {

class TBonus;
class TBonusList;
class TCustomUnit;
class TObjectsFactory;

// The bonus classes by name; a unit's Bonus names one of them (any letter case).
using TBonusClassList = TClassListEx<TBonus, TBonusList*>;
TBonusClassList& BonusClasses();

// Fills a unit from the Units.dat record of a kind; the object factory
// installs it. Copying a fighting unit reloads the copy's kind through it.
using TUnitKindLoader = std::function<void(TCustomUnit& Unit, const std::string& KindName)>;
TUnitKindLoader& UnitKindLoader();

// The one object factory. Created on first use from the paths last given
// to LoadGameData (at first "Units.dat", "Weapons.dat" and "Levels.dat").
TObjectsFactory& ObjectsFactory();
// Stores the three paths, makes sure a factory exists, points it at them,
// opens the level file and reads its header.
void LoadGameData(const std::string& UnitsPath, const std::string& WeaponsPath,
                  const std::string& LevelsPath);
// Closes the level file of the factory, if one exists.
void ReleaseGameData();
// Frees the factory, so that the next access reads the level file anew.
void DropObjectsFactory();

// Creators of the player's unit by numeric ID; slot MAX_ID holds the default.
constexpr int MAX_ID = 70;
using TPlayerCreator = std::function<std::unique_ptr<TCustomUnit>()>;
TPlayerCreator& PlayerCreators(int ID);
// The unit made by the creator in slot ID; EIDError for an empty slot or an
// ID beyond MAX_ID.
std::unique_ptr<TCustomUnit> CreatePlayerByID(int ID);

class EIDError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EIDError"; }
};

// Model start: seeds the random generator and fills both registries.
void InitModel();

}  // namespace zendrik
