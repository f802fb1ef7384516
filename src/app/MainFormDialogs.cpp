// Opening and closing the one dialog the window holds, and the name dialog
// at the end of a game with a score worth recording.
#include <cstdio>

#include "app/MainForm.h"
#include "core/ScoresTable.h"
#include "core/Unit.h"
#include "dlglib/Button.h"
#include "dlglib/Dialog.h"
#include "dlglib/Edit.h"
#include "dlglib/GameDialogs.h"
#include "support/Exceptions.h"
#include "support/Settings.h"

namespace zendrik {

// Dialog reads null afterwards, and the old dialog is kept alive until the loop releases retired
// objects, so a dialog can be replaced or closed from inside its own button's handler.
void TMainForm::RetireDialog() { Retire(std::move(Dialog)); }

// The whole opening runs inside one update bracket. If loading the pictures or Make throws,
// EndUpdate still balances the bracket before the error goes on. The old dialog is retired before
// Make builds the new one, so the window never holds two.
template <class TMake>
void TMainForm::OpenDialog(TMake Make) {
  BeginUpdate();
  try {
    LoadImages(DataFolder + "Dlg.dxg", DlgDXImageList);
    RetireDialog();
    Dialog = Make();
  } catch (...) {
    EndUpdate();
    throw;
  }
  BeforeDialog();
  EndUpdate();
}

TDialogHandlers TMainForm::DialogHandlers(TNotifyEvent OnConfirm) {
  return {std::move(OnConfirm), [this](TObject* Sender) { CloseDialog(Sender); },
          [this](TObject* Sender) { PlayMenuActivate(Sender); }};
}

void TMainForm::OpenLeaveDialog() {
  OpenDialog([this] {
    // QuitGame runs before CloseDialog, so AfterDialog switches on the state that QuitGame leaves
    // behind.
    return CreateLeaveDialog(DlgDXImageList, DialogHandlers([this](TObject* Sender) {
                               BeginUpdate();
                               QuitGame();
                               CloseDialog(Sender);
                               EndUpdate();
                             }));
  });
}

void TMainForm::OpenNameDialog() {
  // The score is read once, as the dialog opens, and shown with "%d"; it is 0 when there is no
  // player.
  const int Score = Player() ? Player()->Scores() : 0;
  OpenDialog([this, Score] {
    return CreateNameDialog(DlgDXImageList, Format("%d", Score), Settings().PlayerName,
                            DialogHandlers([this](TObject* Sender) { NameConfirmed(Sender); }));
  });
}

void TMainForm::NameConfirmed(TObject* Sender) {
  // A confirm that arrives while some other kind of dialog is open does nothing.
  auto* NameDialog = dynamic_cast<TDXDialog2*>(Dialog.get());
  if (!NameDialog) return;
  BeginUpdate();
  TScoresTable& Table = ScoresTable();
  // Qualified, as AddScore leaves it, decides both whether the replay is kept and whether the
  // send-result dialog follows.
  Table.AddScore(NameDialog->Edit->Text, Player() ? Player()->Scores() : 0);
  if (Table.Qualified) {
    try {
      // If the replay cannot be kept, only a line on stderr reports it; the score is already in
      // the table.
      Replays.KeepLast(NameDialog->Edit->Text, Player() ? Player()->Scores() : 0);
    } catch (const std::exception& E) {
      std::fprintf(stderr, "zendrik: cannot keep the replay of this game: %s\n", E.what());
    }
  }
  // With cheats enabled, the offer to send the score is never made, even for a qualifying score.
  if (!Table.Qualified || CheatsEnabled) {
    CloseDialog(Sender);
  } else {
    Table.Qualified = false;
    PlayMenuSelect();
    // The send-result dialog takes the name dialog's place: the pause and
    // the disabled buttons carry over, and closing it ends both.
    RetireDialog();
    OpenSendResultDialog();
  }
  EndUpdate();
}

void TMainForm::OpenSendResultDialog() {
  OpenDialog([this] {
    return CreateSendResultDialog(DlgDXImageList, DialogHandlers([this](TObject* Sender) {
                                    // SendScore only starts the requests; PumpOnline moves them on
                                    // later, so the dialog closes at once.
                                    SendScore();
                                    CloseDialog(Sender);
                                  }));
  });
}

void TMainForm::OpenClearDialog(TObject*) {
  OpenDialog([this] {
    return CreateClearScoresDialog(DlgDXImageList, DialogHandlers([this](TObject* Sender) {
                                     ScoresTable().ClearToDefaults();
                                     CloseDialog(Sender);
                                   }));
  });
}

// AfterDialog is not run, so whatever BeforeDialog changed is left for the screen being entered to
// set.
void TMainForm::DismissDialog() {
  if (!Dialog) return;
  RetireDialog();
  DlgDXImageList.Clear();
}

void TMainForm::BeforeDialog() {
  // A state that is already paused is left as it is.
  if (GameState != gsPaused) SetPaused(true);
  switch (GameState) {
    case gsMenu:
      EnableScreenButtons(false);
      break;
    case gsGameEnded:
      // The way back to the menu waits for the dialog: closing it starts
      // the timer again (through QuitGame), so the menu never opens under
      // a dialog of the game that ended.
      GameOverTimer.SetEnabled(false);
      SetCursorVisible(true);
      break;
    case gsPaused:
    case gsTransition:
    case gsPlaying:
    case gsVictory:
    case gsGameOver:
      SetCursorVisible(true);
      break;
    default:
      break;
  }
}

void TMainForm::EnableScreenButtons(bool Enabled) {
  // On screen 2, the buttons are the three listed, and any that is missing is skipped; on any
  // other screen, every main-menu button is used.
  if (MenuScreen == 2) {
    for (auto* Button : {&BackButton, &ClearScoresButton, &ViewOnlineButton}) {
      if (*Button) (*Button)->Enabled = Enabled;
    }
  } else {
    for (const auto& Button : MainMenuButtons) Button->Enabled = Enabled;
  }
}

// The click sound plays first. Then the dialog is retired and AfterDialog undoes what BeforeDialog
// did, all in one bracket.
void TMainForm::CloseDialog(TObject*) {
  BeginUpdate();
  PlayMenuSelect();
  RetireDialog();
  AfterDialog();
  EndUpdate();
}

void TMainForm::AfterDialog() {
  // A game that BeforeDialog paused reads gsPaused here and gets SetPaused(false), which resumes
  // it; any other state passes true.
  SetPaused(GameState != gsPaused);
  switch (GameState) {
    case gsMenu:
      EnableScreenButtons(true);
      break;
    case gsPlaying:
    case gsTransition:
      SetCursorVisible(false);
      break;
    case gsGameEnded:
      QuitGame();
      break;
    default:
      break;
  }
  // Each OpenDialog loads the pictures again, so they are freed after every close.
  DlgDXImageList.Clear();
}

}  // namespace zendrik
