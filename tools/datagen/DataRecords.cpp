#include "DataRecords.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/Exceptions.h"
#include "support/FileUtils.h"

namespace zendrik::gamedata {

namespace {

// Units.dat
constexpr size_t kUnitName = 21;
constexpr size_t kUnitImage = 40;
constexpr size_t kUnitExplosion = 44;
constexpr size_t kUnitDamage = 48;
constexpr size_t kUnitExtra = 52;
constexpr size_t kUnitMaxHealth = 56;
constexpr size_t kUnitHealth = 60;
constexpr size_t kUnitScores = 68;
constexpr size_t kUnitLives = 72;
constexpr size_t kUnitFireProbability = 76;
constexpr size_t kUnitWeaponCount = 96;
constexpr size_t kUnitSlots = 100;
constexpr size_t kSlotSize = 337;
constexpr size_t kSlotOffsets = 17;
constexpr size_t kOffsetSize = 8;

// Weapons.dat
constexpr size_t kWeaponName = 4;
constexpr size_t kWeaponAmmoPerShot = 24;
constexpr size_t kWeaponAmmo = 28;
constexpr size_t kWeaponDamage = 32;
constexpr size_t kWeaponMaxAmmo = 36;
constexpr size_t kWeaponRate = 40;
constexpr size_t kWeaponBarrelCount = 44;
constexpr size_t kWeaponBarrels = 48;
constexpr size_t kBarrelSize = 120;

// Barrel entry, relative to its start.
constexpr size_t kBarrelImage = 0;
constexpr size_t kBarrelTag = 4;
constexpr size_t kBarrelSound = 8;
constexpr size_t kBarrelSpeedX = 16;
constexpr size_t kBarrelSpeedY = 24;
constexpr size_t kBarrelCommandCount = 32;
constexpr size_t kBarrelDirections = 33;
constexpr size_t kBarrelDurations = 76;

static_assert(kUnitSlots + kMaxWeapons * kSlotSize == kUnitRecordSize);
static_assert(kSlotOffsets + kMaxBarrels * kOffsetSize == kSlotSize);
static_assert(kWeaponBarrels + kMaxBarrels * kBarrelSize == kWeaponRecordSize);

void PutU32(uint8_t* P, uint32_t V) {
  for (int I = 0; I < 4; ++I) P[I] = static_cast<uint8_t>(V >> (8 * I));
}
void PutI32(uint8_t* P, int32_t V) { PutU32(P, static_cast<uint32_t>(V)); }
void PutU16(uint8_t* P, uint16_t V) {
  P[0] = static_cast<uint8_t>(V);
  P[1] = static_cast<uint8_t>(V >> 8);
}
void PutDouble(uint8_t* P, double V) {
  const auto Bits = std::bit_cast<uint64_t>(V);
  for (int I = 0; I < 8; ++I) P[I] = static_cast<uint8_t>(Bits >> (8 * I));
}

uint32_t GetU32(const uint8_t* P) {
  uint32_t V = 0;
  for (int I = 0; I < 4; ++I) V |= static_cast<uint32_t>(P[I]) << (8 * I);
  return V;
}
int32_t GetI32(const uint8_t* P) { return static_cast<int32_t>(GetU32(P)); }
uint16_t GetU16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }
double GetDouble(const uint8_t* P) {
  uint64_t Bits = 0;
  for (int I = 0; I < 8; ++I) Bits |= static_cast<uint64_t>(P[I]) << (8 * I);
  return std::bit_cast<double>(Bits);
}

void PutString(uint8_t* P, const std::string& S, size_t Max, const char* What) {
  if (S.size() > Max) {
    throw ExException(Format("%s \"%s\" is longer than %zu characters", What, S.c_str(), Max));
  }
  P[0] = static_cast<uint8_t>(S.size());
  std::memcpy(P + 1, S.data(), S.size());
}

std::string GetString(const uint8_t* P, size_t Max, const char* What) {
  if (P[0] > Max) {
    throw ExException(Format("%s has a length of %d, more than its field holds (%zu)", What,
                             static_cast<int>(P[0]), Max));
  }
  return std::string(reinterpret_cast<const char*>(P + 1), P[0]);
}

uint32_t CheckedCount(uint32_t Count, size_t Max, const char* What, const std::string& Record) {
  if (Count > Max) {
    throw ExException(
        Format("record \"%s\": %s %u is more than %zu", Record.c_str(), What, Count, Max));
  }
  return Count;
}

std::vector<uint8_t> ReadWholeFile(const std::string& Path, size_t RecordSize) {
  std::ifstream Stream(Path, std::ios::binary);
  if (!Stream) throw EFOpenError(Format("Cannot open file \"%s\"", Path.c_str()));
  std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(Stream),
                             std::istreambuf_iterator<char>()};
  if (Bytes.empty()) throw EReadError(Format("\"%s\" is empty", Path.c_str()));
  if (Bytes.size() % RecordSize != 0) {
    throw EReadError(Format("\"%s\" holds %zu bytes, not a whole number of %zu-byte records",
                            Path.c_str(), Bytes.size(), RecordSize));
  }
  return Bytes;
}

template <typename Record, typename Encoder>
void WriteRecords(const std::string& Path, const std::vector<Record>& Records, Encoder Encode) {
  std::vector<uint8_t> Bytes;
  for (const Record& R : Records) {
    const std::vector<uint8_t> One = Encode(R);
    Bytes.insert(Bytes.end(), One.begin(), One.end());
  }
  WriteFileAtomically(Path, [&](std::ostream& Stream) {
    Stream.write(reinterpret_cast<const char*>(Bytes.data()),
                 static_cast<std::streamsize>(Bytes.size()));
  });
}

template <typename Record, typename Decoder>
std::vector<Record> ReadRecords(const std::string& Path, size_t RecordSize, Decoder Decode) {
  const std::vector<uint8_t> Bytes = ReadWholeFile(Path, RecordSize);
  std::vector<Record> Records;
  for (size_t At = 0; At < Bytes.size(); At += RecordSize) {
    try {
      Records.push_back(Decode(Bytes.data() + At));
    } catch (const ExException& E) {
      throw ExException(
          Format("\"%s\", record %zu: %s", Path.c_str(), At / RecordSize + 1, E.what()));
    }
  }
  return Records;
}

}  // namespace

std::vector<uint8_t> EncodeUnit(const UnitRecord& Unit) {
  std::vector<uint8_t> R(kUnitRecordSize, 0);
  PutString(&R[kUnitName], Unit.Name, kUnitNameMax, "unit name");
  if (Unit.Weapons.size() > kMaxWeapons) {
    throw ExException(Format("unit \"%s\" carries %zu weapons, at most %zu fit", Unit.Name.c_str(),
                             Unit.Weapons.size(), kMaxWeapons));
  }
  PutI32(&R[kUnitImage], Unit.ImageIndex);
  PutI32(&R[kUnitExplosion], Unit.ExplosionImageIndex);
  PutI32(&R[kUnitDamage], Unit.DamageImageIndex);
  PutI32(&R[kUnitExtra], Unit.ExtraValue);
  PutI32(&R[kUnitMaxHealth], Unit.MaxHealth);
  PutI32(&R[kUnitHealth], Unit.Health);
  PutI32(&R[kUnitScores], Unit.Scores);
  PutI32(&R[kUnitLives], Unit.Lives);
  PutU16(&R[kUnitFireProbability], Unit.FireProbability);
  PutI32(&R[kUnitWeaponCount], static_cast<int32_t>(Unit.Weapons.size()));
  for (size_t K = 0; K < Unit.Weapons.size(); ++K) {
    const WeaponSlot& Slot = Unit.Weapons[K];
    uint8_t* P = &R[kUnitSlots + K * kSlotSize];
    PutString(P, Slot.Name, kWeaponSlotNameMax, "weapon name");
    if (Slot.Offsets.size() > kMaxBarrels) {
      throw ExException(Format("unit \"%s\": weapon \"%s\" has %zu barrel offsets, at most %zu fit",
                               Unit.Name.c_str(), Slot.Name.c_str(), Slot.Offsets.size(),
                               kMaxBarrels));
    }
    for (size_t J = 0; J < Slot.Offsets.size(); ++J) {
      PutI32(P + kSlotOffsets + J * kOffsetSize, Slot.Offsets[J].X);
      PutI32(P + kSlotOffsets + J * kOffsetSize + 4, Slot.Offsets[J].Y);
    }
  }
  return R;
}

std::vector<uint8_t> EncodeWeapon(const WeaponRecord& Weapon) {
  std::vector<uint8_t> R(kWeaponRecordSize, 0);
  PutString(&R[kWeaponName], Weapon.Name, kWeaponNameMax, "weapon name");
  if (Weapon.Barrels.size() > kMaxBarrels) {
    throw ExException(Format("weapon \"%s\" has %zu barrels, at most %zu fit", Weapon.Name.c_str(),
                             Weapon.Barrels.size(), kMaxBarrels));
  }
  PutI32(&R[kWeaponAmmoPerShot], Weapon.AmmoPerShot);
  PutI32(&R[kWeaponAmmo], Weapon.Ammo);
  PutI32(&R[kWeaponDamage], Weapon.Damage);
  PutI32(&R[kWeaponMaxAmmo], Weapon.MaxAmmo);
  PutU16(&R[kWeaponRate], Weapon.Rate);
  PutI32(&R[kWeaponBarrelCount], static_cast<int32_t>(Weapon.Barrels.size()));
  for (size_t I = 0; I < Weapon.Barrels.size(); ++I) {
    const BarrelRecord& B = Weapon.Barrels[I];
    uint8_t* P = &R[kWeaponBarrels + I * kBarrelSize];
    if (B.Commands.size() > kMaxCommands) {
      throw ExException(Format("weapon \"%s\", barrel %zu: %zu path commands, at most %zu fit",
                               Weapon.Name.c_str(), I + 1, B.Commands.size(), kMaxCommands));
    }
    PutI32(P + kBarrelImage, B.ShotImageIndex);
    PutI32(P + kBarrelTag, B.ShotTag);
    PutI32(P + kBarrelSound, B.SoundIndex);
    PutDouble(P + kBarrelSpeedX, B.ShotSpeedX);
    PutDouble(P + kBarrelSpeedY, B.ShotSpeedY);
    P[kBarrelCommandCount] = static_cast<uint8_t>(B.Commands.size());
    for (size_t M = 0; M < B.Commands.size(); ++M) {
      const uint8_t D = B.Commands[M].Directions;
      uint8_t* Flags = P + kBarrelDirections + 4 * M;
      Flags[0] = (D & kDown) ? 1 : 0;
      Flags[1] = (D & kUp) ? 1 : 0;
      Flags[2] = (D & kLeft) ? 1 : 0;
      Flags[3] = (D & kRight) ? 1 : 0;
      PutI32(P + kBarrelDurations + 4 * M, B.Commands[M].Duration);
    }
  }
  return R;
}

UnitRecord DecodeUnit(const uint8_t* Data) {
  UnitRecord U;
  U.Name = GetString(Data + kUnitName, kUnitNameMax, "the unit name");
  U.ImageIndex = GetI32(Data + kUnitImage);
  U.ExplosionImageIndex = GetI32(Data + kUnitExplosion);
  U.DamageImageIndex = GetI32(Data + kUnitDamage);
  U.ExtraValue = GetI32(Data + kUnitExtra);
  U.MaxHealth = GetI32(Data + kUnitMaxHealth);
  U.Health = GetI32(Data + kUnitHealth);
  U.Scores = GetI32(Data + kUnitScores);
  U.Lives = GetI32(Data + kUnitLives);
  U.FireProbability = GetU16(Data + kUnitFireProbability);
  const uint32_t Count =
      CheckedCount(GetU32(Data + kUnitWeaponCount), kMaxWeapons, "weapon count", U.Name);
  for (uint32_t K = 0; K < Count; ++K) {
    const uint8_t* P = Data + kUnitSlots + K * kSlotSize;
    WeaponSlot Slot;
    Slot.Name = GetString(P, kWeaponSlotNameMax, "a weapon name");
    for (size_t J = 0; J < kMaxBarrels; ++J) {
      Slot.Offsets.push_back({GetI32(P + kSlotOffsets + J * kOffsetSize),
                              GetI32(P + kSlotOffsets + J * kOffsetSize + 4)});
    }
    U.Weapons.push_back(std::move(Slot));
  }
  return U;
}

WeaponRecord DecodeWeapon(const uint8_t* Data) {
  WeaponRecord W;
  W.Name = GetString(Data + kWeaponName, kWeaponNameMax, "the weapon name");
  W.AmmoPerShot = GetI32(Data + kWeaponAmmoPerShot);
  W.Ammo = GetI32(Data + kWeaponAmmo);
  W.Damage = GetI32(Data + kWeaponDamage);
  W.MaxAmmo = GetI32(Data + kWeaponMaxAmmo);
  W.Rate = GetU16(Data + kWeaponRate);
  const uint32_t Count =
      CheckedCount(GetU32(Data + kWeaponBarrelCount), kMaxBarrels, "barrel count", W.Name);
  for (uint32_t I = 0; I < Count; ++I) {
    const uint8_t* P = Data + kWeaponBarrels + I * kBarrelSize;
    BarrelRecord B;
    B.ShotImageIndex = GetI32(P + kBarrelImage);
    B.ShotTag = GetI32(P + kBarrelTag);
    B.SoundIndex = GetI32(P + kBarrelSound);
    B.ShotSpeedX = GetDouble(P + kBarrelSpeedX);
    B.ShotSpeedY = GetDouble(P + kBarrelSpeedY);
    const uint32_t Commands =
        CheckedCount(P[kBarrelCommandCount], kMaxCommands, "path command count", W.Name);
    for (uint32_t M = 0; M < Commands; ++M) {
      const uint8_t* Flags = P + kBarrelDirections + 4 * M;
      MoveStep Step;
      Step.Duration = GetI32(P + kBarrelDurations + 4 * M);
      Step.Directions = static_cast<uint8_t>((Flags[0] ? kDown : 0) | (Flags[1] ? kUp : 0) |
                                             (Flags[2] ? kLeft : 0) | (Flags[3] ? kRight : 0));
      B.Commands.push_back(Step);
    }
    W.Barrels.push_back(std::move(B));
  }
  return W;
}

void WriteUnitsFile(const std::string& Path, const std::vector<UnitRecord>& Units) {
  WriteRecords(Path, Units, EncodeUnit);
}

void WriteWeaponsFile(const std::string& Path, const std::vector<WeaponRecord>& Weapons) {
  WriteRecords(Path, Weapons, EncodeWeapon);
}

std::vector<UnitRecord> ReadUnitsFile(const std::string& Path) {
  return ReadRecords<UnitRecord>(Path, kUnitRecordSize, DecodeUnit);
}

std::vector<WeaponRecord> ReadWeaponsFile(const std::string& Path) {
  return ReadRecords<WeaponRecord>(Path, kWeaponRecordSize, DecodeWeapon);
}

}  // namespace zendrik::gamedata
