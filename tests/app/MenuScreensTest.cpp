// The options, help and high-score screens, driven through the pointer and
// the keys as a player drives them.
#include <SDL2/SDL_mixer.h>

#include "MainFormFixture.h"
#include "dlglib/Button.h"
#include "dlglib/Dialog.h"
#include "dlglib/Edit.h"
#include "dlglib/Label.h"
#include "presentation/Song.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

// Fixture for the menu screens, with the settings reset and helpers that click and type the way a
// player does.
class MenuScreensTest : public MainFormTest {
 protected:
  // The settings are the program's one object: every test starts from the
  // defaults.
  void SetUp() override {
    // A fresh TZKSettings supplies the defaults. These five fields are copied back before the base
    // SetUp builds the form, so the form reads them.
    TZKSettings Defaults;
    TZKSettings& Current = Settings();
    Current.Sound = Defaults.Sound;
    Current.Music = Defaults.Music;
    Current.FullScreen = Defaults.FullScreen;
    Current.PlayerName = Defaults.PlayerName;
    Current.Country = Defaults.Country;
    MainFormTest::SetUp();
  }
  // The pointer moves first so the hover state is set. Then come press and release at the same
  // point, and then one 10-ms tick.
  void Click(int X, int Y, TMouseButton Button = TMouseButton::mbLeft) {
    Form->DXDrawMouseMove(nullptr, 0, X, Y);
    Form->DXDrawMouseDown(nullptr, Button, 0, X, Y);
    Form->DXDrawMouseUp(nullptr, Button, 0, X, Y);
    Tick();
  }
  // Sends each code point through the key-press handler, one at a time.
  void Type(const std::u32string& Text) {
    for (char32_t Ch : Text) Form->FormKeyPress(nullptr, Ch);
  }
  // The click lasts four seconds instead of a tenth, so that every play of
  // it is still sounding when the test counts.
  TWaveCollectionItem* SlowClick() {
    TWaveCollectionItem* Click = Form->DXWaveList.Find("MenuSelect");
    Click->Frequency = 1000;
    // Stopping the item first means the count starts from zero.
    Click->Stop();
    return Click;
  }
  // Counts the item's buffers whose mixer channel is still playing that buffer's own chunk. A
  // channel since taken by another chunk is not counted.
  static int Sounding(const TWaveCollectionItem* Item) {
    int Count = 0;
    for (const TSoundBuffer& Buffer : Item->Buffers()) {
      if (Buffer.Channel >= 0 && Mix_Playing(Buffer.Channel) &&
          Mix_GetChunk(Buffer.Channel) == Buffer.Chunk) {
        ++Count;
      }
    }
    return Count;
  }
  // Centre by integer division of the button's width and height.
  static std::pair<int, int> CentreOf(const TDXImageButton& Button) {
    return {Button.Left() + Button.Width / 2, Button.Top() + Button.Height / 2};
  }
  void ClickButton(const TDXImageButton& Button, TMouseButton Which = TMouseButton::mbLeft) {
    const auto [X, Y] = CentreOf(Button);
    Click(X, Y, Which);
  }
  const TDXImageButton& MenuButton(int Index) { return *Form->MainMenuButtons[Index]; }
  // Indices into MainMenuButtons, in menu order.
  enum { Start, Options, Hight, Help, Visit, Exit };
};

// Turning the sound off plays no click, and turning it back on plays exactly one.
TEST_F(MenuScreensTest, SoundTogglesWithoutAClickGoingOffAndWithOneComingOn) {
  ToMenu();
  ClickButton(MenuButton(Options));
  ASSERT_EQ(Form->MenuScreen, 1);
  ASSERT_TRUE(Settings().Sound);
  EXPECT_EQ(Form->SoundButton->Caption, "Sound: ON");
  TWaveCollectionItem* Select = SlowClick();
  ClickButton(*Form->SoundButton);
  EXPECT_FALSE(Settings().Sound);
  EXPECT_EQ(Form->SoundButton->Caption, "Sound: OFF");
  EXPECT_EQ(Sounding(Select), 0);
  ClickButton(*Form->SoundButton);
  EXPECT_TRUE(Settings().Sound);
  EXPECT_EQ(Form->SoundButton->Caption, "Sound: ON");
  EXPECT_EQ(Sounding(Select), 1);
}

// With music off from the start, the options screen finds the song stopped. The button starts and
// stops it, and the frame loop does not restart it on its own.
TEST_F(MenuScreensTest, MusicOnStartsTheStoppedMenuSongAndOffStopsIt) {
  Settings().Music = false;
  ToMenu();
  Form->OpenOptions();
  ASSERT_FALSE(Form->CurrentSong->Playing);
  EXPECT_EQ(Form->MusicButton->Caption, "Music: OFF");
  ClickButton(*Form->MusicButton);
  EXPECT_TRUE(Settings().Music);
  EXPECT_TRUE(Form->CurrentSong->Playing);
  EXPECT_EQ(Form->MusicButton->Caption, "Music: ON");
  ClickButton(*Form->MusicButton);
  EXPECT_FALSE(Settings().Music);
  EXPECT_FALSE(Form->CurrentSong->Playing);
  Run(100);  // the frame loop leaves it off
  EXPECT_FALSE(Form->CurrentSong->Playing);
}

// The caption's wording differs before and after a switch: "WINDOWED" at first, then "Windowed"
// with two spaces after the colon.
TEST_F(MenuScreensTest, TheDisplayCaptionChangesWordingAfterASwitch) {
  ToMenu();
  Form->OpenOptions();
  EXPECT_EQ(Form->DisplayButton->Caption, "DISPLAY: WINDOWED");
  ClickButton(*Form->DisplayButton);
  ASSERT_TRUE(Settings().FullScreen);
  EXPECT_EQ(Form->DisplayButton->Caption, "DISPLAY:  FULL SCREEN");
  ClickButton(*Form->DisplayButton);
  EXPECT_FALSE(Settings().FullScreen);
  EXPECT_EQ(Form->DisplayButton->Caption, "DISPLAY:  Windowed");
}

// Runs once leaving by the Back button and once by Escape. The typed "ø" goes to the name field,
// which has the keys before the pointer moves. The pointer over the country field then takes three
// backspaces that clear "USA", followed by "Norge". The settings change only on leaving, and the
// screen's widgets and temporary images go with it.
TEST_F(MenuScreensTest, NameAndCountryReachTheSettingsOnlyThroughBackOrEscape) {
  ToMenu();
  for (bool ByEscape : {false, true}) {
    SCOPED_TRACE(ByEscape ? "escape" : "back button");
    Settings().PlayerName = "Player";
    Settings().Country = "USA";
    Form->OpenOptions();
    // The name field has the keys until the pointer first moves.
    Type(U"\u00f8");
    Form->DXDrawMouseMove(nullptr, 0, 400, 400);  // over the country field
    uint16_t Back = VK_BACK;
    for (int I = 0; I < 3; ++I) Form->FormKeyDown(nullptr, Back, 0);
    Type(U"Norge");
    EXPECT_EQ(Form->NameEdit->Text, "Player\u00f8");
    EXPECT_EQ(Form->CountryEdit->Text, "Norge");
    EXPECT_EQ(Settings().PlayerName, "Player");
    EXPECT_EQ(Settings().Country, "USA");
    if (ByEscape) {
      KeyDown(VK_ESCAPE);
    } else {
      ClickButton(*Form->BackButton);
    }
    EXPECT_EQ(Form->MenuScreen, 0);
    EXPECT_EQ(Form->Dialog, nullptr);
    EXPECT_EQ(Settings().PlayerName, "Player\u00f8");
    EXPECT_EQ(Settings().Country, "Norge");
    EXPECT_FALSE(Form->NameEdit || Form->CountryEdit || Form->SoundButton || Form->TitleLabel ||
                 Form->BackButton);
    EXPECT_EQ(Form->TempDXImageList.Count(), 0);
    EXPECT_TRUE(MenuButton(Start).Visible && MenuButton(Exit).Visible);
  }
}

// Text typed into the open options screen is not saved by ShutDown: the file it writes still has
// the default name.
TEST_F(MenuScreensTest, TypingIsLostWhenTheProgramEndsWithTheScreenOpen) {
  ToMenu();
  Form->OpenOptions();
  Type(U"Lost");
  Form->ShutDown();
  Form.reset();
  TZKSettings Saved;
  ASSERT_TRUE(Saved.LoadFromFile(Home.Path("settings.cfg")));
  EXPECT_EQ(Saved.PlayerName, "Player");
}

// A right click does nothing on the main menu's Options button or on the high-score screen's Back
// button. It does act on the options screen's Sound and Back buttons and on the help screen's down
// button.
TEST_F(MenuScreensTest, ARightClickActsOnTheOptionsAndHelpButtonsOnly) {
  ToMenu();
  ClickButton(MenuButton(Options), TMouseButton::mbRight);
  EXPECT_EQ(Form->MenuScreen, 0);

  Form->OpenOptions();
  ClickButton(*Form->SoundButton, TMouseButton::mbRight);
  EXPECT_FALSE(Settings().Sound);
  ClickButton(*Form->BackButton, TMouseButton::mbRight);
  EXPECT_EQ(Form->MenuScreen, 0);

  Form->OpenHelp();
  ClickButton(*Form->HelpDownButton, TMouseButton::mbRight);
  EXPECT_EQ(Form->HelpPage->FramePos, 1);
  KeyDown(VK_ESCAPE);

  Form->OpenHighScores();
  ClickButton(*Form->BackButton, TMouseButton::mbRight);
  EXPECT_EQ(Form->MenuScreen, 2);
  ClickButton(*Form->BackButton);
  EXPECT_EQ(Form->MenuScreen, 0);
}

// The help screen has one frame per pattern of the "help" image. The up press on the first page
// stays at page 0, and the Pages + 2 down presses stop at the last page, yet every press sounds: 1
// + Pages + 2 = Pages + 3 clicks.
TEST_F(MenuScreensTest, HelpPagesStopAtBothEndsAndEveryPressClicks) {
  ToMenu();
  ClickButton(MenuButton(Help));
  ASSERT_EQ(Form->MenuScreen, 3);
  TImageSprite* Page = Form->HelpPage;
  ASSERT_NE(Page, nullptr);
  const int Pages = Form->ExTempDXImageList.Find("help")->PatternCount();
  ASSERT_GT(Pages, 1);
  EXPECT_EQ(Page->FrameCount, Pages);
  EXPECT_EQ(Form->TitleLabel->Text, "Help");
  TWaveCollectionItem* Select = SlowClick();
  ClickButton(*Form->HelpUpButton);
  EXPECT_EQ(Page->FramePos, 0);
  EXPECT_EQ(Sounding(Select), 1);
  for (int I = 0; I < Pages + 2; ++I) ClickButton(*Form->HelpDownButton);
  EXPECT_EQ(Page->FramePos, Pages - 1);
  EXPECT_EQ(Sounding(Select), Pages + 3);
  ClickButton(*Form->HelpUpButton);
  EXPECT_EQ(Page->FramePos, Pages - 2);
  Run(50);  // the page animates nothing
  EXPECT_EQ(Page->FramePos, Pages - 2);

  // Back releases the page and the buttons. After 20 ms the root holds no sprite.
  ClickButton(*Form->BackButton);
  EXPECT_EQ(Form->HelpPage, nullptr);
  EXPECT_FALSE(Form->HelpUpButton || Form->HelpDownButton || Form->TitleLabel);
  Run(20);
  EXPECT_EQ(Form->Root().SpriteCount(), 0);  // the engine let the page go
}

// Opening the screen on an empty table fills it with ten defaults. The clear dialog disables all
// three buttons, so the Back click is ignored, and Enter confirms the clear, which puts the
// defaults back in place of "Ace".
TEST_F(MenuScreensTest, TheHighScoreScreenFillsAnEmptyTableAndClearsThroughItsDialog) {
  ToMenu();
  ScoresTable().Clear();
  ClickButton(MenuButton(Hight));
  ASSERT_EQ(Form->MenuScreen, 2);
  ASSERT_EQ(ScoresTable().Count(), 10);
  EXPECT_EQ(ScoresTable().Entries(0)->Name(), "Anonymous");
  EXPECT_EQ(ScoresTable().Entries(0)->Score(), 20000);
  Run(30);  // drawn without trouble

  ScoresTable().AddScore("Ace", 90000);
  ClickButton(*Form->ClearScoresButton);
  ASSERT_NE(Form->Dialog, nullptr);
  for (auto* Button : {&Form->BackButton, &Form->ClearScoresButton, &Form->ViewOnlineButton}) {
    EXPECT_FALSE((*Button)->Enabled);
  }
  ClickButton(*Form->BackButton);  // disabled under the dialog
  EXPECT_EQ(Form->MenuScreen, 2);
  KeyDown(VK_RETURN);
  EXPECT_EQ(Form->Dialog, nullptr);
  EXPECT_EQ(ScoresTable().Count(), 10);
  EXPECT_EQ(ScoresTable().Entries(0)->Name(), "Anonymous");
  EXPECT_TRUE(Form->BackButton->Enabled && Form->ClearScoresButton->Enabled);
  EXPECT_EQ(Form->MenuScreen, 2);
}

// The name field keeps the whole name, while the table keeps its first 16 characters.
TEST_F(MenuScreensTest, ALongNameIsWholeInTheFieldAndCutInTheTable) {
  const std::string Long = "Maximilian Alexander von Hohenberg";
  Settings().PlayerName = Long;
  ToMenu();
  Form->OpenOptions();
  EXPECT_EQ(Form->NameEdit->Text, Long);
  KeyDown(VK_ESCAPE);
  ScoresTable().AddScore(Settings().PlayerName, 99999);
  Form->OpenHighScores();
  EXPECT_EQ(ScoresTable().Entries(0)->Name(), Long.substr(0, 16));
  Run(30);
}

// OnShellOpen records each address instead of opening it. Visit opens the site, and View online
// opens the score server with the show query, while the screen stays open.
TEST_F(MenuScreensTest, TheBrowserOpensTheSiteAndTheOnlineTable) {
  std::vector<std::string> Opened;
  Form->OnShellOpen = [&](const std::string& Address) { Opened.push_back(Address); };
  Form->SiteAddress = "https://zendrik.example";
  Form->ScoreServerAddress = "http://scores.example:8642";
  ToMenu();
  ClickButton(MenuButton(Visit));
  Form->OpenHighScores();
  ClickButton(*Form->ViewOnlineButton);
  EXPECT_EQ(Opened, (std::vector<std::string>{
                        "https://zendrik.example",
                        "http://scores.example:8642/cgi/version.pl?prg=Zendrik&show&type=0"}));
  EXPECT_EQ(Form->MenuScreen, 2);  // the game goes on
}

}  // namespace

// Ann's 90000 takes the first row and Bob's 80000 the second, 36 pixels lower. Only Bob's game was
// kept, so only his row plays, with the file at index 1. A click at x 100 falls beside the table.
TEST_F(MenuScreensTest, AClickOnARowWhoseGameWasKeptPlaysIt) {
  std::vector<std::string> Played;
  Form->OnPlayReplay = [&](const std::string& File) { Played.push_back(File); };
  ToMenu();
  ScoresTable().AddScore("Ann", 90000);
  ScoresTable().AddScore("Bob", 80000);
  Form->Replays.SaveLast("a game");
  Form->Replays.KeepLast("Bob", 80000);
  ClickButton(MenuButton(Hight));
  Click(300, 175);  // Ann's row: no game kept
  EXPECT_TRUE(Played.empty());
  Click(300, 211);  // Bob's
  ASSERT_EQ(Played.size(), 1u);
  EXPECT_EQ(Played[0], Form->Replays.Files(ScoresTable())[1]);
  Click(100, 211);  // beside the table
  EXPECT_EQ(Played.size(), 1u);
  EXPECT_EQ(Form->MenuScreen, 2);  // the buttons stay as they are
}
