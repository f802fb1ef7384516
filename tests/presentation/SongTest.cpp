#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestHelpers.h"
#include "presentation/Song.h"
#include "support/Exceptions.h"

using namespace zendrik;
using zendrik::test::ErrorOf;

namespace {

// A music library that records the calls and reports the orders it is told.
class TFakeLibrary : public TMusicLibrary {
 public:
  int SongLoadFromFile(const std::string& Path) override {
    Calls.push_back("load " + Path);
    return Path == "bad.xm" ? 0 : NextHandle++;
  }
  void SongPlay(int Handle) override { Calls.push_back("play " + std::to_string(Handle)); }
  void SongStop(int Handle) override { Calls.push_back("stop " + std::to_string(Handle)); }
  void SongFree(int Handle) override { Calls.push_back("free " + std::to_string(Handle)); }
  int SongGetOrder(int) override { return Order; }

  std::vector<std::string> Calls;
  int NextHandle = 7;
  int Order = 0;
};

// Counts the starts of a real module player.
class TCountingPlayer : public TModulePlayer {
 public:
  void SongPlay(int Handle) override {
    ++Plays;
    TModulePlayer::SongPlay(Handle);
  }
  int Plays = 0;
};

// A tiny XM module: Orders order entries over as many empty patterns of 4
// rows, at speed 1 and 255 BPM, so each order lasts about 40 ms.
void WriteXm(const std::string& Path, int Orders) {
  std::vector<uint8_t> D;
  auto Text = [&](const std::string& S, size_t Size) {
    for (size_t I = 0; I < Size; ++I) D.push_back(I < S.size() ? static_cast<uint8_t>(S[I]) : 0);
  };
  auto U16 = [&](int V) {
    D.push_back(static_cast<uint8_t>(V));
    D.push_back(static_cast<uint8_t>(V >> 8));
  };
  auto U32 = [&](uint32_t V) {
    for (int I = 0; I < 4; ++I) D.push_back(static_cast<uint8_t>(V >> (8 * I)));
  };
  Text("Extended Module: ", 17);
  Text("test", 20);
  D.push_back(0x1A);
  Text("zendrik test", 20);
  U16(0x0104);
  U32(276);     // header size, from this field to the end of the order table
  U16(Orders);  // song length
  U16(0);       // restart position
  U16(2);       // channels
  U16(Orders);  // patterns
  U16(0);       // instruments
  U16(1);       // linear frequency table
  U16(1);       // ticks per row
  U16(255);     // BPM
  for (int I = 0; I < 256; ++I) D.push_back(static_cast<uint8_t>(I < Orders ? I : 0));
  for (int P = 0; P < Orders; ++P) {
    U32(9);  // pattern header length
    D.push_back(0);
    U16(4);  // rows
    U16(0);  // no packed data: every row empty
  }
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(D.data()), static_cast<std::streamsize>(D.size()));
}

class SongTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Template =
        (std::filesystem::temp_directory_path() / "zendrik-song-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Dir = Template;
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Dir;
  TFakeLibrary Library;
};

}  // namespace

TEST_F(SongTest, LoadPlayStopAndTheInvalidHandle) {
  {
    TSong Song(Library);
    EXPECT_EQ(ErrorOf([&] { Song.Play(); }), "Sound handle not valid.");
    EXPECT_EQ(ErrorOf([&] { Song.LoadSong("bad.xm"); }), "Sound handle not valid.");
    EXPECT_TRUE(Song.SongFile.empty());
    EXPECT_EQ(ErrorOf([&] { Song.Stop(); }), "Sound handle not valid.");
    Song.LoadSong("1.xm");
    EXPECT_EQ(Song.SongHandle, 7);
    EXPECT_EQ(Song.SongFile, "1.xm");
    EXPECT_FALSE(Song.Playing);
    Song.Play();
    EXPECT_TRUE(Song.Playing);
    Song.Stop();
    EXPECT_FALSE(Song.Playing);
  }
  // Destroying a stopped song frees it once and does not stop it.
  EXPECT_EQ(Library.Calls,
            (std::vector<std::string>{"load bad.xm", "load 1.xm", "play 7", "stop 7", "free 7"}));
}

TEST_F(SongTest, ReleasedOrReloadedModulesAreFreedExactlyOnce) {
  {
    TSong Song(Library);
    Song.LoadSong("1.xm");
    Song.Play();
    Song.LoadSong("2.xm");  // the playing module is stopped and freed first
    Song.Play();
    Song.ReleaseSong();
    EXPECT_FALSE(Song.HandleValid());
    EXPECT_FALSE(Song.Playing);
  }
  EXPECT_EQ(Library.Calls, (std::vector<std::string>{"load 1.xm", "play 7", "stop 7", "free 7",
                                                     "load 2.xm", "play 8", "free 8"}));
  Library.Calls.clear();
  {
    TSong Song(Library);
    Song.LoadSong("1.xm");
    Song.Play();
  }
  EXPECT_EQ(Library.Calls, (std::vector<std::string>{"load 1.xm", "play 9", "stop 9", "free 9"}));
}

TEST_F(SongTest, UpdateRestartsOnlyAPlayingSongThatWrappedToOrderZero) {
  TDXSong Song(Library);
  Song.UpdateSong();  // no module: nothing asked
  EXPECT_TRUE(Library.Calls.empty());
  Song.LoadSong("2.xm");
  // Never played: no restart, whatever the order.
  for (int Order : {3, 0, 2, 0}) {
    Library.Order = Order;
    Song.UpdateSong();
  }
  EXPECT_EQ(Song.LastOrder, 0);
  Song.Play();
  Library.Calls.clear();
  for (int Order : {0, 1, 2, 2, 0, 0, 1}) {
    Library.Order = Order;
    Song.UpdateSong();
  }
  EXPECT_EQ(Library.Calls, (std::vector<std::string>{"play 7"}));
  EXPECT_EQ(Song.LastOrder, 1);
  // A module of one order reports 0 throughout and is never restarted.
  Library.Calls.clear();
  Song.LastOrder = 0;
  Library.Order = 0;
  for (int I = 0; I < 5; ++I) Song.UpdateSong();
  EXPECT_TRUE(Library.Calls.empty());
  // Stopped: a wrap is not a restart.
  Library.Order = 2;
  Song.UpdateSong();
  Song.Stop();
  Library.Order = 0;
  Library.Calls.clear();
  Song.UpdateSong();
  EXPECT_TRUE(Library.Calls.empty());
}

TEST_F(SongTest, ModulePlaysUntilItsOrderWrapsAndTheSongStartsAgain) {
  const std::string Path = Dir + "/tiny.xm";
  WriteXm(Path, 3);
  TCountingPlayer Player;
  Player.SetOutput(44100, 2);
  EXPECT_LE(Player.SongLoadFromFile(Dir + "/missing.xm"), 0);
  std::ofstream(Dir + "/junk.xm") << "not a module";
  EXPECT_LE(Player.SongLoadFromFile(Dir + "/junk.xm"), 0);

  TDXSong Song(Player);
  Song.LoadSong(Path);
  EXPECT_GT(Song.SongHandle, 0);
  Song.Play();
  EXPECT_EQ(Player.Plays, 1);
  // One frame of sound per update, as the mixer would ask for it.
  std::vector<int16_t> Frame(441 * 2);
  std::vector<int> Orders;
  for (int Update = 0; Update < 1000 && Player.Plays < 2; ++Update) {
    std::fill(Frame.begin(), Frame.end(), 0);
    Player.Mix(reinterpret_cast<uint8_t*>(Frame.data()), static_cast<int>(Frame.size() * 2));
    const int Order = Player.SongGetOrder(Song.SongHandle);
    if (Orders.empty() || Orders.back() != Order) Orders.push_back(Order);
    Song.UpdateSong();
  }
  EXPECT_EQ(Orders, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(Player.Plays, 2);  // started afresh when the order returned to 0
  EXPECT_EQ(Song.LastOrder, 0);
  EXPECT_EQ(Player.SongGetOrder(Song.SongHandle), 0);
  // Stopped, the module is silent and its order stands still.
  Song.Stop();
  std::fill(Frame.begin(), Frame.end(), 0);
  Player.Mix(reinterpret_cast<uint8_t*>(Frame.data()), static_cast<int>(Frame.size() * 2));
  EXPECT_EQ(Player.SongGetOrder(Song.SongHandle), 0);
  const int Handle = Song.SongHandle;
  Song.ReleaseSong();
  // A freed handle is never reused and does nothing.
  Player.SongPlay(Handle);
  EXPECT_EQ(Player.SongGetOrder(Handle), 0);
  EXPECT_NE(Player.SongLoadFromFile(Path), Handle);
}
