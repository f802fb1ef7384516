// Thousands of seeded corruptions of the data files: every one must end in a
// result or an exception with a message, never a crash or an out-of-bounds
// read (the sanitizer build is the judge).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "core/GameRecords.h"
#include "core/ScoresTable.h"

using namespace zendrik;

namespace {

// Truncates, flips bytes, or writes huge values at random places.
std::string Corrupt(std::string Bytes, std::mt19937& Rng) {
  // Each call applies one of four damages, chosen by the low bits of the next draw, so a run of
  // 1500 files covers all kinds.
  switch (Rng() % 4) {
    case 0:
      // Cuts the file to any length from 0 up to its full size, so an empty file and a cut inside
      // a record both occur.
      Bytes.resize(Rng() % (Bytes.size() + 1));
      break;
    case 1:
      for (int I = 0, N = 1 + Rng() % 16; I < N && !Bytes.empty(); ++I) {
        // XOR with a value from 1 to 255 is never zero, so every chosen byte really changes.
        Bytes[Rng() % Bytes.size()] ^= static_cast<char>(1 + Rng() % 255);
      }
      break;
    case 2:
      // Files shorter than four bytes are left as they are; otherwise up to 8 four-byte runs are
      // overwritten.
      for (int I = 0, N = 1 + Rng() % 8; I + 4 <= static_cast<int>(Bytes.size()) && I < N; ++I) {
        // Picking below size minus 3 keeps all four written bytes inside the string.
        const size_t At = Rng() % (Bytes.size() - 3);
        // Read as a little-endian 32-bit int, FF FF FF 7F is the largest positive value, the worst
        // case for any count or length field.
        for (int K = 0; K < 4; ++K) Bytes[At + K] = static_cast<char>(K == 3 ? 0x7F : 0xFF);
      }
      break;
    default:
      // Appends 0 to 63 copies of one byte, leaving a partial trailing record.
      Bytes.append(Rng() % 64, static_cast<char>(Rng()));
      break;
  }
  return Bytes;
}

class CorruptDataTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(Path.c_str()); }
  void Write(const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }
  // One file per test: CTest runs the cases of a fixture in parallel processes.
  std::string Path = ::testing::TempDir() +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
};

// Two 6840-byte unit records, "Plyer" and then "enemy", each with its name length at 21, a weapon
// count of 2 at 96 and a first weapon named "gun" at 100.
std::string ValidUnits() {
  std::string Bytes(2 * 6840, '\0');
  for (int R = 0; R < 2; ++R) {
    Bytes[R * 6840 + 21] = 5;
    Bytes.replace(R * 6840 + 22, 5, R ? "enemy" : "Plyer");
    Bytes[R * 6840 + 96] = 2;
    Bytes[R * 6840 + 100] = 3;
    Bytes.replace(R * 6840 + 101, 3, "gun");
  }
  return Bytes;
}

// One 4848-byte weapon record named "gun", with 3 barrels and a command count of 4 in each
// barrel's byte 32.
std::string ValidWeapons() {
  std::string Bytes(4848, '\0');
  Bytes[4] = 3;
  Bytes.replace(5, 3, "gun");
  Bytes[44] = 3;
  for (int B = 0; B < 3; ++B) Bytes[48 + 120 * B + 32] = 4;
  return Bytes;
}

}  // namespace

TEST_F(CorruptDataTest, RecordFilesNeverReadOutOfBounds) {
  std::mt19937 Rng(20261212);
  int Results = 0, Errors = 0;
  // Even rounds damage a unit file and odd rounds a weapon file, each looked up by a name the
  // valid file holds.
  for (int I = 0; I < 1500; ++I) {
    const bool Units = I % 2 == 0;
    Write(Corrupt(Units ? ValidUnits() : ValidWeapons(), Rng));
    try {
      if (Units) {
        const TUnitRecord U = FindUnitRecord(Path, "enemy");
        // The bounds are the field caps that GameRecordsTest checks: 20 weapons, 18 name
        // characters, 40 barrels, 10 commands.
        EXPECT_LE(U.Weapons.size(), 20u);
        EXPECT_LE(U.Name.size(), 18u);
      } else {
        const TWeaponRecord W = FindWeaponRecord(Path, "gun");
        EXPECT_LE(W.Barrels.size(), 40u);
        for (const TBarrelRecord& B : W.Barrels) EXPECT_LE(B.Commands.size(), 10u);
      }
      ++Results;
    } catch (const std::exception& E) {
      // A failure must name the damaged file.
      EXPECT_NE(std::string(E.what()).find(Path), std::string::npos) << E.what();
      ++Errors;
    }
  }
  // Both counts above zero show the damage sometimes leaves a readable record and sometimes
  // doesn't.
  EXPECT_GT(Results, 0);
  EXPECT_GT(Errors, 0);
}

TEST_F(CorruptDataTest, ScoresFilesAlwaysLoadWholeBoundedRecords) {
  TScoresTable Valid;
  Valid.SetDefaults();
  ASSERT_TRUE(Valid.SaveToFile(Path));
  std::ifstream In(Path, std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(In)), {});
  std::mt19937 Rng(7);
  for (int I = 0; I < 1000; ++I) {
    const std::string Damaged = Corrupt(Bytes, Rng);
    Write(Damaged);
    TScoresTable Table;
    // Loading must succeed whatever the damage.
    EXPECT_TRUE(Table.LoadFromFile(Path));
    // Records are 24 bytes and a partial one at the end is dropped: a 100-byte file gives 4
    // entries.
    ASSERT_EQ(Table.Count(), static_cast<int>(Damaged.size() / 24));
    for (int K = 0; K < Table.Count(); ++K) EXPECT_LE(Table.Entries(K)->Name().size(), 16u);
    // Adding a score must bring even an overlong damaged table down to 10 entries.
    Table.AddScore("x", 1);
    EXPECT_LE(Table.Count(), 10);
  }
}
