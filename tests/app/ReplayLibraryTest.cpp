// The replays kept beside the high-score table: each entry's game has its
// own file, named by the index, and leaves with its entry.
#include "app/ReplayLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestHelpers.h"
#include "core/ScoresTable.h"

using namespace zendrik;
using namespace zendrik::test;
namespace fs = std::filesystem;

namespace {

class ReplayLibraryTest : public ::testing::Test {
 protected:
  TTempDir Home;
  TReplayLibrary Library{Home.Path("replays")};
  TScoresTable Table;

  // A game ends as Bytes and enters the table as (Name, Score).
  void Play(const std::string& Bytes, const std::string& Name, int32_t Score) {
    Library.SaveLast(Bytes);
    Table.AddScore(Name, Score);
    if (Table.Qualified) Library.KeepLast(Name, Score);
  }
  static std::string Contents(const std::string& Path) {
    std::ifstream Stream(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(Stream), {});
  }
};

}  // namespace

TEST_F(ReplayLibraryTest, EachEntryPlaysItsOwnGameUntilItLeavesTheTable) {
  Table.SetDefaults();  // the lowest entry has 2000 points
  Play("first", "Ann", 30000);
  Play("second", "Bob\tthe\n%best", 25000);  // any name, kept as the table keeps it
  Play("third", "Ann", 30000);               // the same name and score again
  Play("not kept", "Low", 10);
  EXPECT_EQ(Contents(Library.LastPath()), "not kept");

  std::vector<std::string> Files = Library.Files(Table);
  ASSERT_EQ(Files.size(), 10u);
  // Equal entries take the newest game first.
  EXPECT_EQ(Contents(Files[0]), "third");
  EXPECT_EQ(Contents(Files[1]), "first");
  EXPECT_EQ(Contents(Files[2]), "second");
  for (size_t Row = 3; Row < Files.size(); ++Row) EXPECT_EQ(Files[Row], "") << Row;

  // Better games push two of them out; saving the table tidies.
  for (int Better : {1, 2, 3, 4, 5, 6, 7, 8}) Table.AddScore("Pro", 40000 + Better);
  Library.Prune(Table);
  Files = Library.Files(Table);
  EXPECT_EQ(Contents(Files[8]), "third");
  EXPECT_EQ(Contents(Files[9]), "first");
  EXPECT_EQ(std::distance(fs::directory_iterator(Home.Path("replays")), {}), 5);  // two kept,
  // the last game, the index and its lock
}

TEST_F(ReplayLibraryTest, ADamagedIndexOrAMissingFileNamesNoGame) {
  Table.AddScore("Ann", 100);
  fs::create_directories(Home.Path("replays"));
  std::ofstream(Home.Path("replays/index.txt"))
      << "100\t../Scores.dat.zrp\tAnn\n"  // outside the folder
      << "100\tlast.zrp\tAnn\n"           // the last game is no entry's
      << "x\tgame.zrp\tAnn\n"
      << "100 game.zrp Ann\n"
      << "100\tgone.zrp\tAnn\n";  // no such file
  EXPECT_EQ(Library.Files(Table)[0], "");
  // Without a last game nothing is kept.
  Library.KeepLast("Ann", 100);
  EXPECT_EQ(Library.Files(Table)[0], "");
}
