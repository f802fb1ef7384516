// A game from the door to its end: captions, the door, death, game over,
// victory, the score check, enemies that take their parts with them, and
// the panel's numbers.
#include "MainFormFixture.h"
#include "core/Enemy.h"
#include "dlglib/Button.h"
#include "dlglib/Dialog.h"

using namespace zendrik;
using namespace zendrik::test;

TEST_F(MainFormTest, DoorCaptionsNameTheLevelThenTheStageThenPlayBegins) {
  ToMenu();
  Form->StartClick(nullptr);
  EXPECT_EQ(Form->GameState, gsTransition);
  EXPECT_EQ(Form->CurrentSong, Form->GameSong.get());
  EXPECT_FALSE(Form->CursorVisible());
  ASSERT_NE(Form->CaptionLabel, nullptr);
  EXPECT_EQ(Form->CaptionLabel->Text, "Level 1 ");
  Run(1500);
  EXPECT_EQ(Form->CaptionLabel->Text, "Stage 1 ");
  EXPECT_FALSE(Form->PlayerControl->Active);
  Run(1000);
  EXPECT_TRUE(Form->PlayerControl->Active);  // the door starts moving
  EXPECT_EQ(Form->GameState, gsTransition);
  ASSERT_TRUE(RunUntilState(gsPlaying, 5000));
  ASSERT_NE(Form->PlayerImage, nullptr);
  EXPECT_TRUE(Form->PathIndicator->Visible);
  EXPECT_TRUE(Form->Scene->Stage()->Active());
  EXPECT_DOUBLE_EQ(Form->RankY, 313);
}

TEST_F(MainFormTest, LosingTheLastLifeEndsTheGameWithGameOver) {
  ToPlay();
  LoseLastLife();
  EXPECT_EQ(Form->SavedState, gsGameOver);
  EXPECT_EQ(Form->CaptionLabel->Text, "Game Over");
  EXPECT_EQ(Form->Scene->LevelNumber, 1);  // no further stage was loaded
  EXPECT_EQ(Form->PlayerImage, nullptr);
  // 0 points are below the table's lowest: back to the menu after 3 s.
  EXPECT_EQ(Form->Dialog, nullptr);
  Run(2900);
  EXPECT_EQ(Form->GameState, gsGameEnded);
  Run(200);
  EXPECT_EQ(Form->GameState, gsMenu);
  EXPECT_EQ(Form->MainMenuButtons.size(), 6u);
  EXPECT_EQ(Form->CurrentSong, Form->MenuSong.get());
  EXPECT_EQ(Form->Scene->LevelNumber, 0);
}

TEST_F(MainFormTest, AMenuButtonPressedTheMomentTheMenuIsBackDrawsOnTheNewDisplay) {
  ToPlay();  // a new display for the game
  EXPECT_EQ(WidgetSurface, Form->DXDraw.Surface());
  LoseLastLife();
  // Straight back to the menu, and Start pressed before any frame shows it:
  // the button draws its release on the back buffer of the menu's display.
  ASSERT_TRUE(RunUntilState(gsMenu, 5000));
  EXPECT_EQ(WidgetSurface, Form->DXDraw.Surface());
  const TDXImageButton& Start = *Form->MainMenuButtons.front();
  const int X = Start.Left() + Start.Width / 2, Y = Start.Top() + Start.Height / 2;
  Form->DXDrawMouseDown(nullptr, TMouseButton::mbLeft, 0, X, Y);
  Form->DXDrawMouseUp(nullptr, TMouseButton::mbLeft, 0, X, Y);
  EXPECT_EQ(Form->GameState, gsTransition);
}

TEST_F(MainFormTest, ScoreEqualToTheLowestAsksForTheName) {
  ToPlay();
  const int Lowest = *ScoresTable().LowestScore();
  Form->Player()->SetScores(Lowest);
  LoseLastLife();
  ASSERT_NE(dynamic_cast<TDXDialog2*>(Form->Dialog.get()), nullptr);
  EXPECT_TRUE(Form->CursorVisible());
  Run(5000);
  EXPECT_EQ(Form->GameState, gsGameEnded);  // waits for the player

  auto* Name = static_cast<TDXDialog2*>(Form->Dialog.get());
  Name->Edit->SetText("Zoë");
  KeyDown(VK_RETURN);
  // In the ten: the offer to send the result replaces the name dialog.
  ASSERT_NE(Form->Dialog, nullptr);
  EXPECT_EQ(dynamic_cast<TDXDialog2*>(Form->Dialog.get()), nullptr);
  EXPECT_EQ(ScoresTable().Entries(9)->Name(), "Zoë");
  KeyDown(VK_ESCAPE);
  EXPECT_EQ(Form->Dialog, nullptr);
  Run(200);
  EXPECT_EQ(Form->GameState, gsMenu);
}

// Escape in the wait after "Game Over", or twice quickly at the name
// dialog, opens the leave dialog: the menu waits until it is answered, and
// no dialog outlives the game it belongs to.
TEST_F(MainFormTest, TheMenuOfAnEndedGameWaitsForItsLeaveDialog) {
  struct TCase {
    bool NameDialog;
    uint16_t Answer;  // return: yes, escape: no
  };
  for (const TCase C : {TCase{false, VK_RETURN}, TCase{false, VK_ESCAPE}, TCase{true, VK_RETURN},
                        TCase{true, VK_ESCAPE}}) {
    SCOPED_TRACE(std::string(C.NameDialog ? "name dialog, " : "3-s wait, ") +
                 (C.Answer == VK_RETURN ? "yes" : "no"));
    ToPlay();
    if (C.NameDialog) Form->Player()->SetScores(*ScoresTable().LowestScore());
    LoseLastLife();
    if (C.NameDialog) {
      ASSERT_NE(Form->Dialog, nullptr);
      KeyDown(VK_ESCAPE);  // the name is not given; the menu is 100 ms away
      ASSERT_EQ(Form->Dialog, nullptr);
    }
    KeyDown(VK_ESCAPE);
    ASSERT_NE(Form->Dialog, nullptr);
    Run(3500);  // longer than the wait after "Game Over"
    EXPECT_EQ(Form->GameState, gsGameEnded);
    KeyDown(C.Answer);
    EXPECT_EQ(Form->Dialog, nullptr);
    ASSERT_TRUE(RunUntilState(gsMenu, 3500));
    EXPECT_EQ(Form->Dialog, nullptr);
    EXPECT_FALSE(Form->Terminated);
    EXPECT_TRUE(Form->MainMenuButtons.front()->Enabled);
  }
  // A game that ends in an error goes back to the menu without its dialog.
  ToPlay();
  Form->Player()->SetScores(*ScoresTable().LowestScore());
  LoseLastLife();
  ASSERT_NE(Form->Dialog, nullptr);
  Form->ReturnToMenu();
  EXPECT_EQ(Form->Dialog, nullptr);
  EXPECT_TRUE(Form->MainMenuButtons.front()->Enabled);
}

TEST_F(MainFormTest, CompletingTheLastStageIsVictoryAndCongratulates) {
  Form->CheatsEnabled = true;
  ScoresTable().CheatMode = true;
  ToPlay();
  int Stages = 0;
  while (Form->GameState == gsPlaying && Stages < 30) {
    KeyDown('N', ssCtrl);
    ++Stages;
    RunUntil([&] { return Form->GameState == gsPlaying || Form->GameState == gsGameEnded; });
  }
  ASSERT_EQ(Form->GameState, gsGameEnded);
  EXPECT_EQ(Stages, 14);
  EXPECT_EQ(Form->SavedState, gsVictory);
  EXPECT_EQ(Form->CaptionLabel->Text, "Game Over");
  Run(1990);
  EXPECT_EQ(Form->CaptionLabel->Text, "Game Over");
  Run(20);
  EXPECT_EQ(Form->CaptionLabel->Text, "Congradulation!");
  EXPECT_EQ(Form->CaptionLabel->FontSize, 30);
  EXPECT_DOUBLE_EQ(Form->CaptionLabel->X, 190);
  EXPECT_DOUBLE_EQ(Form->CaptionLabel->Y, 130);
}

TEST_F(MainFormTest, EnemiesTakeTheirPartsFromLevelThreeOnly) {
  ToPlay();
  TStage* Stage = Form->Scene->Stage();
  auto Spawn = [&](const char* Name) {
    auto* Enemy = new TEnemy(Stage);
    Enemy->Name = Name;
    Enemy->SetHealth(100);
    Stage->AddUnit(Enemy);
    return LinkTo<TUnit>(Enemy);
  };
  struct TCase {
    const char* Boss;
    int Level;
    bool Expired;
    bool PartsGo;
  };
  for (const TCase& Case : {TCase{"A3", 2, false, false}, TCase{"B3", 3, false, true},
                            TCase{"C3", 3, true, false}}) {
    SCOPED_TRACE(Case.Boss);
    Form->Scene->LevelNumber = Case.Level;
    const std::string Name = Case.Boss;
    auto Boss = Spawn(Case.Boss);
    auto Left = Spawn((Name + "L").c_str()), Right = Spawn((Name + "R").c_str());
    auto Other = Spawn((Name.substr(0, 1) + "4").c_str()), Same = Spawn(Case.Boss);
    if (Case.Expired) Boss.Get()->DoTimeLiveEnd();
    delete Boss.Get();
    Run(20);
    EXPECT_EQ(Left.Get() == nullptr || Left.Get()->IsDead(), Case.PartsGo);
    EXPECT_EQ(Right.Get() == nullptr || Right.Get()->IsDead(), Case.PartsGo);
    EXPECT_FALSE(Other.Get()->IsDead());
    EXPECT_FALSE(Same.Get()->IsDead());  // not longer than the boss's name
  }
}

TEST_F(MainFormTest, PanelFollowsFragsEnergyAndLives) {
  ToPlay();
  TCustomUnit* Ship = Form->Player();
  TStage* Stage = Form->Scene->Stage();
  Stage->EnemiesCount = 14;
  Ship->SetFrags(2);  // one seventh: the gauge climbs 44 pixels
  EXPECT_DOUBLE_EQ(Form->PathIndicator->Y, 294);
  EXPECT_DOUBLE_EQ(Form->RankY, 313 - 44);
  EXPECT_NEAR(Form->RankPercent, 14.2857, 1e-3);
  Ship->SetFrags(14);  // all of them: 30, clamped to 40, rank below the gauge
  EXPECT_DOUBLE_EQ(Form->PathIndicator->Y, 40);
  EXPECT_DOUBLE_EQ(Form->RankY, Form->PathIndicator->Height + 40 + 5);
  EXPECT_DOUBLE_EQ(Form->RankPercent, 100);
  Stage->EnemiesCount = 0;
  Ship->SetFrags(15);
  EXPECT_DOUBLE_EQ(Form->PathIndicator->Y, 338);
  EXPECT_DOUBLE_EQ(Form->RankPercent, 100);

  Ship->SetHealth(Ship->MaxHealth / 5 * 3);
  Form->UpdateEnergy();
  EXPECT_DOUBLE_EQ(Form->EnergyIndicator->FramePos, 2);
  Ship->SetLives(1);
  EXPECT_DOUBLE_EQ(Form->LivesIndicator->FramePos, Form->LivesIndicator->FrameCount - 2);
}

TEST(PanelTextTest, RankAndScoreFormats) {
  const std::pair<double, const char*> Ranks[] = {
      {0, "0.0"}, {9.96, "10.0"}, {10, "10.0"}, {99.97, "100.0"}, {100, "100"}, {250, "250"}};
  for (const auto& [Percent, Text] : Ranks) EXPECT_EQ(RankText(Percent), Text) << Percent;
  const std::pair<int, const char*> Scores[] = {
      {0, "000000"}, {12345, "012345"}, {999999, "999999"}, {1234567, "1234567"}};
  for (const auto& [Score, Text] : Scores) EXPECT_EQ(ScoreText(Score), Text) << Score;
}

TEST_F(MainFormTest, ErrorsGoToTheDebugLogAndAnEndingGameBackToTheMenu) {
  ToPlay();
  Form->HandleException(Form.get(), std::runtime_error("boom"));
  EXPECT_EQ(Form->GameState, gsPlaying);  // play goes on
  KeyDown(VK_ESCAPE);
  KeyDown(VK_RETURN);
  ASSERT_EQ(Form->GameState, gsGameOver);
  Form->HandleException(nullptr, std::runtime_error("late"));
  EXPECT_EQ(Form->GameState, gsMenu);
  EXPECT_EQ(Form->MainMenuButtons.size(), 6u);
  EXPECT_TRUE(Form->CursorVisible());
  const std::string Log = ReadFile(Home.Path("Debug.txt"));
  EXPECT_NE(Log.find(": TMainForm = boom\r\n"), std::string::npos) << Log;
  EXPECT_NE(Log.find(": TApplication = late\r\n"), std::string::npos) << Log;
}
