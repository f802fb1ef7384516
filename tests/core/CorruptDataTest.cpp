// Thousands of seeded corruptions of the data files: every one must end in a
// result or an exception with a message, never a crash or an out-of-bounds
// read (the sanitizer build is the judge).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "RecordBytes.h"
#include "core/GameRecords.h"
#include "core/ObjectsFactory.h"
#include "core/ScoresTable.h"
#include "core/Stage.h"

using namespace zendrik;

namespace {

// Truncates, flips bytes, or writes huge values at random places.
std::string Corrupt(std::string Bytes, std::mt19937& Rng) {
  switch (Rng() % 4) {
    case 0:
      Bytes.resize(Rng() % (Bytes.size() + 1));
      break;
    case 1:
      for (int I = 0, N = 1 + Rng() % 16; I < N && !Bytes.empty(); ++I) {
        Bytes[Rng() % Bytes.size()] ^= static_cast<char>(1 + Rng() % 255);
      }
      break;
    case 2:
      for (int I = 0, N = 1 + Rng() % 8; I + 4 <= static_cast<int>(Bytes.size()) && I < N; ++I) {
        const size_t At = Rng() % (Bytes.size() - 3);
        for (int K = 0; K < 4; ++K) Bytes[At + K] = static_cast<char>(K == 3 ? 0x7F : 0xFF);
      }
      break;
    default:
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
  for (int I = 0; I < 1500; ++I) {
    const bool Units = I % 2 == 0;
    Write(Corrupt(Units ? ValidUnits() : ValidWeapons(), Rng));
    try {
      if (Units) {
        const TUnitRecord U = FindUnitRecord(Path, "enemy");
        EXPECT_LE(U.Weapons.size(), 20u);
        EXPECT_LE(U.Name.size(), 18u);
      } else {
        const TWeaponRecord W = FindWeaponRecord(Path, "gun");
        EXPECT_LE(W.Barrels.size(), 40u);
        for (const TBarrelRecord& B : W.Barrels) EXPECT_LE(B.Commands.size(), 10u);
      }
      ++Results;
    } catch (const std::exception& E) {
      EXPECT_NE(std::string(E.what()).find(Path), std::string::npos) << E.what();
      ++Errors;
    }
  }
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
    EXPECT_TRUE(Table.LoadFromFile(Path));
    ASSERT_EQ(Table.Count(), static_cast<int>(Damaged.size() / 24));
    for (int K = 0; K < Table.Count(); ++K) EXPECT_LE(Table.Entries(K)->Name().size(), 16u);
    Table.AddScore("x", 1);
    EXPECT_LE(Table.Count(), 10);
  }
}

TEST_F(CorruptDataTest, LevelScriptsEndInAStageOrAnError) {
  using namespace testdata;
  const std::string Units = Path + ".units", Weapons = Path + ".weapons";
  WriteFile(Units, UnitRecord({.Name = "fighter", .Weapons = {{"gun", {{0, 10}}}}}));
  WriteFile(Weapons, WeaponRecord({.Name = "gun", .Barrels = {{.Commands = {{1, 100}}}}}));
  const std::string Script = R"(levels_count = 2
level 1 stages_count 2
stage 1 enemies_count 2
unit fighter name 'a b' start_x 120 start_y -40 speed_y 1.5 time_to_enabled 2 time_live 30
  movements { 300 V ; 100 V < ; 100 V > ; 400 ^ ; } loop_pos 1 loop_count 2 autolooped true
  bonus TAmmoBonus end
unit fighter name f2 start_x $1F movements { 600 V ; } end
end
stage 2 enemies_count 1
unit fighter name #66#50 movements { 150 V ; 200 < ; } loop_pos 1 autolooped 1 end
end end
level 2 stages_count 1 stage 1 enemies_count 0 end end
)";
  const char* Stray[] = {"{", "}", ";", " end ", " unit ", " stage ", "$FFFFFFFFFFFF", "'open",
                         "#", "99999999999999999999", " movements ", "V", "-", "=", "1e999",
                         "long"};
  const std::string Long(5000, 'x');
  std::mt19937 Rng(99);
  int Stages = 0, Errors = 0;
  for (int I = 0; I < 1500; ++I) {
    std::string Text = Script;
    if (I % 3 == 0) {
      for (int K = 0, N = 1 + Rng() % 4; K < N; ++K) {
        const size_t Pick = Rng() % (sizeof Stray / sizeof *Stray);
        Text.insert(Rng() % (Text.size() + 1), Pick + 1 == sizeof Stray / sizeof *Stray
                                                    ? Long
                                                    : std::string(Stray[Pick]));
      }
    } else {
      Text = Corrupt(Text, Rng);
    }
    Write(Text);
    TObjectsFactory Factory;
    Factory.UnitsPath = Units;
    Factory.WeaponsPath = Weapons;
    Factory.OpenLevels(Path);
    Factory.ReadHeader();
    for (int Stage = 1; Stage <= 3; ++Stage) {
      try {
        if (!Factory.LoadStage(1, Stage)) break;
        ++Stages;
      } catch (const std::exception& E) {
        EXPECT_NE(std::string(E.what()).find(" on line "), std::string::npos) << E.what();
        ++Errors;
        break;
      }
    }
  }
  std::remove(Units.c_str());
  std::remove(Weapons.c_str());
  EXPECT_GT(Stages, 0);
  EXPECT_GT(Errors, 0);
}
