// The window's life: start-up from the archives, the frame, the pause, the
// window's minimise and restore, full screen, and shut-down.
#include <filesystem>

#include "MainFormFixture.h"
#include "dlglib/Button.h"
#include "presentation/Song.h"

using namespace zendrik;
using namespace zendrik::test;
namespace fs = std::filesystem;

// The splash holds the loading state for five seconds of manual clock. At 4990 ms the game is
// still loading, and 20 ms later it is in the menu. By then 501 ticks of 10 ms have passed, so the
// frame count is above 400.
TEST_F(MainFormTest, StartsWithTheSplashAndShowsTheMenuFiveSecondsLater) {
  EXPECT_EQ(Form->GameState, gsLoading);
  EXPECT_FALSE(Form->CursorVisible());
  EXPECT_EQ(Form->TempDXImageList.Count(), 1);  // the splash
  ASSERT_TRUE(fs::is_directory(Form->DataFolder));
  // The data folder sits two levels below the temporary root given in Paths().
  EXPECT_EQ(fs::path(Form->DataFolder).parent_path().parent_path(), fs::path(Temp.Folder()));
  Run(4990);
  EXPECT_EQ(Form->GameState, gsLoading);
  Run(20);
  EXPECT_EQ(Form->GameState, gsMenu);
  EXPECT_EQ(Form->MainMenuButtons.size(), 6u);
  EXPECT_TRUE(Form->CursorVisible());
  EXPECT_EQ(Form->CurrentSong, Form->MenuSong.get());
  // The table holds its ten defaults because the fresh home folder has no Scores.dat.
  EXPECT_EQ(ScoresTable().Count(), 10);  // the defaults: no Scores.dat yet
  EXPECT_GT(Form->FrameNumber, 400u);
}

// FormClose refuses the close during the splash, the door and play, without terminating. In the
// menu it allows the close, and shut-down removes the temporary data folder while Scores.dat and
// settings.cfg remain in the home folder.
TEST_F(MainFormTest, ClosesOnlyFromTheMenuAndLeavesTheFilesBehindItOnly) {
  bool CanClose = true;
  Form->FormClose(CanClose);
  EXPECT_FALSE(CanClose);  // splash
  ToMenu();
  Form->StartClick(nullptr);
  Run(100);
  CanClose = true;
  Form->FormClose(CanClose);
  EXPECT_FALSE(CanClose);  // door
  ASSERT_TRUE(RunUntilState(gsPlaying, 10000));
  CanClose = true;
  Form->FormClose(CanClose);
  EXPECT_FALSE(CanClose);
  EXPECT_FALSE(Form->Terminated);

  LoseLastLife();
  // The score is never raised here, so the game should go back to the menu by itself. The failure
  // text blames the name dialog if it does not.
  ASSERT_TRUE(RunUntilState(gsMenu, 10000)) << "the name dialog opened";
  // Taken before the close, because the folder's path is still needed after the form removes it.
  const std::string Folder = Form->TempDataFolder;
  CanClose = false;
  Form->FormClose(CanClose);
  EXPECT_TRUE(CanClose);
  EXPECT_TRUE(Form->Terminated);
  EXPECT_FALSE(fs::exists(Folder));
  EXPECT_TRUE(fs::exists(Home.Path("Scores.dat")));
  EXPECT_TRUE(fs::exists(Home.Path("settings.cfg")));
}

// Only three archives are copied, and the splash's archive is cut to 200 bytes. Construction must
// show exactly one box, terminate with exit code 1, and leave nothing in the temporary or home
// folders after shut-down.
TEST_F(MainFormTest, DamagedArchiveEndsWithTheListsMessageAndLeavesNothing) {
  Form.reset();
  TTempDir Data;
  for (const char* Archive : {"Graphic/intro.shm", "Sound/mus.shm", "Game/first.shm"}) {
    fs::create_directories((fs::path(Data.Path("Data")) / Archive).parent_path());
    fs::copy_file(fs::path(ZENDRIK_BUILD_DIR) / "Data" / Archive,
                  fs::path(Data.Path("Data")) / Archive);
  }
  // The splash's archive cut short.
  fs::resize_file(Data.Path("Data/Graphic/intro.shm"), 200);
  std::vector<std::string> Boxes;
  // The handler holds Boxes by reference and is reset before Boxes goes out of scope, so that no
  // later box reaches a dead vector.
  SetErrorBoxHandler([&Boxes](const std::string& Message) { Boxes.push_back(Message); });
  TFormPaths P = Paths();
  P.DataRoot = Data.Folder() + "/";
  Form = std::make_unique<TMainForm>(P);
  SetErrorBoxHandler(nullptr);
  EXPECT_TRUE(Form->Terminated);
  EXPECT_EQ(Form->ExitCode, 1);
  EXPECT_EQ(Boxes, std::vector<std::string>{"Cannot load a file Splash.dxg."});
  Form->ShutDown();
  EXPECT_TRUE(fs::is_empty(Temp.Folder()));
  EXPECT_TRUE(fs::is_empty(Home.Folder()));
}

// BeginUpdate nests: after two begins, one end still blocks frames. A third EndUpdate with none
// open leaves UpdateCount at 0 rather than below it. After that, 100 ms gives exactly 10 frames,
// one per tick.
TEST_F(MainFormTest, NoFrameStepAtAllInsideAnUpdateBracket) {
  ToMenu();
  const uint64_t Frames = Form->FrameNumber;
  Form->BeginUpdate();
  Form->BeginUpdate();
  Run(100);
  EXPECT_EQ(Form->FrameNumber, Frames);
  Form->EndUpdate();
  Run(100);
  EXPECT_EQ(Form->FrameNumber, Frames);
  Form->EndUpdate();
  Form->EndUpdate();  // unmatched: ignored
  EXPECT_EQ(Form->UpdateCount, 0);
  Run(100);
  EXPECT_EQ(Form->FrameNumber, Frames + 10);
}

// SetPaused changes nothing in the menu or during the transition. In play it records SavedState,
// stops the stage and the steering, and freezes sprite frames and the scrolling for 500 ms.
// Resuming restores all of these, and 20 ms later the first root item has moved.
TEST_F(MainFormTest, PauseOnlyInPlayResumeOnlyWhenPausedSpritesKeepTheirFrame) {
  ToMenu();
  Form->SetPaused(true);
  EXPECT_EQ(Form->GameState, gsMenu);
  Form->StartClick(nullptr);
  Run(50);
  Form->SetPaused(true);
  EXPECT_EQ(Form->GameState, gsTransition);
  Form->SetPaused(false);
  EXPECT_EQ(Form->GameState, gsTransition);
  ASSERT_TRUE(RunUntilState(gsPlaying, 10000));

  Form->SetPaused(true);
  EXPECT_EQ(Form->GameState, gsPaused);
  EXPECT_EQ(Form->SavedState, gsPlaying);
  EXPECT_FALSE(Form->Scene->Stage()->Active());
  EXPECT_FALSE(Form->PlayerControl->Active);
  const double Frame = Form->PlayerImage->FramePos;
  const double SkyY = Form->Root().Items(0)->Y;
  Run(500);
  EXPECT_EQ(Form->PlayerImage->FramePos, Frame);
  EXPECT_EQ(Form->Root().Items(0)->Y, SkyY);
  Form->SetPaused(false);
  EXPECT_EQ(Form->GameState, gsPlaying);
  EXPECT_TRUE(Form->Scene->Stage()->Active());
  Run(20);
  EXPECT_NE(Form->Root().Items(0)->Y, SkyY);
}

// Minimising marks the caption and stops both the frames and the menu song, and the game state
// stays at the menu. Restoring reverses each of these.
TEST_F(MainFormTest, MinimiseStopsFramesAndMusicRestoreBringsThemBack) {
  ToMenu();
  Run(20);
  ASSERT_TRUE(Form->MenuSong->Playing);
  Form->WMSysCommand(SC_MINIMIZE);
  EXPECT_EQ(Form->DXDraw.Caption(), "Zendrik[Paused]");
  EXPECT_FALSE(Form->MenuSong->Playing);
  const uint64_t Frames = Form->FrameNumber;
  Run(200);
  EXPECT_EQ(Form->FrameNumber, Frames);
  EXPECT_EQ(Form->GameState, gsMenu);
  Form->WMSysCommand(SC_RESTORE);
  EXPECT_EQ(Form->DXDraw.Caption(), "Zendrik");
  EXPECT_TRUE(Form->MenuSong->Playing);
  Run(100);
  EXPECT_GT(Form->FrameNumber, Frames);
}

// A display switch or the window losing and regaining the focus changes no
// game state: only a pause that losing the focus made ends with its return.
TEST_F(MainFormTest, RegainingTheFocusResumesOnlyAPauseThatLosingItMade) {
  ToPlay();
  Form->FormDeactivate(nullptr);
  EXPECT_EQ(Form->GameState, gsPaused);
  Form->FormActivate(nullptr);
  EXPECT_EQ(Form->GameState, gsPlaying);

  // Two display switches bring the display back to where it was. The focus is lost and regained,
  // and then regained once more with no loss before it. The 100 ms run gives any deferred resume a
  // chance to show.
  const auto SwitchesAndFocus = [&] {
    KeyDown(VK_RETURN, ssAlt);
    Form->FormDeactivate(nullptr);
    Form->FormActivate(nullptr);
    KeyDown(VK_RETURN, ssAlt);
    Form->FormActivate(nullptr);
    Run(100);
  };
  KeyDown('P');  // the player's pause
  SwitchesAndFocus();
  EXPECT_EQ(Form->GameState, gsPaused);
  KeyDown('P');
  EXPECT_EQ(Form->GameState, gsPlaying);

  KeyDown(VK_ESCAPE);  // the leave dialog's pause
  ASSERT_NE(Form->Dialog, nullptr);
  SwitchesAndFocus();
  EXPECT_EQ(Form->GameState, gsPaused);
  EXPECT_FALSE(Form->GameSong->Playing);
  // Minimise and restore while the leave dialog pauses play must not restart the game song.
  Form->WMSysCommand(SC_MINIMIZE);
  Form->WMSysCommand(SC_RESTORE);
  EXPECT_FALSE(Form->GameSong->Playing);  // a paused game stays silent
  ASSERT_NE(Form->Dialog, nullptr);
  KeyDown(VK_ESCAPE);  // no
  EXPECT_EQ(Form->Dialog, nullptr);
  EXPECT_EQ(Form->GameState, gsPlaying);

  // Focus lost with the game paused by the player: its return resumes
  // nothing, and the pause key still does.
  KeyDown('P');
  Form->FormDeactivate(nullptr);
  Form->FormActivate(nullptr);
  EXPECT_EQ(Form->GameState, gsPaused);
  KeyDown('P');
  EXPECT_EQ(Form->GameState, gsPlaying);
}

// The setting follows each toggle. The pointer stays visible in the menu in both modes, while in
// play it is hidden only in full screen.
TEST_F(MainFormTest, FullScreenFollowsTheCursorRulesAndTheSetting) {
  ToMenu();
  Form->ToggleFullScreen();
  ASSERT_TRUE(Form->FullScreenActive);
  EXPECT_TRUE(Settings().FullScreen);
  EXPECT_TRUE(Form->CursorVisible());  // a menu keeps its pointer
  Form->ToggleFullScreen();
  EXPECT_FALSE(Form->FullScreenActive);
  EXPECT_FALSE(Settings().FullScreen);
  EXPECT_TRUE(Form->CursorVisible());

  Form->StartClick(nullptr);
  ASSERT_TRUE(RunUntilState(gsPlaying, 10000));
  KeyDown(VK_RETURN, ssAlt);
  EXPECT_TRUE(Form->FullScreenActive);
  EXPECT_FALSE(Form->CursorVisible());
  KeyDown(VK_RETURN, ssAlt);
  EXPECT_FALSE(Form->FullScreenActive);
  EXPECT_TRUE(Form->CursorVisible());
  // Frames go on after each switch.
  const uint64_t Frames = Form->FrameNumber;
  Run(50);
  // After the switches, 50 ms still gives exactly five frames.
  EXPECT_EQ(Form->FrameNumber, Frames + 5);
}

// A folder named settings.cfg makes the settings save fail. The failure yields one box, exit code
// 1 and an untouched folder, and the scores are still written.
TEST_F(MainFormTest, FailedSaveIsReportedAndTheOldFileKept) {
  ToMenu();
  // A folder where the settings file belongs: the save cannot replace it.
  fs::create_directory(Home.Path("settings.cfg"));
  std::vector<std::string> Boxes;
  SetErrorBoxHandler([&Boxes](const std::string& Message) { Boxes.push_back(Message); });
  Form->ShutDown();
  SetErrorBoxHandler(nullptr);
  ASSERT_EQ(Boxes.size(), 1u);
  // rfind from position 0 tests only whether the message starts with this text.
  EXPECT_EQ(Boxes[0].rfind("Cannot save the settings", 0), 0u) << Boxes[0];
  EXPECT_EQ(Form->ExitCode, 1);
  EXPECT_TRUE(fs::is_directory(Home.Path("settings.cfg")));
  EXPECT_TRUE(fs::exists(Home.Path("Scores.dat")));
}

// The temporary root does not exist, so constructing the form must fail with a message that starts
// with this text and the path.
TEST_F(MainFormTest, NoTemporaryFolderEndsCreationWithAClearError) {
  Form.reset();
  TFormPaths P = Paths();
  P.TempRoot = Temp.Path("missing");
  // The form is built inside ErrorOf so that its failure is returned as text.
  const std::string Error = ErrorOf([&] { TMainForm Broken(P); });
  EXPECT_EQ(Error.rfind("Cannot create the data folder in " + P.TempRoot, 0), 0u) << Error;
  // The failed construction must create nothing in the temporary root.
  EXPECT_TRUE(fs::is_empty(Temp.Folder()));
}
