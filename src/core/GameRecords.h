// The fixed-size records of "Units.dat" and "Weapons.dat": decoded from their
// bytes for the game, encoded into them for the tools that build the files.
// Every length and count is bounded by its field, so a damaged record can
// never lead a read past its end.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ActionControl.h"

namespace zendrik {

struct TBarrelRecord {
  static constexpr int Size = 120;
  static constexpr int MaxCommands = 10;
  int32_t ShotImageIndex = 0;
  int32_t ShotTag = 0;
  int32_t SoundIndex = 0;
  double ShotSpeedX = 0;
  double ShotSpeedY = 0;
  // The projectile's path; each direction is stored as a flag byte.
  std::vector<MoveCommand> Commands;
  bool operator==(const TBarrelRecord&) const = default;
};

struct TWeaponRecord {
  static constexpr int Size = 4848;
  static constexpr int MaxNameLength = 19;
  static constexpr int MaxBarrels = 40;
  std::string Name;
  int32_t AmmoPerShot = 0;
  int32_t Ammo = 0;
  int32_t Damage = 0;
  int32_t MaxAmmo = 0;
  uint16_t Rate = 0;  // firings per minute
  std::vector<TBarrelRecord> Barrels;
  bool operator==(const TWeaponRecord&) const = default;
};

struct TUnitWeaponSlot {
  static constexpr int MaxNameLength = 16;
  std::string Name;  // of the weapon's record
  // Barrel offsets (X, Y); as many are used as the weapon has barrels.
  std::array<std::array<int32_t, 2>, TWeaponRecord::MaxBarrels> Offsets{};
  bool operator==(const TUnitWeaponSlot&) const = default;
};

struct TUnitRecord {
  static constexpr int Size = 6840;
  static constexpr int MaxNameLength = 18;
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
  uint16_t FireProbability = 0;  // per mille and frame
  std::vector<TUnitWeaponSlot> Weapons;
  bool operator==(const TUnitRecord&) const = default;
};

// What decoding does with a stored length or count that its field cannot
// hold: the game clamps it into the field; a check of the files refuses it
// with an ExException.
enum class TFieldBounds { Clamp, Refuse };

TUnitRecord DecodeUnitRecord(std::span<const uint8_t, TUnitRecord::Size> Bytes,
                             TFieldBounds Bounds = TFieldBounds::Clamp);
TWeaponRecord DecodeWeaponRecord(std::span<const uint8_t, TWeaponRecord::Size> Bytes,
                                 TFieldBounds Bounds = TFieldBounds::Clamp);

// The bytes the decoder reads the record from; unused bytes are zero. A name
// or list longer than its field holds raises an ExException naming the record.
std::array<uint8_t, TUnitRecord::Size> EncodeUnitRecord(const TUnitRecord& Unit);
std::array<uint8_t, TWeaponRecord::Size> EncodeWeaponRecord(const TWeaponRecord& Weapon);

// The first record named Name exactly, or else the file's last record. A file
// that cannot be opened raises EFOpenError, an empty or cut-short one
// EReadError; both messages name the file.
TUnitRecord FindUnitRecord(const std::string& Path, const std::string& Name);
TWeaponRecord FindWeaponRecord(const std::string& Path, const std::string& Name);

// Every record of a file in order, for checking the file rather than playing
// it: a length or count its field cannot hold is refused with an ExException
// naming the file and the record's number. File errors as for the lookups.
std::vector<TUnitRecord> ReadUnitRecords(const std::string& Path);
std::vector<TWeaponRecord> ReadWeaponRecords(const std::string& Path);

}  // namespace zendrik
