// Builds records of "Units.dat" and "Weapons.dat" byte by byte at their
// documented offsets, and writes small data files for tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zendrik::testdata {

// Writes V as four little-endian bytes, low byte first.
inline void PutInt(std::string& R, size_t At, int32_t V) {
  for (int I = 0; I < 4; ++I) R[At + I] = static_cast<char>(static_cast<uint32_t>(V) >> (8 * I));
}

// Copies the double's IEEE 754 bits and writes them little-endian in 8 bytes.
inline void PutDouble(std::string& R, size_t At, double V) {
  uint64_t Bits;
  std::memcpy(&Bits, &V, 8);
  for (int I = 0; I < 8; ++I) R[At + I] = static_cast<char>(Bits >> (8 * I));
}

// A length byte followed by the characters, so only the first byte of the size is kept.
inline void PutName(std::string& R, size_t At, const std::string& Name) {
  R[At] = static_cast<char>(Name.size());
  R.replace(At + 1, Name.size(), Name);
}

// MaxHealth and Health default to 100; all other numbers default to 0.
struct TTestUnit {
  std::string Name{};
  int32_t Image = 0, Explosion = 0, Damage = 0, Extra = 0, MaxHealth = 100, Health = 100,
          Scores = 0, Lives = 0;
  uint16_t FireProbability = 0;
  // Weapon names with their barrels' muzzle offsets.
  std::vector<std::pair<std::string, std::vector<std::array<int32_t, 2>>>> Weapons{};
};

// The record is 6840 zero bytes. The name goes at 21, six ints at 40 to 60, Scores at 68, Lives at
// 72, and the 16-bit FireProbability at 76. The weapon count is at 96, and each weapon slot is 337
// bytes from 100. For example, the second weapon's name is at 437 and its first offset pair at
// 454.
inline std::string UnitRecord(const TTestUnit& U) {
  std::string R(6840, '\0');
  PutName(R, 21, U.Name);
  const int32_t Fields[] = {U.Image, U.Explosion, U.Damage, U.Extra, U.MaxHealth, U.Health};
  for (int I = 0; I < 6; ++I) PutInt(R, 40 + 4 * I, Fields[I]);
  PutInt(R, 68, U.Scores);
  PutInt(R, 72, U.Lives);
  R[76] = static_cast<char>(U.FireProbability & 0xFF);
  R[77] = static_cast<char>(U.FireProbability >> 8);
  PutInt(R, 96, static_cast<int32_t>(U.Weapons.size()));
  for (size_t K = 0; K < U.Weapons.size(); ++K) {
    // The offset pairs start 17 bytes into each weapon slot, 8 bytes per pair, X then Y.
    PutName(R, 100 + 337 * K, U.Weapons[K].first);
    for (size_t J = 0; J < U.Weapons[K].second.size(); ++J) {
      PutInt(R, 117 + 337 * K + 8 * J, U.Weapons[K].second[J][0]);
      PutInt(R, 121 + 337 * K + 8 * J, U.Weapons[K].second[J][1]);
    }
  }
  return R;
}

struct TTestBarrel {
  int32_t Image = 0, Tag = 0, Sound = 0;
  double SpeedX = 0, SpeedY = 0;
  // Direction bits (Down 1, Up 2, Left 4, Right 8) and durations.
  std::vector<std::pair<uint8_t, int32_t>> Commands{};
};

struct TTestWeapon {
  std::string Name{};
  int32_t AmmoPerShot = 0, Ammo = 1, Damage = 10, MaxAmmo = 0;
  uint16_t Rate = 60;
  std::vector<TTestBarrel> Barrels{};
};

// The record is 4848 zero bytes. Rate is 16-bit at 40, the barrel count is at 44, and each barrel
// takes 120 bytes from 48, so barrel 1 starts at 168. Fields left out, such as 12 to 15 inside a
// barrel, stay zero.
inline std::string WeaponRecord(const TTestWeapon& W) {
  std::string R(4848, '\0');
  PutName(R, 4, W.Name);
  PutInt(R, 24, W.AmmoPerShot);
  PutInt(R, 28, W.Ammo);
  PutInt(R, 32, W.Damage);
  PutInt(R, 36, W.MaxAmmo);
  R[40] = static_cast<char>(W.Rate & 0xFF);
  R[41] = static_cast<char>(W.Rate >> 8);
  PutInt(R, 44, static_cast<int32_t>(W.Barrels.size()));
  for (size_t I = 0; I < W.Barrels.size(); ++I) {
    const TTestBarrel& B = W.Barrels[I];
    const size_t At = 48 + 120 * I;
    PutInt(R, At, B.Image);
    PutInt(R, At + 4, B.Tag);
    PutInt(R, At + 8, B.Sound);
    PutDouble(R, At + 16, B.SpeedX);
    PutDouble(R, At + 24, B.SpeedY);
    R[At + 32] = static_cast<char>(B.Commands.size());
    for (size_t M = 0; M < B.Commands.size(); ++M) {
      // Each direction bit becomes its own 0 or 1 byte, four per command. For example, Down | Left
      // (5) gives 1, 0, 1, 0. Durations follow at 76 onward, 4 bytes each.
      for (int D = 0; D < 4; ++D) R[At + 33 + 4 * M + D] = (B.Commands[M].first >> D) & 1;
      PutInt(R, At + 76 + 4 * M, B.Commands[M].second);
    }
  }
  return R;
}

inline void WriteFile(const std::string& Path, const std::string& Bytes) {
  // Overwrites any earlier file at Path.
  std::ofstream(Path, std::ios::binary) << Bytes;
}

}  // namespace zendrik::testdata
