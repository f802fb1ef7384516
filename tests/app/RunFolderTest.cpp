// The run's own data folder: fresh each time, removed by its own run, and
// removed by a later run once its process has gone.
#include "app/RunFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "AppTestSupport.h"

using namespace zendrik;
using namespace zendrik::test;
namespace fs = std::filesystem;

TEST(RunFolderTest, EachRunHasItsOwnFolderAndRemovesIt) {
  TTempDir Temp;
  const std::string A = CreateRunFolder(Temp.Folder());
  const std::string B = CreateRunFolder(Temp.Folder());
  EXPECT_NE(A, B);
  EXPECT_EQ(A.back(), '/');
  WriteText(A + "sub/file.dat", "data");
  RemoveRunFolder(A);
  EXPECT_FALSE(fs::exists(A));
  EXPECT_TRUE(fs::exists(B));
}

TEST(RunFolderTest, OnlyFoldersOfEndedRunsAreRemoved) {
  TTempDir Temp;
  // A run that crashed: its process is gone, its folder stayed.
  const pid_t Child = fork();
  if (Child == 0) {
    CreateRunFolder(Temp.Folder());
    _exit(0);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  const std::string Mine = CreateRunFolder(Temp.Folder());
  WriteText(Temp.Path("zdk-notours/keep.dat"), "someone else's");
  WriteText(Temp.Path("other/keep.dat"), "unrelated");

  RemoveStaleRunFolders(Temp.Folder());

  std::vector<std::string> Left;
  for (const auto& Entry : fs::directory_iterator(Temp.Folder())) {
    Left.push_back(Entry.path().filename().string());
  }
  std::sort(Left.begin(), Left.end());
  std::vector<std::string> Expected{"other", fs::path(Mine).parent_path().filename().string(),
                                    "zdk-notours"};
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Left, Expected);
  // A folder without our marker is never removed, not even by its "owner".
  RemoveRunFolder(Temp.Path("zdk-notours/"));
  EXPECT_TRUE(fs::exists(Temp.Path("zdk-notours/keep.dat")));
}
