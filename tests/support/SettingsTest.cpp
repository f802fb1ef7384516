/*
 * Tests TZKSettings, which keeps settings as key=value lines. Its fixed fields are saved in a set
 * order with CRLF endings and read back leniently, and typed readers and writers serve custom
 * keys. A bad boolean stops a load part way, keeping the fields already read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/Exceptions.h"
#include "support/Settings.h"

using namespace zendrik;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(Path.c_str()); }
  void Write(const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }
  std::string Read() {
    std::ifstream F(Path, std::ios::binary);
    std::ostringstream S;
    S << F.rdbuf();
    return S.str();
  }
  // One file per test: CTest runs the cases of a fixture in parallel processes.
  std::string Path = ::testing::TempDir() +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_settings_test.cfg";
  TZKSettings S;
};

}  // namespace

TEST_F(SettingsTest, DefaultsAreWrittenAsSixLines) {
  S.SaveToFile(Path);
  // True is written as -1 and false as 0, and each line ends in CR LF.
  EXPECT_EQ(Read(),
            "show_fps=-1\r\nfull_screen=0\r\nsound=-1\r\nmusic=-1\r\n"
            "player_name=Player\r\ncountry=USA\r\n");
}

TEST_F(SettingsTest, RoundTripKeepsEveryValue) {
  S.Music = false;
  S.FullScreen = true;
  S.PlayerName = "a=b%s";
  S.Country = "Latvia";
  S.SaveToFile(Path);
  TZKSettings Loaded;
  ASSERT_TRUE(Loaded.LoadFromFile(Path));
  EXPECT_FALSE(Loaded.Music);
  EXPECT_TRUE(Loaded.Sound);
  EXPECT_TRUE(Loaded.FullScreen);
  EXPECT_TRUE(Loaded.ShowFPS);
  EXPECT_EQ(Loaded.PlayerName, "a=b%s");
  EXPECT_EQ(Loaded.Country, "Latvia");
}

TEST_F(SettingsTest, ReadingIsLenient) {
  // Any order, extra lines, capitals, two sound lines, LF and CR endings.
  Write("junk line\nSOUND=0\nsound=-1\rmusic=True\r\nshow_fps=2\nFull_Screen=false\n");
  ASSERT_TRUE(S.LoadFromFile(Path));
  // Keys match without regard to case and the first match wins, so SOUND=0 sets Sound false and
  // the later sound=-1 is ignored.
  EXPECT_FALSE(S.Sound);
  EXPECT_TRUE(S.Music);
  // Any nonzero number reads as true, here 2.
  EXPECT_TRUE(S.ShowFPS);
  EXPECT_FALSE(S.FullScreen);
  EXPECT_EQ(S.PlayerName, "");  // missing keys read as empty text
  EXPECT_EQ(S.Country, "");
}

TEST_F(SettingsTest, BadBooleanStopsTheLoadKeepingWhatWasRead) {
  struct TCase {
    const char* Text;
    const char* Message;
    bool ShowFPS, FullScreen, Sound, Music;
  } Cases[] = {
      {"", "'' is not a valid boolean value", true, false, true, true},
      {"show_fps=0\nfull_screen=1\nsound =0\nmusic=0\nplayer_name=X\n",
       "'' is not a valid boolean value", false, true, true, true},
      {"show_fps=0\nfull_screen=0\nsound=0\nmusic=yes\nplayer_name=X\n",
       "'yes' is not a valid boolean value", false, false, false, true},
  };
  // The flags are read as show_fps, full_screen, sound, then music, and the text fields after
  // them, so each case's expected flags show which were set before the error. In the second case
  // "sound =0" has a space in its key, so sound reads as empty text. In the third, yes is not a
  // boolean. PlayerName keeps its default each time.
  for (const TCase& C : Cases) {
    TZKSettings Fresh;
    Write(C.Text);
    try {
      Fresh.LoadFromFile(Path);
      ADD_FAILURE() << C.Text;
    } catch (const EConvertError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
    EXPECT_EQ(Fresh.ShowFPS, C.ShowFPS) << C.Text;
    EXPECT_EQ(Fresh.FullScreen, C.FullScreen) << C.Text;
    EXPECT_EQ(Fresh.Sound, C.Sound) << C.Text;
    EXPECT_EQ(Fresh.Music, C.Music) << C.Text;
    EXPECT_EQ(Fresh.PlayerName, "Player") << C.Text;
  }
}

TEST_F(SettingsTest, MissingFileKeepsDefaults) {
  S.Sound = false;
  EXPECT_FALSE(S.LoadFromFile(Path + ".missing"));
  EXPECT_FALSE(S.Sound);
  EXPECT_EQ(S.PlayerName, "Player");
}

TEST_F(SettingsTest, SaveReplacesTheFileWhole) {
  Write(std::string(5000, 'x'));
  S.SaveToFile(Path);
  EXPECT_EQ(Read().substr(0, 13), "show_fps=-1\r\n");
  // The six default lines add up to 13+15+10+10+20+13 = 81 bytes, so none of the 5000 old bytes
  // remain.
  EXPECT_EQ(Read().size(), 81u);
  // A folder that does not exist makes the save throw EStreamError instead of returning.
  EXPECT_THROW(S.SaveToFile("/nonexistent-folder/settings.cfg"), EStreamError);
}

TEST(CustomSettings, WritersAppendAndReadersTakeTheFirst) {
  TZKSettings S;
  S.WriteInteger("n", 5);
  // Writers append, so N=6 follows n=5, and ReadInteger("n") finds n first, case aside.
  S.WriteInteger("N", 6);
  S.WriteString("t", "50%");
  S.Lines.push_back("f=2.5");
  S.Lines.push_back("h=$1F");
  EXPECT_EQ(S.ReadInteger("n"), 5);
  // A $ prefix marks hex: $1F is 31.
  EXPECT_EQ(S.ReadInteger("h"), 31);
  EXPECT_DOUBLE_EQ(S.ReadFloat("f"), 2.5);
  std::string T;
  S.ReadString("T", T);
  EXPECT_EQ(T, "50%");
  // "50%" is not an integer, so ReadInteger throws instead of returning a default.
  EXPECT_THROW(S.ReadInteger("t"), EConvertError);

  TZKSettings Copy;
  Copy.Assign(&S);
  EXPECT_EQ(Copy.Lines, S.Lines);
  TPersistent Foreign;
  // A plain TPersistent source is refused with EConvertError.
  EXPECT_THROW(Copy.Assign(&Foreign), EConvertError);
}
