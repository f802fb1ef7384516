// The main menu: six picture buttons over the menu background, their
// sounds, and what each of them starts.
#include "app/MainForm.h"
#include "dlglib/Button.h"
#include "support/Settings.h"

namespace zendrik {

// The order of the rows fixes each button's index in MainMenuButtons, which ShowMenuButtons relies
// on: 0 Start, 1 Options, 2 Hight, 3 Help, 4 Visit, 5 Exit.
void TMainForm::BuildMainMenu() {
  struct TMenuButton {
    const char* Name;
    int Left, Top;
    void (TMainForm::*Action)(TObject*);
  };
  // Freeing first keeps a rebuild from leaving the old buttons beside the new ones.
  FreeMainMenu();
  for (const TMenuButton& Row : {
           TMenuButton{"Start", 483, 191, &TMainForm::StartClick},
           TMenuButton{"Options", 589, 102, &TMainForm::OpenOptions},
           TMenuButton{"Hight", 597, 256, &TMainForm::OpenHighScores},
           TMenuButton{"Help", 483, 31, &TMainForm::OpenHelp},
           TMenuButton{"Visit", 586, 353, &TMainForm::VisitSite},
           TMenuButton{"Exit", 482, 432, &TMainForm::ExitClick},
       }) {
    auto Button = std::make_unique<TDXImageButton>();
    Button->SetLeft(Row.Left);
    Button->SetTop(Row.Top);
    TPictureCollectionItem* Picture = MenuButtons.Find(Row.Name);
    Button->SetImage(Picture);
    Button->Width = Picture->Width();
    Button->Height = Picture->Height();
    Button->HoverPattern = true;
    // The member pointer is copied into the handler, so each button calls its own row's action on
    // this form.
    Button->OnClick = [this, Action = Row.Action](TObject* Sender) { (this->*Action)(Sender); };
    Button->OnMouseEnter = [this](TObject* Sender) { PlayMenuActivate(Sender); };
    MainMenuButtons.push_back(std::move(Button));
  }
}

void TMainForm::FreeMainMenu() {
  // A button's own click may get here: the buttons are freed after the
  // event has returned.
  for (auto& Button : MainMenuButtons) Retire(std::move(Button));
  // The moved-from entries are empty by now; clearing drops them.
  MainMenuButtons.clear();
}

void TMainForm::Retire(std::unique_ptr<TObject> Object) {
  // Empty pointers are skipped; the rest live until ReleaseRetired clears the list.
  if (Object) retired_.push_back(std::move(Object));
}

void TMainForm::ReleaseRetired() { retired_.clear(); }

void TMainForm::DrawMainMenu() {
  // The background covers the whole 800 by 600 surface first, so the buttons draw over it.
  MainDXImageList.Find("back")->StretchDraw(DXDraw.Surface(), {0, 0, 800, 600}, 0);
  for (const auto& Button : MainMenuButtons) Button->Draw();
}

void TMainForm::PlayMenuSelect() {
  // The setting is read on each call, so a change made in the options is heard at once.
  if (Settings().Sound) DXWaveList.Find("MenuSelect")->Play(false);
}

void TMainForm::PlayMenuActivate(TObject*) {
  if (Settings().Sound) DXWaveList.Find("MenuActivate")->Play(false);
}

void TMainForm::ShowMenuButtons(bool Visible) {
  // Start, Options, Help, Hight, Exit, Visit.
  for (size_t Index : {0, 1, 3, 2, 5, 4}) {
    if (Index < MainMenuButtons.size()) MainMenuButtons[Index]->Visible = Visible;
  }
}

void TMainForm::VisitSite(TObject*) {
  PlayMenuSelect();
  // Nothing opens when the address is empty or no shell handler is set.
  if (!SiteAddress.empty() && OnShellOpen) OnShellOpen(SiteAddress);
}

void TMainForm::ExitClick(TObject*) {
  PlayMenuSelect();
  OpenLeaveDialog();
}

}  // namespace zendrik
