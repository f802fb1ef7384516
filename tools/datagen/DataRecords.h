// The binary records of Units.dat and Weapons.dat: what they hold, and the
// exact byte layout the game's loader reads them with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zendrik::gamedata {

// Direction bits of a movement command, as the game stores them.
enum Direction : uint8_t { kDown = 1, kUp = 2, kLeft = 4, kRight = 8 };

struct MoveStep {
  int32_t Duration = 0;    // ticks of 10 ms
  uint8_t Directions = 0;  // Direction bits; none stands still
  bool operator==(const MoveStep&) const = default;
};
using MovePath = std::vector<MoveStep>;

struct BarrelRecord {
  int32_t ShotImageIndex = 0;
  int32_t ShotTag = 0;
  int32_t SoundIndex = 0;
  double ShotSpeedX = 0;
  double ShotSpeedY = 0;
  MovePath Commands;
  bool operator==(const BarrelRecord&) const = default;
};

struct WeaponRecord {
  std::string Name;
  int32_t AmmoPerShot = 0;
  int32_t Ammo = 0;
  int32_t Damage = 0;
  int32_t MaxAmmo = 0;
  uint16_t Rate = 0;  // firings per minute
  std::vector<BarrelRecord> Barrels;
  bool operator==(const WeaponRecord&) const = default;
};

struct BarrelOffset {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const BarrelOffset&) const = default;
};

// A weapon a unit carries: the weapon record's name and the muzzle of each of
// its barrels relative to the unit's position.
struct WeaponSlot {
  std::string Name;
  std::vector<BarrelOffset> Offsets;
  bool operator==(const WeaponSlot&) const = default;
};

struct UnitRecord {
  std::string Name;
  int32_t ImageIndex = 0;
  int32_t ExplosionImageIndex = 0;
  int32_t DamageImageIndex = 0;
  int32_t ExtraValue = 0;
  int32_t MaxHealth = 0;
  int32_t Health = 0;
  int32_t Scores = 0;
  int32_t Lives = 0;
  uint16_t FireProbability = 0;  // per mille and frame
  std::vector<WeaponSlot> Weapons;
  bool operator==(const UnitRecord&) const = default;
};

inline constexpr size_t kUnitRecordSize = 6840;
inline constexpr size_t kWeaponRecordSize = 4848;
inline constexpr size_t kUnitNameMax = 18;
inline constexpr size_t kWeaponNameMax = 19;
inline constexpr size_t kWeaponSlotNameMax = 16;  // a unit's reference to a weapon
inline constexpr size_t kMaxWeapons = 20;
inline constexpr size_t kMaxBarrels = 40;
inline constexpr size_t kMaxCommands = 10;
inline constexpr int kMaxFireProbability = 1000;

// Encoding refuses what the layout cannot hold (a name or a list too long)
// with an ExException naming the record; unused bytes are zero.
std::vector<uint8_t> EncodeUnit(const UnitRecord& Unit);
std::vector<uint8_t> EncodeWeapon(const WeaponRecord& Weapon);

// Decoding bounds every length and count by its field. A unit's slots come
// back with the offsets of all 40 barrel places: the record does not say how
// many barrels the weapon has. Data must hold one whole record.
UnitRecord DecodeUnit(const uint8_t* Data);
WeaponRecord DecodeWeapon(const uint8_t* Data);

// Whole files: the records in file order. A file that is empty or whose size
// is not a multiple of the record size is refused with its name.
void WriteUnitsFile(const std::string& Path, const std::vector<UnitRecord>& Units);
void WriteWeaponsFile(const std::string& Path, const std::vector<WeaponRecord>& Weapons);
std::vector<UnitRecord> ReadUnitsFile(const std::string& Path);
std::vector<WeaponRecord> ReadWeaponsFile(const std::string& Path);

}  // namespace zendrik::gamedata
