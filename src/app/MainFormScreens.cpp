// The three screens behind the main menu: options, high scores and help.
// Each opens over its own picture lists and closes through BackToMainMenu,
// which frees every widget the screen made.
#include <cmath>

#include "app/MainForm.h"
#include "core/ScoresTable.h"
#include "dlglib/Button.h"
#include "dlglib/Edit.h"
#include "dlglib/Label.h"
#include "presentation/Song.h"
#include "presentation/ImageSprite.h"
#include "support/Exceptions.h"
#include "support/Settings.h"

namespace zendrik {

namespace {

constexpr const char* ScreenFont = "Crystal";
// Font sizes for button and edit captions, for screen titles and for the rows of the high-score
// table.
constexpr int CaptionSize = 22, TitleSize = 36, TableSize = 12;

// Form is captured by reference in both handlers, so the button must not outlive the form.
std::unique_ptr<TDXImageButton> NewScreenButton(TMainForm& Form, TPictureCollectionItem* Picture,
                                                int Left, int Top, bool RectRegion,
                                                void (TMainForm::*Action)(TObject*)) {
  auto Button = std::make_unique<TDXImageButton>();
  Button->SetLeft(Left);
  Button->SetTop(Top);
  Button->RectRegion = RectRegion;
  Button->SetImage(Picture);
  Button->OnClick = [&Form, Action](TObject* Sender) { (Form.*Action)(Sender); };
  Button->OnMouseEnter = [&Form](TObject* Sender) { Form.PlayMenuActivate(Sender); };
  return Button;
}

std::unique_ptr<TDXWLabel> NewLabel(int Left, int Top, const char* Text, int Size,
                                    uint32_t Color) {
  auto Label = std::make_unique<TDXWLabel>();
  Label->SetLeft(Left);
  Label->SetTop(Top);
  Label->Text = Text;
  Label->Font = TFont{ScreenFont, Size, 0, Color};
  return Label;
}

const char* OnOff(bool On) { return On ? "ON" : "OFF"; }

// Where the text of the high-score table's row I stands: rows 35.6 pixels
// apart, rounded half to even.
int HighScoreRowTop(int I) { return static_cast<int>(std::nearbyint(I * 35.6)) + 168; }

}  // namespace

// First always goes into TempDXImageList and Second, when given, into ExTempDXImageList; the back
// button takes its "back" picture from the first list.
void TMainForm::OpenSubScreen(const std::string& First, const std::string& Second) {
  LoadImages(DataFolder + First, TempDXImageList);
  if (!Second.empty()) LoadImages(DataFolder + Second, ExTempDXImageList);
  BackButton = NewScreenButton(*this, TempDXImageList.Find("back"), 556, 538, false,
                               &TMainForm::BackToMainMenu);
  BackButton->HoverPattern = true;
}

// The screen's widgets are retired rather than deleted because this can run from the back button's
// own click; MenuScreen tells which screen's widgets to collect: 1 options, 2 high scores, 3 help.
void TMainForm::BackToMainMenu(TObject*) {
  PlayMenuSelect();
  ShowMenuButtons(true);
  switch (MenuScreen) {
    case 1:
      // The edits are read before they are retired, since Retire moves them out of their fields.
      Settings().PlayerName = NameEdit->Text;
      Settings().Country = CountryEdit->Text;
      for (auto* Button : {&SoundButton, &MusicButton, &DisplayButton}) Retire(std::move(*Button));
      for (auto* Label : {&TitleLabel, &NameCaption, &CountryCaption}) Retire(std::move(*Label));
      Retire(std::move(NameEdit));
      Retire(std::move(CountryEdit));
      break;
    case 2:
      Retire(std::move(ClearScoresButton));
      Retire(std::move(ViewOnlineButton));
      break;
    case 3:
      // The help sprite is marked dead rather than freed here; clearing the pointer makes
      // HelpPageUp and HelpPageDown leave the page alone.
      if (HelpPage) HelpPage->MarkDead();
      HelpPage = nullptr;
      Retire(std::move(HelpUpButton));
      Retire(std::move(HelpDownButton));
      Retire(std::move(TitleLabel));
      break;
    default:
      break;
  }
  Retire(std::move(BackButton));
  // The picture lists are cleared only after every widget showing their pictures has been retired.
  TempDXImageList.Clear();
  ExTempDXImageList.Clear();
  // Zero stands for the main menu; a second call then finds no screen widgets, and Retire skips
  // the empty back button.
  MenuScreen = 0;
}

// --- Options ---

void TMainForm::OpenOptions(TObject*) {
  PlayMenuSelect();
  // The list is loaded before the plate picture is looked up in it.
  OpenSubScreen("MenuWnd.dxg");
  ShowMenuButtons(false);
  TPictureCollectionItem* Plate = TempDXImageList.Find("OptionsBtn");
  const TFont CaptionFont{ScreenFont, CaptionSize, 0, MessageBlue};
  const TZKSettings& Options = Settings();
  // Each row names the form field that receives its button; all three share one plate picture at x
  // 185, with the display button highest, at 173.
  const struct {
    std::unique_ptr<TDXImageButton>* Field;
    int Top;
    std::string Caption;
    void (TMainForm::*Action)(TObject*);
  } Buttons[] = {
      {&SoundButton, 229, Format("Sound: %s", OnOff(Options.Sound)), &TMainForm::ToggleSound},
      {&MusicButton, 285, Format("Music: %s", OnOff(Options.Music)), &TMainForm::ToggleMusic},
      {&DisplayButton, 173, Options.FullScreen ? "DISPLAY: FULL SCREEN" : "DISPLAY: WINDOWED",
       &TMainForm::ToggleDisplay},
  };
  for (const auto& Row : Buttons) {
    *Row.Field = NewScreenButton(*this, Plate, 185, Row.Top, true, Row.Action);
    (*Row.Field)->Caption = Row.Caption;
    (*Row.Field)->Font = CaptionFont;
    (*Row.Field)->Visible = true;
  }
  TitleLabel = NewLabel(300, 92, "Options", TitleSize, PanelGreen);
  NameCaption = NewLabel(185, 340, "Your Name: ", CaptionSize, MessageBlue);
  CountryCaption = NewLabel(185, 394, "Your Country: ", CaptionSize, MessageBlue);
  // The name edit starts with the focus.
  const struct {
    std::unique_ptr<TDXWEdit>* Field;
    int Top;
    const std::string& Text;
    bool Focused;
  } Edits[] = {{&NameEdit, 327, Options.PlayerName, true},
               {&CountryEdit, 383, Options.Country, false}};
  for (const auto& Row : Edits) {
    auto Edit = std::make_unique<TDXWEdit>();
    Edit->SetLeft(385);
    Edit->SetTop(Row.Top);
    Edit->SetImage(Plate);
    Edit->SetText(Row.Text);
    Edit->Font = CaptionFont;
    Edit->SetWidth(Plate->Width());
    Edit->SetHeight(Plate->Height());
    Edit->Focused = Row.Focused;
    *Row.Field = std::move(Edit);
  }
  // Set last, as BackToMainMenu reads it to know which widgets to collect.
  MenuScreen = 1;
}

void TMainForm::DrawOptions() {
  TempDXImageList.Find("bcg")->StretchDraw(DXDraw.Surface(), {0, 0, 800, 600}, 0);
  for (auto* Button : {&BackButton, &SoundButton, &MusicButton, &DisplayButton}) (*Button)->Draw();
  for (auto* Label : {&CountryCaption, &NameCaption, &TitleLabel}) (*Label)->Draw();
  NameEdit->Draw();
  CountryEdit->Draw();
}

void TMainForm::ToggleSound(TObject*) {
  TZKSettings& Options = Settings();
  if (Options.Sound) {
    SoundButton->Caption = "Sound: OFF";
    Options.Sound = false;
  } else {
    SoundButton->Caption = "Sound: ON";
    Options.Sound = true;
    // Called only after the setting is on, since PlayMenuSelect plays only while it is; turning
    // sound off stays silent.
    PlayMenuSelect();
  }
}

void TMainForm::ToggleMusic(TObject*) {
  // The click sound depends only on the sound setting, not on music.
  PlayMenuSelect();
  TZKSettings& Options = Settings();
  if (Options.Music) {
    MusicButton->Caption = "Music: OFF";
    Options.Music = false;
    if (CurrentSong) CurrentSong->Stop();
  } else {
    MusicButton->Caption = "Music: ON";
    Options.Music = true;
    if (CurrentSong) CurrentSong->Play();
  }
}

void TMainForm::ToggleDisplay(TObject*) {
  ToggleFullScreen();
  // The caption is set after the toggle, from the setting as it then stands.
  DisplayButton->Caption = Settings().FullScreen ? "DISPLAY:  FULL SCREEN" : "DISPLAY:  Windowed";
}

// --- Help ---

void TMainForm::OpenHelp(TObject*) {
  PlayMenuSelect();
  OpenSubScreen("MenuWnd.dxg", "MenuHelp.dxg");
  ShowMenuButtons(false);
  HelpUpButton = NewScreenButton(*this, ExTempDXImageList.Find("up"), 655, 430, false,
                                 &TMainForm::HelpPageUp);
  HelpDownButton = NewScreenButton(*this, ExTempDXImageList.Find("down"), 655, 488, false,
                                   &TMainForm::HelpPageDown);
  for (auto* Button : {&HelpUpButton, &HelpDownButton}) (*Button)->HoverPattern = true;
  TPictureCollectionItem* Pages = ExTempDXImageList.Find("help");
  HelpPage = NewImageSprite(Pages, 15, 128, 69);
  // Each pattern of the help picture is one page; with a frame speed of zero the sprite stays on
  // the page FramePos names, starting at the first.
  HelpPage->FrameCount = Pages->PatternCount();
  HelpPage->FrameSpeed = 0;
  HelpPage->FirstFrame = 0;
  HelpPage->FramePos = 0;
  TitleLabel = NewLabel(320, 95, "Help", TitleSize, PanelGreen);
  MenuScreen = 3;
}

void TMainForm::DrawHelp() {
  TempDXImageList.Find("bcg")->StretchDraw(DXDraw.Surface(), {0, 0, 800, 600}, 0);
  for (auto* Button : {&BackButton, &HelpUpButton, &HelpDownButton}) (*Button)->Draw();
  TitleLabel->Draw();
}

void TMainForm::HelpPageUp(TObject*) {
  // Stops at the first page: at FramePos 0 nothing changes, but the click is still heard.
  if (HelpPage && HelpPage->FramePos > 0) HelpPage->FramePos = HelpPage->FramePos - 1;
  PlayMenuSelect();
}

void TMainForm::HelpPageDown(TObject*) {
  // Stops at the last page: with 4 pages FramePos goes no further than 3.
  if (HelpPage && HelpPage->FramePos < HelpPage->FrameCount - 1) {
    HelpPage->FramePos = HelpPage->FramePos + 1;
  }
  PlayMenuSelect();
}

// --- High scores ---

void TMainForm::OpenHighScores(TObject*) {
  PlayMenuSelect();
  OpenSubScreen("MenuWnd2.dxg", "MenuHighScores.dxg");
  // An empty table is filled with defaults so the screen has rows to show.
  if (ScoresTable().Count() == 0) ScoresTable().SetDefaults();
  ShowMenuButtons(false);
  ClearScoresButton = NewScreenButton(*this, ExTempDXImageList.Find("clear"), 250, 527, true,
                                      &TMainForm::OpenClearDialog);
  ViewOnlineButton = NewScreenButton(*this, ExTempDXImageList.Find("view_whs"), 390, 527, true,
                                     &TMainForm::ViewOnlineScores);
  for (auto* Button : {&ClearScoresButton, &ViewOnlineButton}) (*Button)->HoverPattern = true;
  MenuScreen = 2;
}

void TMainForm::DrawHighScores() {
  TempDXImageList.Find("bcg")->StretchDraw(DXDraw.Surface(), {0, 0, 800, 600}, 0);
  for (auto* Button : {&BackButton, &ClearScoresButton, &ViewOnlineButton}) (*Button)->Draw();
  const TScoresTable& Table = ScoresTable();
  const std::vector<std::string> Kept = Replays.Files(Table);
  for (int I = 0; I < Table.Count(); ++I) {
    // The canvas is fetched, styled and released again for each row.
    TCanvas& Canvas = DXDraw.Canvas();
    Canvas.Brush.Style = TBrushStyle::bsHatched;
    Canvas.Font = TFont{ScreenFont, TableSize, 0, MessageBlue};
    // Rows go down from y 168: row 0 at 168, row 1 at 204 (35.6 rounds to 36), row 2 at 239 (71.2
    // rounds to 71).
    const int Y = HighScoreRowTop(I);
    const ScoreEntry* Entry = Table.Entries(I);
    Canvas.TextOut(180, Y, Format("%d", I + 1));
    Canvas.TextOut(265, Y, Entry->Name());
    Canvas.TextOut(520, Y, Format("%d", Entry->Score()));
    // A row whose game was kept plays it when clicked.
    if (!Kept[static_cast<size_t>(I)].empty()) Canvas.TextOut(620, Y, "\u25B6");
    DXDraw.Release();
  }
}

int TMainForm::HighScoreRowAt(int X, int Y) const {
  // Clicks with x below 170 or from 660 on hit no row, and -1 says so.
  if (X < 170 || X >= 660) return -1;
  // A row's band starts a little above its text.
  for (int I = 0; I < ScoresTable().Count(); ++I) {
    // Each band is 35 pixels tall and starts 8 above its row's text: row 0 covers y 160 to 194,
    // row 1 y 196 to 230.
    const int Top = HighScoreRowTop(I) - 8;
    if (Y >= Top && Y < Top + 35) return I;
  }
  return -1;
}

void TMainForm::ViewOnlineScores(TObject*) {
  // The table page opens through the shell handler, if one is set; no click sound is played here.
  if (OnShellOpen) OnShellOpen(ScoreServerAddress + "/cgi/version.pl?prg=Zendrik&show&type=0");
}
}  // namespace zendrik
