/*
 * Checks that the unit and weapon record readers take each field from its fixed byte offset, pick
 * the right record by name, clamp damaged counts and lengths to their field sizes, and throw a
 * file-naming exception for missing, empty or cut files. The helpers build records byte by byte in
 * little-endian order. Each test writes them to its own temporary file, which TearDown deletes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/GameRecords.h"
#include "support/Exceptions.h"

using namespace zendrik;

namespace {

// Stores V as four little-endian bytes. The cast to unsigned makes the shifts of a negative value
// well defined.
void PutInt(std::vector<uint8_t>& R, size_t At, int32_t V) {
  for (int I = 0; I < 4; ++I) R[At + I] = static_cast<uint8_t>(static_cast<uint32_t>(V) >> (8 * I));
}

// Copies the double's bit pattern and stores it as eight little-endian bytes.
void PutDouble(std::vector<uint8_t>& R, size_t At, double V) {
  uint64_t Bits;
  std::memcpy(&Bits, &V, 8);
  for (int I = 0; I < 8; ++I) R[At + I] = static_cast<uint8_t>(Bits >> (8 * I));
}

// A length byte followed by the characters. A non-negative Length overrides the length byte to
// fake a damaged one.
void PutName(std::vector<uint8_t>& R, size_t At, const std::string& Name, int Length = -1) {
  R[At] = static_cast<uint8_t>(Length < 0 ? Name.size() : Length);
  std::memcpy(&R[At + 1], Name.data(), Name.size());
}

// 6840 bytes is 100 bytes of fields plus 20 weapon slots of 337 bytes: a 17-byte name and 40
// offset pairs of 8 bytes.
std::vector<uint8_t> UnitBytes(const std::string& Name, int Weapons = 0) {
  std::vector<uint8_t> R(6840, 0);
  PutName(R, 21, Name);
  PutInt(R, 96, Weapons);
  return R;
}

class GameRecordsTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(Path.c_str()); }
  // Cut removes that many bytes from the end to make a truncated file.
  void Write(const std::vector<std::vector<uint8_t>>& Records, size_t Cut = 0) {
    std::string Bytes;
    for (auto& R : Records) Bytes.append(R.begin(), R.end());
    Bytes.resize(Bytes.size() - Cut);
    std::ofstream(Path, std::ios::binary) << Bytes;
  }
  // One file per test: CTest runs the cases of a fixture in parallel processes.
  std::string Path = ::testing::TempDir() +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
};

}  // namespace

TEST_F(GameRecordsTest, UnitFieldsAtTheirOffsets) {
  auto R = UnitBytes("fighter", 2);
  const int32_t Values[] = {7, 3, 2, 11, 150, 120, 0, 500, 2};
  for (int I = 0; I < 9; ++I) PutInt(R, 40 + 4 * I, Values[I]);
  // A 16-bit little-endian field: 0x03E8 is 1000.
  R[76] = 0xE8;  // FireProbability 1000
  R[77] = 0x03;
  PutName(R, 100, "gun");
  PutInt(R, 117, -5);
  PutInt(R, 121, 12);
  // The offset pair at index 39 is the last of the 40 pairs in the first weapon slot.
  PutInt(R, 117 + 8 * 39, 99);
  // The second slot starts 337 bytes later. A 16-character name fills its name field exactly.
  PutName(R, 100 + 337, "rockets_16_chars");
  Write({R});
  const TUnitRecord U = FindUnitRecord(Path, "fighter");
  EXPECT_EQ(U.Name, "fighter");
  EXPECT_EQ(U.ImageIndex, 7);
  EXPECT_EQ(U.ExplosionImageIndex, 3);
  EXPECT_EQ(U.DamageImageIndex, 2);
  EXPECT_EQ(U.ExtraValue, 11);
  EXPECT_EQ(U.MaxHealth, 150);
  EXPECT_EQ(U.Health, 120);
  EXPECT_EQ(U.Scores, 500);
  EXPECT_EQ(U.Lives, 2);
  EXPECT_EQ(U.FireProbability, 1000);
  ASSERT_EQ(U.Weapons.size(), 2u);
  EXPECT_EQ(U.Weapons[0].Name, "gun");
  EXPECT_EQ(U.Weapons[0].Offsets[0], (std::array<int32_t, 2>{-5, 12}));
  EXPECT_EQ(U.Weapons[0].Offsets[39][0], 99);
  EXPECT_EQ(U.Weapons[1].Name, "rockets_16_chars");
}

TEST_F(GameRecordsTest, WeaponFieldsAndBarrelsAtTheirOffsets) {
  std::vector<uint8_t> R(4848, 0);
  PutName(R, 4, "player_weapon");
  PutInt(R, 24, 1);
  PutInt(R, 28, 50);
  PutInt(R, 32, 25);
  PutInt(R, 36, 100);
  // 0x012C is 300, again 16 bits.
  R[40] = 0x2C;  // Rate 300
  R[41] = 0x01;
  PutInt(R, 44, 2);
  // Barrels are 120-byte blocks from byte 48, so this is barrel 1, the second one.
  const size_t B1 = 48 + 120;
  PutInt(R, B1, 4);
  PutInt(R, B1 + 4, 9);
  PutInt(R, B1 + 8, 5);
  PutDouble(R, B1 + 16, -1.5);
  PutDouble(R, B1 + 24, 7.25);
  R[B1 + 32] = 2;
  // Commands are 4-byte direction flag sets from byte 33 of the barrel; byte 0 of a set is Down,
  // byte 2 Left and byte 3 Right.
  R[B1 + 33] = 1;  // command 0: Down
  R[B1 + 33 + 4 + 2] = 1;  // command 1: Left
  R[B1 + 33 + 4 + 3] = 1;  // and Right
  // Command durations are 4-byte ints from byte 76 of the barrel.
  PutInt(R, B1 + 76, 300);
  PutInt(R, B1 + 80, 20);
  Write({R});
  const TWeaponRecord W = FindWeaponRecord(Path, "player_weapon");
  EXPECT_EQ(W.Name, "player_weapon");
  EXPECT_EQ(W.AmmoPerShot, 1);
  EXPECT_EQ(W.Ammo, 50);
  EXPECT_EQ(W.Damage, 25);
  EXPECT_EQ(W.MaxAmmo, 100);
  EXPECT_EQ(W.Rate, 300);
  ASSERT_EQ(W.Barrels.size(), 2u);
  const TBarrelRecord& B = W.Barrels[1];
  EXPECT_EQ(B.ShotImageIndex, 4);
  EXPECT_EQ(B.ShotTag, 9);
  EXPECT_EQ(B.SoundIndex, 5);
  EXPECT_DOUBLE_EQ(B.ShotSpeedX, -1.5);
  EXPECT_DOUBLE_EQ(B.ShotSpeedY, 7.25);
  ASSERT_EQ(B.Commands.size(), 2u);
  EXPECT_TRUE(B.Commands[0].Directions.Contains(TDirection::Down));
  EXPECT_FALSE(B.Commands[0].Directions.Contains(TDirection::Up));
  EXPECT_EQ(B.Commands[0].Duration, 300);
  EXPECT_EQ(B.Commands[1].Directions, TDirection::Left | TDirection::Right);
  EXPECT_EQ(B.Commands[1].Duration, 20);
}

TEST_F(GameRecordsTest, LookupTakesTheFirstMatchElseTheLast) {
  auto A = UnitBytes("a"), B1 = UnitBytes("b"), B2 = UnitBytes("b"), C = UnitBytes("c");
  PutInt(B1, 40, 1);
  PutInt(B2, 40, 2);
  Write({A, B1, B2, C});
  EXPECT_EQ(FindUnitRecord(Path, "b").ImageIndex, 1);
  // An unmatched name falls back to the last record in the file.
  EXPECT_EQ(FindUnitRecord(Path, "B").Name, "c");  // case matters
  EXPECT_EQ(FindUnitRecord(Path, "nope").Name, "c");
}

TEST_F(GameRecordsTest, DamagedRecordsStayInsideTheirFields) {
  auto R = UnitBytes(std::string(18, 'n'), 99);
  // A claimed length of 200 is clamped to the 18-byte name field, and 99 weapons to 20.
  PutName(R, 21, "x", 200);
  Write({R});
  const TUnitRecord U = FindUnitRecord(Path, "none");
  EXPECT_EQ(U.Name.size(), 18u);
  EXPECT_EQ(U.Weapons.size(), 20u);

  std::vector<uint8_t> W(4848, 0xFF);  // every count and length at its maximum byte
  Write({W});
  const TWeaponRecord Weapon = FindWeaponRecord(Path, "none");
  EXPECT_EQ(Weapon.Name.size(), 19u);
  // As an int, the all-0xFF count at 44 is -1, so no barrels are read. The name length is clamped
  // to 19.
  EXPECT_EQ(Weapon.Barrels.size(), 0u);  // -1 barrels
  PutInt(W, 44, 1000);
  Write({W});
  const TWeaponRecord Many = FindWeaponRecord(Path, "none");
  ASSERT_EQ(Many.Barrels.size(), 40u);
  // A barrel count of 1000 is clamped to 40, and each barrel's command count of 255 to 10.
  EXPECT_EQ(Many.Barrels[39].Commands.size(), 10u);
}

TEST_F(GameRecordsTest, UnreadableFilesNameTheFile) {
  EXPECT_THROW(FindUnitRecord(Path + ".missing", "a"), EFOpenError);
  Write({});
  try {
    FindWeaponRecord(Path, "a");
    FAIL();
  } catch (const EReadError& E) {
    EXPECT_NE(std::string(E.what()).find(Path), std::string::npos);
  }
  // Cutting 100 bytes from the second record fails the read even though the record "a" is whole.
  Write({UnitBytes("a"), UnitBytes("b")}, 100);
  EXPECT_THROW(FindUnitRecord(Path, "a"), EReadError);
}
