#include "core/GameRecords.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/Exceptions.h"

namespace zendrik {

namespace {

int32_t Int32At(const uint8_t* P) {
  return static_cast<int32_t>(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 |
                              uint32_t(P[3]) << 24);
}

uint16_t UInt16At(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }

double DoubleAt(const uint8_t* P) {
  uint64_t Bits = 0;
  for (int I = 7; I >= 0; --I) Bits = Bits << 8 | P[I];
  return std::bit_cast<double>(Bits);
}

// A length byte and its characters; the length is bounded by the field.
std::string ShortStringAt(const uint8_t* P, int FieldSize) {
  const int Length = std::min<int>(P[0], FieldSize - 1);
  return std::string(reinterpret_cast<const char*>(P + 1), static_cast<size_t>(Length));
}

int Bounded(int32_t Count, int Max) { return std::clamp<int32_t>(Count, 0, Max); }

TBarrelRecord DecodeBarrel(const uint8_t* P) {
  TBarrelRecord B;
  B.ShotImageIndex = Int32At(P);
  B.ShotTag = Int32At(P + 4);
  B.SoundIndex = Int32At(P + 8);
  B.ShotSpeedX = DoubleAt(P + 16);
  B.ShotSpeedY = DoubleAt(P + 24);
  const int Commands = Bounded(P[32], TBarrelRecord::MaxCommands);
  for (int M = 0; M < Commands; ++M) {
    const uint8_t* Flags = P + 33 + 4 * M;
    B.Commands.push_back(
        {Flags[0] != 0, Flags[1] != 0, Flags[2] != 0, Flags[3] != 0, Int32At(P + 76 + 4 * M)});
  }
  return B;
}

// Reads records one by one until the first named Name, else keeps the last.
template <class TRecord, class TDecode>
TRecord FindRecord(const std::string& Path, const std::string& Name, TDecode Decode) {
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    throw EFOpenError(
        Format("Cannot open file \"%s\". %s", Path.c_str(), std::strerror(errno)));
  }
  File.seekg(0, std::ios::end);
  const auto Size = static_cast<long long>(File.tellg());
  File.seekg(0);
  if (Size <= 0 || Size % TRecord::Size != 0) {
    throw EReadError(Format("Stream read error in \"%s\": %lld bytes are not whole records of %d",
                            Path.c_str(), Size, TRecord::Size));
  }
  uint8_t Bytes[TRecord::Size];
  TRecord Record;
  while (File.read(reinterpret_cast<char*>(Bytes), TRecord::Size)) {
    Record = Decode(Bytes);
    if (Record.Name == Name) break;
  }
  return Record;
}

}  // namespace

TUnitRecord DecodeUnitRecord(const uint8_t (&Bytes)[TUnitRecord::Size]) {
  TUnitRecord U;
  U.Name = ShortStringAt(Bytes + 21, 19);
  U.ImageIndex = Int32At(Bytes + 40);
  U.ExplosionImageIndex = Int32At(Bytes + 44);
  U.DamageImageIndex = Int32At(Bytes + 48);
  U.ExtraValue = Int32At(Bytes + 52);
  U.MaxHealth = Int32At(Bytes + 56);
  U.Health = Int32At(Bytes + 60);
  U.Scores = Int32At(Bytes + 68);
  U.Lives = Int32At(Bytes + 72);
  U.FireProbability = UInt16At(Bytes + 76);
  const int Weapons = Bounded(Int32At(Bytes + 96), TUnitRecord::MaxWeapons);
  for (int K = 0; K < Weapons; ++K) {
    const uint8_t* Slot = Bytes + 100 + 337 * K;
    TUnitWeaponSlot W;
    W.Name = ShortStringAt(Slot, 17);
    for (int J = 0; J < TWeaponRecord::MaxBarrels; ++J) {
      W.Offsets[static_cast<size_t>(J)] = {Int32At(Slot + 17 + 8 * J), Int32At(Slot + 21 + 8 * J)};
    }
    U.Weapons.push_back(std::move(W));
  }
  return U;
}

TWeaponRecord DecodeWeaponRecord(const uint8_t (&Bytes)[TWeaponRecord::Size]) {
  TWeaponRecord W;
  W.Name = ShortStringAt(Bytes + 4, 20);
  W.AmmoPerShot = Int32At(Bytes + 24);
  W.Ammo = Int32At(Bytes + 28);
  W.Damage = Int32At(Bytes + 32);
  W.MaxAmmo = Int32At(Bytes + 36);
  W.Rate = UInt16At(Bytes + 40);
  const int Barrels = Bounded(Int32At(Bytes + 44), TWeaponRecord::MaxBarrels);
  for (int I = 0; I < Barrels; ++I) W.Barrels.push_back(DecodeBarrel(Bytes + 48 + 120 * I));
  return W;
}

TUnitRecord FindUnitRecord(const std::string& Path, const std::string& Name) {
  return FindRecord<TUnitRecord>(Path, Name, [](const uint8_t (&B)[TUnitRecord::Size]) {
    return DecodeUnitRecord(B);
  });
}

TWeaponRecord FindWeaponRecord(const std::string& Path, const std::string& Name) {
  return FindRecord<TWeaponRecord>(Path, Name, [](const uint8_t (&B)[TWeaponRecord::Size]) {
    return DecodeWeaponRecord(B);
  });
}

}  // namespace zendrik
