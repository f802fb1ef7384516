// Keys that are not steering (pause, full screen, frame rate, dialogs,
// escape, cheats), the banking animation of the ship, and the routing of
// keys and pointer to the widgets on screen.
#include <cmath>
#include <memory>

#include "app/MainForm.h"
#include "core/Bonus.h"
#include "core/BonusClasses.h"
#include "core/PlayerControl.h"
#include "core/Scene.h"
#include "core/ScoresTable.h"
#include "core/Unit.h"
#include "dlglib/Button.h"
#include "dlglib/Dialog.h"
#include "dlglib/Edit.h"
#include "presentation/UnitImage.h"
#include "support/Settings.h"

namespace zendrik {

void TMainForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // Cheats count only while playing; Ctrl is checked before Alt, so with both held the Ctrl table
  // wins, and Ctrl+L and Alt+L do different things.
  if (CheatsEnabled && GameState == gsPlaying) {
    static constexpr struct {
      uint16_t Key;
      int Action;
    } CtrlCheats[] = {{'Q', 0}, {'W', 1}, {'R', 2}, {'L', 3},
                      {'H', 4}, {'K', 5}, {'N', 6}, {'G', 8}},
      AltCheats[] = {{'D', 7}, {'L', 9}, {'H', 10}};
    if (Shift & ssCtrl) {
      for (const auto& Cheat : CtrlCheats) {
        if (Cheat.Key == Key) CheatAction(Cheat.Action);
      }
    } else if (Shift & ssAlt) {
      for (const auto& Cheat : AltCheats) {
        if (Cheat.Key == Key) CheatAction(Cheat.Action);
      }
    }
  }
  // Every key, cheat keys included, also goes through this switch and then on to DXDrawKeyDown.
  switch (Key) {
    case VK_BACK:
      // The frame-rate display cannot be toggled during a replay.
      if ((Shift & ssAlt) && !Replaying) Settings().ShowFPS = !Settings().ShowFPS;
      break;
    case VK_RETURN:
      if (Shift & ssAlt) ToggleFullScreen();
      // Only a plain Enter confirms a dialog; Alt+Enter switches the display and does nothing
      // more.
      if ((Shift & (ssShift | ssAlt | ssCtrl)) == 0 && Dialog && Dialog->ConfirmButton->OnClick) {
        Dialog->ConfirmButton->OnClick(Dialog->ConfirmButton.get());
      }
      break;
    case VK_PAUSE:
    case 'P':
      // No pause can be toggled while a dialog is open.
      if (!Dialog) SetPaused(GameState != gsPaused);
      break;
    case VK_ESCAPE:
      // Escape does nothing during a transition, a load or an ending.
      if (GameState == gsTransition || GameState == gsLoading || GameState == gsVictory ||
          GameState == gsGameOver) {
        break;
      }
      // Escape cancels a dialog first, then leaves a sub-screen for the main menu, and otherwise
      // asks to leave, on the main menu as well as in play.
      if (Dialog) {
        if (Dialog->CancelButton->OnClick) Dialog->CancelButton->OnClick(Dialog->CancelButton.get());
      } else if (GameState == gsMenu && MenuScreen != 0) {
        BackToMainMenu();
      } else {
        OpenLeaveDialog();
      }
      break;
    default:
      break;
  }
  DXDrawKeyDown(nullptr, Key, Shift);
}

void TMainForm::FormKeyUp(TObject*, uint16_t& Key, TShiftState Shift) {
  DXDrawKeyUp(nullptr, Key, Shift);
}

void TMainForm::FormKeyPress(TObject*, char32_t& Key) { DXDrawKeyPress(nullptr, Key); }

// Both fields of the options screen hear every key; only a focused one
// takes it.
void TMainForm::DXDrawKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  if (OptionsUp()) {
    NameEdit->KeyDown(Key, Shift);
    CountryEdit->KeyDown(Key, Shift);
  }
  if (Dialog) Dialog->DialogKeyDown(Key, Shift);
}

void TMainForm::DXDrawKeyUp(TObject*, uint16_t& Key, TShiftState Shift) {
  if (OptionsUp()) {
    NameEdit->KeyUp(Key, Shift);
    CountryEdit->KeyUp(Key, Shift);
  }
}

void TMainForm::DXDrawKeyPress(TObject*, char32_t& Key) {
  if (OptionsUp()) {
    NameEdit->KeyPress(Key);
    CountryEdit->KeyPress(Key);
  }
  if (Dialog) Dialog->DialogKeyPress(Key);
}

bool TMainForm::OptionsUp() const {
  // The options screen counts as up only once both fields exist.
  return GameState == gsMenu && MenuScreen == 1 && NameEdit && CountryEdit;
}

void TMainForm::CheatAction(int N) {
  TCustomUnit* Ship = Scene->Player();
  if (!Ship) return;
  // The flag is set even when the action turns out to change nothing, and GameResult reports it.
  CheatsUsed = true;
  auto Give = [Ship](std::unique_ptr<TBonus> Bonus) { Ship->AddBonus(std::move(Bonus)); };
  switch (N) {
    case 0:
      Give(std::make_unique<TUpgradeWeaponBonus>(nullptr));
      break;
    case 1:
      Give(std::make_unique<TUpgradeWeaponBonus>(nullptr));
      Give(std::make_unique<TUpgradeWeaponBonus>(nullptr));
      break;
    case 2:
      Give(std::make_unique<TAmmoBonus>(nullptr));
      break;
    case 3:
      Give(std::make_unique<TLiveBonus>(nullptr));
      break;
    case 4:
      Give(std::make_unique<THealthBonus>(nullptr));
      break;
    case 5:
      Give(std::make_unique<TKillEmAll>(nullptr));
      break;
    case 6:
      EndStage(Scene->Stage());
      break;
    case 7:
      Ship->SetHealth(-320);
      break;
    case 8:
      // Toggling is refused while the ship blinks, since the blink ends by making it vulnerable
      // again.
      if (!PlayerDeadTimer.Enabled() && PlayerImage) {
        PlayerImage->Invulnerable = !PlayerImage->Invulnerable;
      }
      break;
    case 9:
      Ship->SetLives(Ship->Lives() - 1);
      break;
    case 10:
      Ship->SetHealth(Ship->Health() - 20);
      break;
    default:
      break;
  }
}

// The ship's picture: frames 0-3 bank left, 4-5 fly level, 6-9 bank right.
// Every change of the animation restarts it at its first frame.
namespace {

void Animate(TPlayerImage* Ship, int FrameCount, int FirstFrame) {
  Ship->FrameCount = FrameCount;
  Ship->FirstFrame = FirstFrame;
  // Starting from FramePos 0 makes each new animation begin at its FirstFrame.
  Ship->FramePos = 0;
}

}  // namespace

void TMainForm::LeftPressed(TObject*) {
  if (PlayerImage) {
    Animate(PlayerImage, 4, 0);
    // The speed is negated so the left bank plays from frame 3 down to 0.
    PlayerImage->FrameSpeed = -PlayerImage->FrameSpeed;  // 3, 2, 1, 0
  }
  LeftHeld = true;
}

void TMainForm::LeftHeldDown(TObject*) {
  if (PlayerImage && PlayerImage->FirstFrame == 0 && PlayerImage->FrameCount == 4 &&
      std::trunc(PlayerImage->FramePos) == 0) {
    PlayerImage->FrameSpeed = -PlayerImage->FrameSpeed;
    Animate(PlayerImage, 2, 0);
  }
}

void TMainForm::LeftReleased(TObject* Sender) {
  if (RightHeld) {
    // With right still held, releasing left goes straight into the right bank.
    RightPressed(Sender);
  } else if (PlayerImage) {
    Animate(PlayerImage, 2, 4);
    // The absolute value undoes any negative speed the left bank left behind, so level flight
    // plays forward.
    PlayerImage->FrameSpeed = std::fabs(PlayerImage->FrameSpeed);
  }
  LeftHeld = false;
}

void TMainForm::RightPressed(TObject*) {
  if (PlayerImage) {
    Animate(PlayerImage, 4, 6);
    PlayerImage->FrameSpeed = std::fabs(PlayerImage->FrameSpeed);
  }
  RightHeld = true;
}

void TMainForm::RightHeldDown(TObject*) {
  if (PlayerImage && PlayerImage->FirstFrame == 6 && PlayerImage->FrameCount == 4 &&
      std::trunc(PlayerImage->FramePos) == 3) {
    Animate(PlayerImage, 2, 8);
  }
}

void TMainForm::RightReleased(TObject* Sender) {
  if (LeftHeld) {
    LeftPressed(Sender);
  } else if (PlayerImage) {
    Animate(PlayerImage, 2, 4);
  }
  RightHeld = false;
}

// A button's action may free the buttons of its screen, itself included:
// each loop looks the buttons up again and skips those that are gone.
namespace {

using TButtonField = std::unique_ptr<TDXImageButton> TMainForm::*;
// The two orders differ only in BackButton: first on a press, third on a release, after both help
// buttons.
constexpr TButtonField PressOrder[] = {
    &TMainForm::BackButton,    &TMainForm::HelpUpButton,      &TMainForm::HelpDownButton,
    &TMainForm::SoundButton,   &TMainForm::MusicButton,       &TMainForm::DisplayButton,
    &TMainForm::ClearScoresButton, &TMainForm::ViewOnlineButton};
constexpr TButtonField ReleaseOrder[] = {
    &TMainForm::HelpUpButton,  &TMainForm::HelpDownButton,    &TMainForm::BackButton,
    &TMainForm::SoundButton,   &TMainForm::MusicButton,       &TMainForm::DisplayButton,
    &TMainForm::ClearScoresButton, &TMainForm::ViewOnlineButton};

}  // namespace

bool TMainForm::SubScreenTakes(TMouseButton Button) const {
  if (GameState != gsMenu) return false;
  // The options and help screens take any button, the high-score screen
  // only the left one.
  return MenuScreen == 1 || MenuScreen == 3 || (MenuScreen == 2 && Button == TMouseButton::mbLeft);
}

void TMainForm::DXDrawMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Dialog) Dialog->MouseDown(Button, Shift, X, Y);
  if (GameState == gsMenu && Button == TMouseButton::mbLeft) {
    // The size is read again on each pass, so a button action that empties the list ends the loop.
    for (size_t I = 0; I < MainMenuButtons.size(); ++I) MainMenuButtons[I]->MouseDown(X, Y);
  }
  if (SubScreenTakes(Button)) {
    for (TButtonField Field : PressOrder) {
      if (this->*Field) (this->*Field)->MouseDown(X, Y);
    }
  }
  if (GameState == gsMenu && MenuScreen == 2 && Button == TMouseButton::mbLeft && !Dialog &&
      OnPlayReplay) {
    // A negative row means the click hit no row; an empty file name means that row has no replay.
    const int Row = HighScoreRowAt(X, Y);
    if (Row >= 0) {
      const std::string File = Replays.Files(ScoresTable())[static_cast<size_t>(Row)];
      if (!File.empty()) OnPlayReplay(File);
    }
  }
}

void TMainForm::DXDrawMouseMove(TObject*, TShiftState Shift, int X, int Y) {
  if (Dialog) Dialog->MouseMove(Shift, X, Y);
  if (GameState != gsMenu) return;
  for (size_t I = 0; I < MainMenuButtons.size(); ++I) MainMenuButtons[I]->MouseMove(X, Y);
  // The main screen has no sub-screen buttons or fields to track.
  if (MenuScreen == 0) return;
  for (TButtonField Field : PressOrder) {
    if (this->*Field) (this->*Field)->MouseMove(X, Y);
  }
  for (auto* Edit : {&NameEdit, &CountryEdit}) {
    // The fields follow the pointer for focus on hover alone, with no click needed.
    if (*Edit) (*Edit)->TrackFocus(X, Y);
  }
}

void TMainForm::DXDrawMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Dialog) Dialog->MouseUp(Button, Shift, X, Y);
  if (GameState == gsMenu && Button == TMouseButton::mbLeft) {
    // A release reaches the buttons without coordinates: each button decides from its own pressed
    // state.
    for (size_t I = 0; I < MainMenuButtons.size(); ++I) MainMenuButtons[I]->MouseUp();
  }
  if (SubScreenTakes(Button)) {
    for (TButtonField Field : ReleaseOrder) {
      if (this->*Field) (this->*Field)->MouseUp();
    }
  }
}

}  // namespace zendrik
