#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/ScoresTable.h"

using namespace zendrik;

namespace {

class ScoresTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::remove(Path.c_str());
    std::remove((Path + ".lock").c_str());
  }
  void WriteBytes(const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }
  // One file per test: CTest runs the cases of a fixture in parallel processes.
  std::string Path = ::testing::TempDir() +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_scores.dat";
  TScoresTable Table;
};

std::string Record(const std::string& Name, int32_t Score, uint8_t Length) {
  std::string R(24, '\0');
  R[0] = static_cast<char>(Length);
  R.replace(1, std::min<size_t>(Name.size(), 16), Name.substr(0, 16));
  for (int I = 0; I < 4; ++I) R[20 + I] = static_cast<char>(static_cast<uint32_t>(Score) >> (8 * I));
  return R;
}

}  // namespace

TEST_F(ScoresTableTest, DefaultsAndInsertion) {
  Table.AddScore("A twenty char name!!", 25000);  // empty: defaults first
  ASSERT_EQ(Table.Count(), 10);
  EXPECT_TRUE(Table.Qualified);
  EXPECT_EQ(Table.Entries(0)->Name(), "A twenty char na");
  EXPECT_EQ(Table.Entries(0)->Score(), 25000);
  EXPECT_EQ(Table.Entries(1)->Name(), "Anonymous");
  EXPECT_EQ(Table.Entries(1)->Score(), 20000);
  EXPECT_EQ(*Table.LowestScore(), 4000);  // the former tenth, 2000, was dropped

  Table.AddScore("Low", 100);
  EXPECT_FALSE(Table.Qualified);
  EXPECT_EQ(Table.Count(), 10);
  EXPECT_TRUE(Table.Qualifies(4000));
  EXPECT_FALSE(Table.Qualifies(3999));

  Table.CheatMode = true;
  Table.AddScore("Cheater", 99999);
  EXPECT_EQ(Table.Entries(0)->Score(), 25000);
}

TEST_F(ScoresTableTest, NamesAreCutAtWholeCharacters) {
  struct TCase {
    const char* Typed;
    const char* Stored;
  };
  const TCase Cases[] = {
      {"ab日本語日本語", "ab日本語日"},         // 2 + 4 x 3 bytes: the fifth does not fit
      {"aéééééééééé", "aééééééé"},              // 1 + 7 x 2 bytes
      {"😀😀😀😀😀", "😀😀😀😀"},                        // exactly 16 bytes
      {"abcdefghijklmno😀", "abcdefghijklmno"},  // 15 + 4 bytes
  };
  for (const TCase& C : Cases) {
    std::remove(Path.c_str());
    Table.Clear();
    Table.AddScore(C.Typed, 30000);
    ASSERT_TRUE(Table.SaveToFile(Path));
    TScoresTable Loaded;
    ASSERT_TRUE(Loaded.LoadFromFile(Path));
    EXPECT_EQ(Loaded.Entries(0)->Name(), C.Stored) << C.Typed;
  }
}

TEST_F(ScoresTableTest, ANameAnOlderTableCutInsideACharacterLoadsWithoutItsPart) {
  // "日本語テスト" cut at 16 bytes: five characters and one byte of the sixth.
  const std::string Cut = std::string("日本語テスト").substr(0, 16);
  WriteBytes(Record(Cut, 30000, 16));
  ASSERT_TRUE(Table.LoadFromFile(Path));
  EXPECT_EQ(Table.Entries(0)->Name(), "日本語テス");
}

TEST_F(ScoresTableTest, SavesAndLoadsWholeRecords) {
  Table.SetDefaults();
  Table.AddScore("Zed", 12345);
  ASSERT_TRUE(Table.SaveToFile(Path));
  EXPECT_EQ(std::ifstream(Path, std::ios::binary | std::ios::ate).tellg(), 240);

  TScoresTable Loaded;
  ASSERT_TRUE(Loaded.LoadFromFile(Path));
  ASSERT_EQ(Loaded.Count(), 10);
  for (int I = 0; I < 10; ++I) {
    EXPECT_EQ(Loaded.Entries(I)->Name(), Table.Entries(I)->Name());
    EXPECT_EQ(Loaded.Entries(I)->Score(), Table.Entries(I)->Score());
  }
}

TEST_F(ScoresTableTest, DamagedFilesLoadSafely) {
  // 250 bytes: ten records and ten stray bytes; a length byte of 200.
  std::string Bytes;
  for (int I = 0; I < 10; ++I) Bytes += Record("Name" + std::to_string(I), I, I == 3 ? 200 : 5);
  WriteBytes(Bytes + std::string(10, 'x'));
  ASSERT_TRUE(Table.LoadFromFile(Path));
  ASSERT_EQ(Table.Count(), 10);
  EXPECT_EQ(Table.Entries(3)->Name().size(), 16u);
  EXPECT_EQ(Table.Entries(0)->Name(), "Name0");

  // Shorter than a record: an empty table, in which any score qualifies.
  WriteBytes(std::string(23, '\x7f'));
  ASSERT_TRUE(Table.LoadFromFile(Path));
  EXPECT_EQ(Table.Count(), 0);
  EXPECT_FALSE(Table.LowestScore().has_value());
  EXPECT_TRUE(Table.Qualifies(-5));
}

TEST_F(ScoresTableTest, EmptyTableLeavesTheFileAlone) {
  WriteBytes("old");
  EXPECT_FALSE(Table.SaveToFile(Path));
  std::ifstream In(Path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "old");
}

// Two copies of the game share one home folder: each keeps the table it
// loaded at start and saves at exit.
TEST_F(ScoresTableTest, SavingMergesWhatAnotherCopySavedMeanwhile) {
  Table.SetDefaults();
  ASSERT_TRUE(Table.SaveToFile(Path));
  TScoresTable First, Second;
  ASSERT_TRUE(First.LoadFromFile(Path));
  ASSERT_TRUE(Second.LoadFromFile(Path));
  First.AddScore("First", 30000);
  Second.AddScore("Second", 25000);
  Second.AddScore("Again", 1);  // does not enter the table
  ASSERT_TRUE(First.SaveToFile(Path));
  ASSERT_TRUE(Second.SaveToFile(Path));
  ASSERT_TRUE(Second.SaveToFile(Path));  // a second save adds nothing twice

  TScoresTable Loaded;
  ASSERT_TRUE(Loaded.LoadFromFile(Path));
  ASSERT_EQ(Loaded.Count(), 10);
  EXPECT_EQ(Loaded.Entries(0)->Name(), "First");
  EXPECT_EQ(Loaded.Entries(1)->Name(), "Second");
  EXPECT_EQ(Loaded.Entries(2)->Score(), 20000);
  EXPECT_EQ(Loaded.Entries(9)->Score(), 6000);
  // The saving copy shows the merged table too.
  EXPECT_EQ(Second.Entries(0)->Name(), "First");

  // A table the player cleared is written as cleared: nothing on disk
  // comes back.
  First.ClearToDefaults();
  ASSERT_TRUE(First.SaveToFile(Path));
  ASSERT_TRUE(Loaded.LoadFromFile(Path));
  EXPECT_EQ(Loaded.Entries(0)->Name(), "Anonymous");
  EXPECT_EQ(Loaded.Entries(0)->Score(), 20000);

  // A file that cannot be merged (too short for a record) is replaced.
  WriteBytes("xx");
  Second.AddScore("Third", 50);
  ASSERT_TRUE(Second.SaveToFile(Path));
  ASSERT_TRUE(Loaded.LoadFromFile(Path));
  EXPECT_EQ(Loaded.Entries(0)->Name(), "First");
}
