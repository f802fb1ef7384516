// Feeds "Units.dat": the check of the whole file, the game's lookup by kind,
// and the object factory filling an enemy with the record and its weapons
// (from a small weapon file written at start).
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzFiles.h"
#include "RecordChecks.h"
#include "core/Enemy.h"
#include "core/GameRecords.h"
#include "core/ObjectsFactory.h"
#include "support/Exceptions.h"

using namespace zendrik;

namespace {
std::string WeaponsPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WeaponsPath = fuzz::FuzzFolder() + "/Weapons.dat";
  TWeaponRecord Gun{.Name = "gun", .Damage = 10, .Rate = 120};
  Gun.Barrels.resize(3);
  const auto Bytes = EncodeWeaponRecord(Gun);
  std::ofstream(WeaponsPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::CheckRecordsRoundTrip<TUnitRecord::Size>(
      Data, Size, [](auto Bytes) { return DecodeUnitRecord(Bytes); },
      [](const TUnitRecord& R) { return EncodeUnitRecord(R); });
  const std::string Path = fuzz::WriteFuzzFile("Units.dat", Data, Size);
  try {
    ReadUnitRecords(Path);
  } catch (const Exception&) {
  }
  try {
    FindUnitRecord(Path, "fighter");
    TObjectsFactory Factory;
    Factory.UnitsPath = Path;
    Factory.WeaponsPath = WeaponsPath;
    TEnemy Enemy(nullptr);
    Factory.LoadUnit(Enemy, "fighter");
  } catch (const Exception&) {
  }
  return 0;
}
