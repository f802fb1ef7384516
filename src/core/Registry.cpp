#include "core/Registry.h"

#include <array>

#include "core/Bonus.h"
#include "core/ObjectsFactory.h"
#include "core/Unit.h"

namespace zendrik {

TBonusClassList& BonusClasses() {
  static TBonusClassList Classes;
  return Classes;
}

TUnitKindLoader& UnitKindLoader() {
  static TUnitKindLoader Loader;
  return Loader;
}

namespace {

struct TFactoryHolder {
  std::unique_ptr<TObjectsFactory> Factory;
  std::string UnitsPath = "Units.dat";
  std::string WeaponsPath = "Weapons.dat";
  std::string LevelsPath = "Levels.dat";
};

TFactoryHolder& Holder() {
  static TFactoryHolder Instance;
  return Instance;
}

std::array<TPlayerCreator, MAX_ID + 1>& CreatorSlots() {
  static std::array<TPlayerCreator, MAX_ID + 1> Slots;
  return Slots;
}

}  // namespace

TObjectsFactory& ObjectsFactory() {
  TFactoryHolder& H = Holder();
  if (!H.Factory) LoadGameData(H.UnitsPath, H.WeaponsPath, H.LevelsPath);
  return *H.Factory;
}

void LoadGameData(const std::string& UnitsPath, const std::string& WeaponsPath,
                  const std::string& LevelsPath) {
  TFactoryHolder& H = Holder();
  H.UnitsPath = UnitsPath;
  H.WeaponsPath = WeaponsPath;
  H.LevelsPath = LevelsPath;
  if (!H.Factory) H.Factory = std::make_unique<TObjectsFactory>();
  H.Factory->UnitsPath = UnitsPath;
  H.Factory->WeaponsPath = WeaponsPath;
  H.Factory->OpenLevels(LevelsPath);
  H.Factory->ReadHeader();
}

void ReleaseGameData() {
  if (Holder().Factory) Holder().Factory->CloseLevels();
}

void DropObjectsFactory() { Holder().Factory.reset(); }

TPlayerCreator& PlayerCreators(int ID) {
  if (ID < 0 || ID > MAX_ID) {
    throw EIDError(Format("player ID = %d maybe rather than MAX_ID = %d", ID, MAX_ID));
  }
  return CreatorSlots()[static_cast<size_t>(ID)];
}

std::unique_ptr<TCustomUnit> CreatePlayerByID(int ID) {
  const TPlayerCreator& Creator = PlayerCreators(ID);
  if (!Creator) throw EIDError(Format("No player assigned with ID = %d.", ID));
  return Creator();
}

}  // namespace zendrik
