// The fixed-size records of "Units.dat" and "Weapons.dat", decoded from their
// bytes. Every length and count is bounded by its field, so a damaged record
// can never lead a read past its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zendrik {

struct TCommandRecord {
  bool Down = false, Up = false, Left = false, Right = false;
  int32_t Duration = 0;
};

struct TBarrelRecord {
  static constexpr int Size = 120;
  static constexpr int MaxCommands = 10;
  int32_t ShotImageIndex = 0;
  int32_t ShotTag = 0;
  int32_t SoundIndex = 0;
  double ShotSpeedX = 0;
  double ShotSpeedY = 0;
  std::vector<TCommandRecord> Commands;
};

struct TWeaponRecord {
  static constexpr int Size = 4848;
  static constexpr int MaxBarrels = 40;
  std::string Name;
  int32_t AmmoPerShot = 0;
  int32_t Ammo = 0;
  int32_t Damage = 0;
  int32_t MaxAmmo = 0;
  uint16_t Rate = 0;
  std::vector<TBarrelRecord> Barrels;
};

struct TUnitWeaponSlot {
  std::string Name;
  // Barrel offsets (X, Y); as many are used as the weapon has barrels.
  std::array<std::array<int32_t, 2>, TWeaponRecord::MaxBarrels> Offsets{};
};

struct TUnitRecord {
  static constexpr int Size = 6840;
  static constexpr int MaxWeapons = 20;
  std::string Name;
  int32_t ImageIndex = 0;
  int32_t ExplosionImageIndex = 0;
  int32_t DamageImageIndex = 0;
  int32_t ExtraValue = 0;
  int32_t MaxHealth = 0;
  int32_t Health = 0;
  int32_t Scores = 0;
  int32_t Lives = 0;
  uint16_t FireProbability = 0;
  std::vector<TUnitWeaponSlot> Weapons;
};

TUnitRecord DecodeUnitRecord(const uint8_t (&Bytes)[TUnitRecord::Size]);
TWeaponRecord DecodeWeaponRecord(const uint8_t (&Bytes)[TWeaponRecord::Size]);

// The first record named Name exactly, or else the file's last record. A file
// that cannot be opened raises EFOpenError, an empty or cut-short one
// EReadError; both messages name the file.
TUnitRecord FindUnitRecord(const std::string& Path, const std::string& Name);
TWeaponRecord FindWeaponRecord(const std::string& Path, const std::string& Name);

}  // namespace zendrik
