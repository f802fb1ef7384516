// Feeds the level script ("Levels.dat") through the object factory: header,
// then every stage of four levels of three stages, as the game reads them,
// with units and weapons from small record files written at start.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzFiles.h"
#include "core/GameRecords.h"
#include "core/ObjectsFactory.h"
#include "core/Stage.h"
#include "support/Exceptions.h"

using namespace zendrik;

namespace {

std::string UnitsPath, WeaponsPath;

template <size_t N>
void WriteRecords(const std::string& Path, const std::array<uint8_t, N>& A,
                  const std::array<uint8_t, N>& B) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(A.data()), N);
  Out.write(reinterpret_cast<const char*>(B.data()), N);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UnitsPath = fuzz::FuzzFolder() + "/Units.dat";
  WeaponsPath = fuzz::FuzzFolder() + "/Weapons.dat";
  TUnitRecord Fighter{.Name = "fighter", .MaxHealth = 40, .Health = 40, .Scores = 100};
  Fighter.Weapons.push_back({.Name = "gun", .Offsets = {{{-4, 10}, {4, 10}}}});
  TUnitRecord Boss{.Name = "boss1", .MaxHealth = 900, .Health = 900, .Lives = 1};
  Boss.Weapons.push_back({.Name = "bomb", .Offsets = {{{0, 20}}}});
  WriteRecords(UnitsPath, EncodeUnitRecord(Fighter), EncodeUnitRecord(Boss));
  TWeaponRecord Gun{.Name = "gun", .Damage = 10, .Rate = 120};
  Gun.Barrels.resize(2);
  Gun.Barrels[0].Commands.push_back({200, TDirection::Down});
  TWeaponRecord Bomb{.Name = "bomb", .Ammo = 5, .Damage = 50, .MaxAmmo = 9, .Rate = 30};
  Bomb.Barrels.resize(1);
  WriteRecords(WeaponsPath, EncodeWeaponRecord(Gun), EncodeWeaponRecord(Bomb));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Levels = fuzz::WriteFuzzFile("Levels.dat", Data, Size);
  TObjectsFactory Factory;
  Factory.UnitsPath = UnitsPath;
  Factory.WeaponsPath = WeaponsPath;
  Factory.OpenLevels(Levels);
  Factory.ReadHeader();
  try {
    for (int Level = 1; Level <= 4; ++Level) {
      for (int Stage = 1; Stage <= 3; ++Stage) {
        if (!Factory.LoadStage(Level, Stage)) return 0;
      }
    }
  } catch (const Exception&) {
    // A damaged script is refused with a clear error; that is all we ask.
  }
  return 0;
}
