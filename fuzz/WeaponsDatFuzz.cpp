// Feeds "Weapons.dat": the check of the whole file, the game's lookup by
// name, and the object factory filling a weapon and the player's weapon.
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "RecordChecks.h"
#include "core/GameRecords.h"
#include "core/ObjectsFactory.h"
#include "core/Weapon.h"
#include "support/Exceptions.h"

using namespace zendrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::CheckRecordsRoundTrip<TWeaponRecord::Size>(
      Data, Size, [](auto Bytes) { return DecodeWeaponRecord(Bytes); },
      [](const TWeaponRecord& R) { return EncodeWeaponRecord(R); });
  const std::string Path = fuzz::WriteFuzzFile("Weapons.dat", Data, Size);
  try {
    ReadWeaponRecords(Path);
  } catch (const Exception&) {
  }
  try {
    FindWeaponRecord(Path, "gun");
    TObjectsFactory Factory;
    Factory.WeaponsPath = Path;
    TWeapon Weapon;
    Factory.LoadWeapon(Weapon, "gun");
    Factory.CreatePlayerWeapon();
  } catch (const Exception&) {
  }
  return 0;
}
