// The player's files survive a program killed while saving and a disk that
// refuses the write: what is found afterwards is always a whole file, the
// old one or the new one.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "TestHelpers.h"
#include "core/ScoresTable.h"
#include "support/Exceptions.h"
#include "support/Settings.h"

namespace zendrik {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream Bytes;
  Bytes << In.rdbuf();
  return Bytes.str();
}

class CrashSafeSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int Version = 0; Version < 2; ++Version) {
      Tables[Version].SetDefaults();
      Tables[Version].AddScore(Version ? "Second" : "First", 50000 + Version);
      Settings[Version].PlayerName = Version ? "Second player" : "First";
      Settings[Version].Country = Version ? "Norway" : "USA";
    }
  }
  // The write itself, without the merge with the file that a table's own
  // save makes: two different versions must keep alternating.
  bool WriteTable(int Version) { return Tables[Version].TStorageList::SaveToFile(Scores()); }
  void Save(int Version) {
    ASSERT_TRUE(WriteTable(Version));
    Settings[Version].SaveToFile(Config());
  }
  // Only the two files and the table's lock file, no temporaries.
  void ExpectOnlyTheFiles() {
    for (const auto& Entry : fs::directory_iterator(Dir.Folder())) {
      const std::string Name = Entry.path().filename().string();
      EXPECT_TRUE(Name == "Scores.dat" || Name == "settings.cfg" || Name == "Scores.dat.lock")
          << Name;
    }
  }
  std::string Scores() const { return Dir.Path("Scores.dat"); }
  std::string Config() const { return Dir.Path("settings.cfg"); }

  test::TTempDir Dir;
  TScoresTable Tables[2];
  TZKSettings Settings[2];
};

TEST_F(CrashSafeSaveTest, AKillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  std::string Expected[2][2];  // [version][scores, settings]
  for (int Version : {1, 0}) {
    Save(Version);
    Expected[Version][0] = ReadBytes(Scores());
    Expected[Version][1] = ReadBytes(Config());
  }
  std::mt19937 Random(12345);
  std::uniform_int_distribution<int> Delay(0, 3000);  // microseconds
  int Changed = 0;
  for (int Round = 0; Round < 300; ++Round) {
    const std::string Before = ReadBytes(Scores());
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      for (int Version = 1;; Version ^= 1) {
        WriteTable(Version);
        Settings[Version].SaveToFile(Config());
      }
    }
    usleep(Delay(Random));
    kill(Child, SIGKILL);
    int Status = 0;
    waitpid(Child, &Status, 0);
    const std::string Found[2] = {ReadBytes(Scores()), ReadBytes(Config())};
    for (int File : {0, 1}) {
      EXPECT_TRUE(Found[File] == Expected[0][File] || Found[File] == Expected[1][File])
          << "round " << Round << (File ? " settings.cfg" : " Scores.dat") << ": "
          << Found[File].size() << " bytes";
    }
    Changed += Found[0] != Before;
    if (HasFailure()) return;
  }
  EXPECT_GT(Changed, 0);  // the kills did land between saves, not only before them
  // The temporaries of killed saves go with the next save.
  Save(0);
  ExpectOnlyTheFiles();
}

TEST_F(CrashSafeSaveTest, AWriteTheDiskRefusesKeepsTheOldFileAndSaysSo) {
  Save(0);
  const std::string OldScores = ReadBytes(Scores()), OldConfig = ReadBytes(Config());
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    // A file-size limit of 16 bytes makes every write past it fail, as a
    // full disk does.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit Limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &Limit);
    int Code = 0;
    if (Tables[1].SaveToFile(Scores())) Code |= 1;
    try {
      Settings[1].SaveToFile(Config());
      Code |= 2;
    } catch (const EWriteError& E) {
      if (std::string(E.what()).find("settings.cfg") == std::string::npos) Code |= 4;
    }
    _exit(Code);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: scores saved, 2: settings saved, 4: no file named";
  EXPECT_EQ(ReadBytes(Scores()), OldScores);
  EXPECT_EQ(ReadBytes(Config()), OldConfig);
  ExpectOnlyTheFiles();
}

}  // namespace
}  // namespace zendrik
