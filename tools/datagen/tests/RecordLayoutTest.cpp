// The byte layout of Units.dat and Weapons.dat records as the game's record
// code writes them for the build, checked at the offsets the game's loader
// reads, written here as plain numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>

#include "DataRecords.h"
#include "core/GameRecords.h"
#include "support/Exceptions.h"

namespace zendrik::gamedata {
namespace {

// Reads a little-endian signed 32-bit value. The top byte is widened to uint32_t before the shift
// by 24, so the shift cannot overflow a signed int.
int32_t I32At(std::span<const uint8_t> R, size_t At) {
  return static_cast<int32_t>(R[At] | (R[At + 1] << 8) | (R[At + 2] << 16) |
                              (static_cast<uint32_t>(R[At + 3]) << 24));
}

// Collects eight little-endian bytes from the highest down into one 64-bit pattern. memcpy then
// reinterprets those bits as a double rather than converting the integer's value.
double DoubleAt(std::span<const uint8_t> R, size_t At) {
  uint64_t Bits = 0;
  for (int I = 7; I >= 0; --I) Bits = (Bits << 8) | R[At + I];
  double D;
  std::memcpy(&D, &Bits, sizeof D);
  return D;
}

// A length-prefixed string: the byte at At holds the length, and that many characters follow it.
std::string StringAt(std::span<const uint8_t> R, size_t At) {
  return std::string(reinterpret_cast<const char*>(&R[At + 1]), R[At]);
}

using enum TDirection;

// Every field gets a distinct value, so a field written at the wrong offset reads back as a wrong
// number. The second weapon slot has three muzzle offsets and leaves the rest of its places zero.
TUnitRecord SampleUnit() {
  TUnitRecord U;
  U.Name = "heavy_bomber";
  U.ImageIndex = 5;
  U.ExplosionImageIndex = 2;
  U.DamageImageIndex = 1;
  U.ExtraValue = -7;
  U.MaxHealth = 160;
  U.Health = 150;
  U.Scores = 500;
  U.Lives = 0;
  U.FireProbability = 1000;
  U.Weapons = {{"cannon", {{{37, 56}}}}, {"spread5", {{{1, 2}, {3, 4}, {-5, -6}}}}};
  return U;
}

// Rate 65535 fills both bytes checked at 40 and 41. The spiral barrel includes a zero-length
// command with no direction, whose flags all read 0.
TWeaponRecord SampleWeapon() {
  TWeaponRecord W;
  W.Name = "player_rockets";
  W.AmmoPerShot = 1;
  W.Ammo = 10;
  W.Damage = 40;
  W.MaxAmmo = 50;
  W.Rate = 65535;
  TBarrelRecord Straight{1, 3, 1, 0, -6, {{100, Up}}};
  TBarrelRecord Spiral{7,   0,     5,
                       2.5, -0.75, {{14, Down}, {12, Down | Right}, {0, {}}, {8, Left | Up}}};
  W.Barrels = {Straight, Spiral};
  return W;
}

TEST(RecordLayout, UnitFieldsSitAtTheirOffsets) {
  const auto R = EncodeUnitRecord(SampleUnit());
  // A unit record is 6840 bytes. The name's length byte sits at 21 with up to 18 characters after
  // it, so the integers start at 40 (21 + 1 + 18).
  ASSERT_EQ(R.size(), 6840u);
  for (size_t I = 0; I < 21; ++I) EXPECT_EQ(R[I], 0) << I;
  EXPECT_EQ(StringAt(R, 21), "heavy_bomber");
  EXPECT_EQ(I32At(R, 40), 5);
  EXPECT_EQ(I32At(R, 44), 2);
  EXPECT_EQ(I32At(R, 48), 1);
  EXPECT_EQ(I32At(R, 52), -7);
  EXPECT_EQ(I32At(R, 56), 160);
  EXPECT_EQ(I32At(R, 60), 150);
  EXPECT_EQ(I32At(R, 64), 0);
  EXPECT_EQ(I32At(R, 68), 500);
  EXPECT_EQ(I32At(R, 72), 0);
  // Only the low two bytes are checked: 1000 is 0x03E8.
  EXPECT_EQ(R[76], 0xE8);  // 1000, little-endian
  EXPECT_EQ(R[77], 0x03);
  // The weapon count sits at 96. Slot 0's name takes 17 bytes from 100 (a length byte and 16
  // characters), so its first offset pair starts at 117.
  EXPECT_EQ(I32At(R, 96), 2);
  EXPECT_EQ(StringAt(R, 100), "cannon");
  EXPECT_EQ(I32At(R, 117), 37);
  EXPECT_EQ(I32At(R, 121), 56);
  // Weapon 1 starts 337 bytes after weapon 0; barrel 2 eight bytes a barrel on.
  EXPECT_EQ(StringAt(R, 437), "spread5");
  // 454 = 437 + 17 is pair 0. Pairs 1 and 2 follow at 462 and 470, and pair 3, unused, reads zero
  // at 478.
  EXPECT_EQ(I32At(R, 454), 1);
  EXPECT_EQ(I32At(R, 462), 3);
  EXPECT_EQ(I32At(R, 470), -5);
  EXPECT_EQ(I32At(R, 474), -6);
  EXPECT_EQ(I32At(R, 478), 0);
}

TEST(RecordLayout, WeaponFieldsAndBarrelsSitAtTheirOffsets) {
  const auto R = EncodeWeaponRecord(SampleWeapon());
  // A weapon record is 4848 bytes: the barrels start at 48 and each takes 120 (168 − 48), so 48 +
  // 40 × 120 = 4848.
  ASSERT_EQ(R.size(), 4848u);
  EXPECT_EQ(I32At(R, 0), 0);
  EXPECT_EQ(StringAt(R, 4), "player_rockets");
  EXPECT_EQ(I32At(R, 24), 1);
  EXPECT_EQ(I32At(R, 28), 10);
  EXPECT_EQ(I32At(R, 32), 40);
  EXPECT_EQ(I32At(R, 36), 50);
  EXPECT_EQ(R[40], 0xFF);
  EXPECT_EQ(R[41], 0xFF);
  EXPECT_EQ(I32At(R, 44), 2);
  // Barrel 0 at 48.
  EXPECT_EQ(I32At(R, 48), 1);
  EXPECT_EQ(I32At(R, 52), 3);
  EXPECT_EQ(I32At(R, 56), 1);
  // The two doubles at 64 and 72 are Straight's fourth and fifth fields, 0 and -6.
  EXPECT_EQ(DoubleAt(R, 64), 0.0);
  EXPECT_EQ(DoubleAt(R, 72), -6.0);
  // Barrel 0 holds one command. Its four direction bytes start at 81 in the order down, up, left,
  // right, so Up reads 0,1,0,0; its duration is at 124.
  EXPECT_EQ(R[80], 1);
  EXPECT_EQ((std::vector<uint8_t>{R[81], R[82], R[83], R[84]}), (std::vector<uint8_t>{0, 1, 0, 0}));
  EXPECT_EQ(I32At(R, 124), 100);
  // Barrel 1 at 168: four commands, flags in the order down, up, left, right.
  const size_t B = 168;
  EXPECT_EQ(I32At(R, B), 7);
  EXPECT_EQ(I32At(R, B + 8), 5);
  EXPECT_EQ(DoubleAt(R, B + 16), 2.5);
  EXPECT_EQ(DoubleAt(R, B + 24), -0.75);
  EXPECT_EQ(R[B + 32], 4);
  const std::vector<uint8_t> Flags(R.begin() + B + 33, R.begin() + B + 49);
  // Four bytes per command: {14 Down} gives 1,0,0,0, {12 Down|Right} gives 1,0,0,1, the empty
  // command gives zeros, and {8 Left|Up} gives 0,1,1,0.
  EXPECT_EQ(Flags, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0}));
  EXPECT_EQ(I32At(R, B + 76), 14);
  EXPECT_EQ(I32At(R, B + 80), 12);
  EXPECT_EQ(I32At(R, B + 84), 0);
  EXPECT_EQ(I32At(R, B + 88), 8);
  // Nothing beyond the two barrels.
  for (size_t I = 288; I < R.size(); ++I) ASSERT_EQ(R[I], 0) << I;
}

TEST(RecordLayout, RecordsReadBackAsWritten) {
  // Decoding here uses the default bounds argument; the round trip must give back records equal to
  // the samples.
  EXPECT_EQ(DecodeWeaponRecord(EncodeWeaponRecord(SampleWeapon())), SampleWeapon());
  EXPECT_EQ(DecodeUnitRecord(EncodeUnitRecord(SampleUnit())), SampleUnit());
}

TEST(RecordLayout, EncodingRefusesWhatTheFieldsCannotHold) {
  // A slot holds the offsets of all 40 barrel places by its type.
  TUnitRecord U = SampleUnit();
  // Each case goes one past a limit: 19 for the 18-character unit name, then 17 for the
  // 16-character slot name, then 21 weapon slots where 20 fit.
  U.Name = std::string(19, 'u');
  EXPECT_THROW(EncodeUnitRecord(U), ExException);
  U = SampleUnit();
  U.Weapons[0].Name = std::string(17, 'w');
  EXPECT_THROW(EncodeUnitRecord(U), ExException);
  U = SampleUnit();
  U.Weapons.resize(21);
  EXPECT_THROW(EncodeUnitRecord(U), ExException);

  TWeaponRecord W = SampleWeapon();
  // Weapon limits, each exceeded by one: a 20-character name where 19 fit, 41 barrels where 40
  // fit, and 11 commands where a barrel holds 10.
  W.Name = std::string(20, 'w');
  EXPECT_THROW(EncodeWeaponRecord(W), ExException);
  W = SampleWeapon();
  W.Barrels.resize(41);
  EXPECT_THROW(EncodeWeaponRecord(W), ExException);
  W = SampleWeapon();
  W.Barrels[0].Commands.resize(11);
  EXPECT_THROW(EncodeWeaponRecord(W), ExException);
  // The largest that fit.
  U = SampleUnit();
  U.Name = std::string(18, 'u');
  // The largest slot that fits: a 16-character name, with all offset places filled.
  TUnitWeaponSlot Full{std::string(16, 'w')};
  Full.Offsets.fill({9, 9});
  U.Weapons.assign(20, Full);
  EXPECT_EQ(DecodeUnitRecord(EncodeUnitRecord(U)), U);
}

TEST(RecordLayout, DecodingBoundsCountsAndLengthsByTheirFields) {
  struct Case {
    size_t Offset;
    uint8_t Value;
  };
  const auto Unit = EncodeUnitRecord(SampleUnit());
  // One byte is overwritten with a length or count one past its limit. Refuse decoding must throw
  // for each: unit name length 19 at 21, 21 weapons at 96, a slot name of 17 at 100. For weapons:
  // name length 20 at 4, 41 barrels at 44, and 11 commands at barrel 0's count byte, 80.
  for (const Case C : {Case{21, 19}, Case{96, 21}, Case{100, 17}}) {
    auto Bad = Unit;
    Bad[C.Offset] = C.Value;
    EXPECT_THROW(DecodeUnitRecord(Bad, TFieldBounds::Refuse), ExException) << C.Offset;
  }
  const auto Weapon = EncodeWeaponRecord(SampleWeapon());
  for (const Case C : {Case{4, 20}, Case{44, 41}, Case{48 + 32, 11}}) {
    auto Bad = Weapon;
    Bad[C.Offset] = C.Value;
    EXPECT_THROW(DecodeWeaponRecord(Bad, TFieldBounds::Refuse), ExException) << C.Offset;
  }
}

class RecordFileTest : public ::testing::Test {
 protected:
  // The process id in the file name keeps test processes running at the same time from sharing a
  // file; TearDown deletes it after each test.
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() /
             ("datagen-records-" + std::to_string(getpid()) + ".dat"))
                .string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
};

TEST_F(RecordFileTest, FilesAreWholeRecordsInOrder) {
  TUnitRecord Second = SampleUnit();
  Second.Name = "second";
  Second.Weapons.clear();
  // A units file is just the records laid end to end: two units make 2 × 6840 = 13680 bytes. A
  // unit with no weapons still takes a full record.
  WriteUnitsFile(path_, {SampleUnit(), Second});
  EXPECT_EQ(std::filesystem::file_size(path_), 2 * 6840u);
  const std::vector<TUnitRecord> Units = ReadUnitRecords(path_);
  ASSERT_EQ(Units.size(), 2u);
  EXPECT_EQ(Units[1], Second);

  // Writing the weapons file to the same path replaces the units file; its size shows exactly
  // three records.
  WriteWeaponsFile(path_, {SampleWeapon(), SampleWeapon(), SampleWeapon()});
  EXPECT_EQ(std::filesystem::file_size(path_), 3 * 4848u);
  EXPECT_EQ(ReadWeaponRecords(path_).size(), 3u);
}

TEST_F(RecordFileTest, FileThatIsNotWholeRecordsIsRefused) {
  // Each size is refused: 0 holds no record, 4848 is a weapon record's size and not a multiple of
  // 6840, and 6841 is one byte over a single unit record.
  for (size_t Size : {size_t{0}, size_t{4848}, size_t{6841}}) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << std::string(Size, '\0');
    EXPECT_THROW(ReadUnitRecords(path_), EReadError) << Size;
  }
  // A missing file throws EFOpenError, not EReadError.
  EXPECT_THROW(ReadWeaponRecords(path_ + ".absent"), EFOpenError);
}

}  // namespace
}  // namespace zendrik::gamedata
