// Keys in play and over dialogs, the cheat keys, the ship's banking, and the
// pointer over the menu and the dialogs.
#include "MainFormFixture.h"
#include "dlglib/Button.h"
#include "dlglib/Dialog.h"
#include "dlglib/Edit.h"
#include "core/Weapon.h"

using namespace zendrik;
using namespace zendrik::test;

TEST_F(MainFormTest, CheatKeysOnlyInPlayAndOnlyWithTheSwitch) {
  ToPlay();
  TCustomUnit* Ship = Form->Player();
  const int Health = Ship->Health();
  KeyDown('H', ssAlt);  // cheats off
  EXPECT_EQ(Ship->Health(), Health);
  Form->CheatsEnabled = true;
  KeyDown('H', ssAlt);
  EXPECT_EQ(Ship->Health(), Health - 20);
  KeyDown('P');
  ASSERT_EQ(Form->GameState, gsPaused);
  KeyDown('H', ssAlt);
  KeyDown('G', ssCtrl);
  EXPECT_EQ(Ship->Health(), Health - 20);
  EXPECT_FALSE(Form->PlayerImage->Invulnerable);
  KeyDown('P');
  ASSERT_EQ(Form->GameState, gsPlaying);
  KeyDown('G', ssCtrl);
  EXPECT_TRUE(Form->PlayerImage->Invulnerable);
  ASSERT_GT(Ship->Weapons().Count(), 1);
  const int Rockets = Ship->Weapons().Typed(1)->Ammo();
  KeyDown('R', ssCtrl);
  EXPECT_EQ(Ship->Weapons().Typed(1)->Ammo(), Rockets + 10);
  // While the ship blinks after a lost life, Ctrl+G does nothing.
  KeyDown('L', ssAlt);
  ASSERT_TRUE(Form->PlayerDeadTimer.Enabled());
  const bool Invulnerable = Form->PlayerImage->Invulnerable;
  KeyDown('G', ssCtrl);
  EXPECT_EQ(Form->PlayerImage->Invulnerable, Invulnerable);
}

TEST_F(MainFormTest, LostLifeBlinksTheShipThirtyTimesThenSteeringComesBack) {
  ToPlay();
  TCustomUnit* Ship = Form->Player();
  Ship->SetLives(Ship->Lives() - 1);
  EXPECT_FALSE(Form->PlayerControl->Active);
  EXPECT_FALSE(Form->PlayerImage->Visible);
  EXPECT_TRUE(Form->PlayerImage->Invulnerable);
  Run(1000);
  EXPECT_TRUE(Form->PlayerControl->Active);  // with the first flip
  Run(3000);
  EXPECT_FALSE(Form->PlayerDeadTimer.Enabled());
  EXPECT_TRUE(Form->PlayerImage->Visible);
  EXPECT_FALSE(Form->PlayerImage->Invulnerable);
  EXPECT_EQ(Form->PlayerDeadTag, 0);
}

TEST_F(MainFormTest, EscapeOpensTheLeaveDialogOnlyWhereItMayAndPausesPlay) {
  KeyDown(VK_ESCAPE);  // loading
  EXPECT_EQ(Form->Dialog, nullptr);
  ToMenu();
  Form->StartClick(nullptr);
  KeyDown(VK_ESCAPE);  // the door
  EXPECT_EQ(Form->Dialog, nullptr);
  ASSERT_TRUE(RunUntilState(gsPlaying, 10000));
  KeyDown(VK_ESCAPE);
  ASSERT_NE(Form->Dialog, nullptr);
  EXPECT_EQ(Form->GameState, gsPaused);
  EXPECT_TRUE(Form->CursorVisible());
  KeyDown('P');  // no pause key while a dialog is open
  EXPECT_EQ(Form->GameState, gsPaused);
  KeyDown(VK_ESCAPE);  // cancel
  EXPECT_EQ(Form->Dialog, nullptr);
  EXPECT_EQ(Form->GameState, gsPlaying);
  EXPECT_FALSE(Form->CursorVisible());

  KeyDown(VK_ESCAPE);
  KeyDown(VK_RETURN);  // leave the game: the door closes on "Game Over"
  EXPECT_EQ(Form->Dialog, nullptr);
  EXPECT_EQ(Form->GameState, gsGameOver);
  ASSERT_TRUE(RunUntilState(gsGameEnded, 6000));  // 562 pixels at 1.3 a tick
  EXPECT_EQ(Form->CaptionLabel->Text, "Game Over");
}

TEST_F(MainFormTest, EnterConfirmsOnlyWithoutModifiersAltEnterSwitchesTheDisplay) {
  ToMenu();
  KeyDown(VK_ESCAPE);
  ASSERT_NE(Form->Dialog, nullptr);
  for (TDXImageButton* Button : {Form->MainMenuButtons[0].get(), Form->MainMenuButtons[5].get()}) {
    EXPECT_FALSE(Button->Enabled);
  }
  KeyDown(VK_RETURN, ssShift);
  KeyDown(VK_RETURN, ssCtrl);
  EXPECT_NE(Form->Dialog, nullptr);
  KeyDown(VK_RETURN, ssAlt);
  EXPECT_NE(Form->Dialog, nullptr);
  EXPECT_TRUE(Form->FullScreenActive);
  KeyDown(VK_RETURN);  // leave from the menu: the program ends
  EXPECT_TRUE(Form->Terminated);
}

TEST_F(MainFormTest, MenuButtonsClickOnReleaseAndFreezeBehindADialog) {
  ToMenu();
  TDXImageButton* Exit = Form->MainMenuButtons[5].get();
  const int X = Exit->Left() + Exit->Width / 2, Y = Exit->Top() + Exit->Height / 2;
  Form->DXDrawMouseMove(nullptr, 0, X, Y);
  EXPECT_TRUE(Exit->MouseIn);
  Form->DXDrawMouseDown(nullptr, TMouseButton::mbRight, 0, X, Y);  // the menu takes the left only
  EXPECT_FALSE(Exit->Down);
  Form->DXDrawMouseDown(nullptr, TMouseButton::mbLeft, 0, X, Y);
  Form->DXDrawMouseUp(nullptr, TMouseButton::mbLeft, 0, 5, 5);  // released anywhere: a click
  ASSERT_NE(Form->Dialog, nullptr);
  TDXImageButton* Start = Form->MainMenuButtons[0].get();
  Form->DXDrawMouseMove(nullptr, 0, Start->Left() + 40, Start->Top() + 20);
  EXPECT_FALSE(Start->MouseIn);
  // The dialog at (200, 200) has its "no" button at (180, 120) within it.
  Form->DXDrawMouseDown(nullptr, TMouseButton::mbLeft, 0, 390, 330);
  Form->DXDrawMouseUp(nullptr, TMouseButton::mbLeft, 0, 390, 330);
  EXPECT_EQ(Form->Dialog, nullptr);
  EXPECT_TRUE(Start->Enabled);
  EXPECT_FALSE(Form->Terminated);

  // Start from the pointer: the buttons go with the menu.
  Form->DXDrawMouseMove(nullptr, 0, Start->Left() + 40, Start->Top() + 20);
  Form->DXDrawMouseDown(nullptr, TMouseButton::mbLeft, 0, Start->Left() + 40, Start->Top() + 20);
  Form->DXDrawMouseUp(nullptr, TMouseButton::mbLeft, 0, Start->Left() + 40, Start->Top() + 20);
  EXPECT_EQ(Form->GameState, gsTransition);
  EXPECT_TRUE(Form->MainMenuButtons.empty());
}

TEST_F(MainFormTest, NameDialogTakesTypingOnlyUnderThePointer) {
  ToPlay();
  Form->Player()->SetScores(*ScoresTable().LowestScore() + 1);
  LoseLastLife();
  auto* Name = dynamic_cast<TDXDialog2*>(Form->Dialog.get());
  ASSERT_NE(Name, nullptr);
  EXPECT_EQ(Name->Edit->Text, "Player");
  char32_t Ch = U'x';
  Form->FormKeyPress(nullptr, Ch);
  EXPECT_EQ(Name->Edit->Text, "Player");
  // The edit at (60, 70) within the dialog at (163, 207).
  Form->DXDrawMouseMove(nullptr, 0, 163 + 60 + 10, 207 + 70 + 10);
  for (int I = 0; I < 6; ++I) KeyDown(VK_BACK);
  for (char32_t Typed : {U'J', U'ø', U'r', U'n'}) Form->FormKeyPress(nullptr, Typed);
  EXPECT_EQ(Name->Edit->Text, "Jørn");
  KeyDown(VK_BACK);
  EXPECT_EQ(Name->Edit->Text, "Jør");
  KeyDown(VK_RETURN);
  EXPECT_EQ(ScoresTable().Entries(9)->Name(), "Jør");
}

TEST_F(MainFormTest, BankingFollowsTheSteeringEvents) {
  ToPlay();
  TPlayerImage* Ship = Form->PlayerImage;
  const double Speed = Ship->FrameSpeed;
  Form->LeftPressed(nullptr);
  EXPECT_EQ(Ship->FirstFrame, 0);
  EXPECT_EQ(Ship->FrameCount, 4);
  EXPECT_DOUBLE_EQ(Ship->FrameSpeed, -Speed);
  Form->LeftHeldDown(nullptr);  // at frame 0: hold on frames 0-1 going forward
  EXPECT_EQ(Ship->FrameCount, 2);
  EXPECT_DOUBLE_EQ(Ship->FrameSpeed, Speed);
  Form->RightPressed(nullptr);
  EXPECT_EQ(Ship->FirstFrame, 6);
  Form->LeftReleased(nullptr);  // right still held: bank right at once
  EXPECT_EQ(Ship->FirstFrame, 6);
  EXPECT_EQ(Ship->FrameCount, 4);
  EXPECT_FALSE(Form->LeftHeld);
  Ship->FramePos = 3.5;
  Form->RightHeldDown(nullptr);
  EXPECT_EQ(Ship->FirstFrame, 8);
  EXPECT_EQ(Ship->FrameCount, 2);
  Form->RightReleased(nullptr);
  EXPECT_EQ(Ship->FirstFrame, 4);
  EXPECT_EQ(Ship->FrameCount, 2);
  EXPECT_FALSE(Form->RightHeld);
}
