// The frame every 10 ms, the pause, minimise and restore, the switch
// between windowed and full-screen display, and the application-level
// error handler.
#include <SDL2/SDL.h>

#include <chrono>
#include <ctime>

#include "app/MainForm.h"
#include "core/Scene.h"
#include "core/Unit.h"
#include "dlglib/Dialog.h"
#include "presentation/Song.h"
#include "support/ErrorReport.h"
#include "support/Exceptions.h"
#include "support/Settings.h"

namespace zendrik {

const char* GameStateName(int State) {
  static const char* const Names[] = {"gsMenu",       "gsPaused",  "gsPlaying", "gsGameEnded",
                                      "gsTransition", "gsLoading", "gsVictory", "gsGameOver"};
  return State >= 0 && State < 8 ? Names[State] : "?";
}

// The widgets draw on the back buffer of the display as it is now: a new
// display (full screen, a new game, back to the menu) brings a new one.
void TMainForm::DXDrawInitialize(TObject*) {
  WidgetSurface = DXDraw.Surface();
  DXTimer.SetEnabled(true);
}

void TMainForm::DXDrawFinalize(TObject*) {
  WidgetSurface = nullptr;
  DXTimer.SetEnabled(false);
}

void TMainForm::DXTimerTimer(TObject*, int LagCount) {
  ReleaseRetired();
  // Inside an update bracket, or with nothing to draw on, the frame is
  // skipped whole: the model does not advance while nothing can be shown.
  if (UpdateCount != 0 || !DXDraw.CanDraw()) return;
  LastLag = LagCount;
  if (!DrawFrames) {
    MoveFrame(LagCount);
    if (GameState == gsPlaying) GameStep();
  } else if (ShowsTheSame()) {
    // An idle menu: the picture would come out as it is, only the music
    // goes on.
    if (CurrentSong && Settings().Music) CurrentSong->UpdateSong();
  } else {
    MoveFrame(LagCount);
    // Under an opaque sky the clearing would never show.
    if (!DXSpriteEngine.DrawsWholeSurface()) DXDraw.Fill(0);
    StateFrame();
    DXSpriteEngine.DrawSprites();
    DrawGameInfo();
    DrawDialog();
    DXDraw.Flip();
  }
  ++FrameNumber;
  if (OnFrameDrawn) OnFrameDrawn();
}

bool TMainForm::ShowsTheSame() {
  const TFrameKey Key{
      GameState,           MenuScreen,         Dialog.get(), DXDraw.Surface(),
      DXTimer.FrameRate(), Settings().ShowFPS, InputCount,   CurrentSong && CurrentSong->Playing,
      OnlineCaption};
  // Only a menu without sprites stands still between two events; play and
  // every animation always draw.
  const bool Same = GameState == gsMenu && Root().SpriteCount() == 0 && Key == lastFrame_;
  lastFrame_ = Key;
  return Same;
}

void TMainForm::MoveFrame(int LagCount) {
  if (GameState == gsPaused) return;
  DXSpriteEngine.FreeDead();
  DXSpriteEngine.MoveSprites(LagCount);
}

void TMainForm::StateFrame() {
  switch (GameState) {
    case gsMenu:
      MenuFrame();
      break;
    case gsPlaying:
      GameStep();
      break;
    case gsLoading:
      LoadingFrame();
      break;
    default:
      break;
  }
  if (CurrentSong && Settings().Music) CurrentSong->UpdateSong(/* lag not used */);
}

void TMainForm::MenuFrame() {
  if (CurrentSong && !CurrentSong->Playing && Settings().Music) CurrentSong->Play();
  WidgetSurface = DXDraw.Surface();
  switch (MenuScreen) {
    case 0:
      DrawMainMenu();
      break;
    case 1:
      DrawOptions();
      break;
    case 2:
      DrawHighScores();
      break;
    case 3:
      DrawHelp();
      break;
    default:
      break;
  }
}

void TMainForm::LoadingFrame() {
  TDXSurface* Surface = DXDraw.Surface();
  if (TempDXImageList.Count() > 0) {
    TempDXImageList.Items(0)->StretchDraw(Surface, {0, 0, 800, 600}, 0);
  }
  TCanvas& Canvas = DXDraw.Canvas();
  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Font = TFont{"Crystal", 36, 0, RGBColor(61, 149, 255)};
  Canvas.TextOut(320, 250, "Loading...");
  DXDraw.Release();
}

void TMainForm::GameStep() {
  DXInput.Update();
  Scene->Update(LastLag);
  ShowRocketsLight();
  // Enemies that an enemy's end takes with it; a link reads null when the
  // stage has freed the enemy in between.
  while (!KillList.empty()) {
    TUnit* Enemy = KillList.back().Get();
    KillList.pop_back();
    if (auto* Fighter = dynamic_cast<TCustomUnit*>(Enemy)) Fighter->SetHealth(-1000);
  }
}

void TMainForm::DrawDialog() {
  if (!Dialog) return;
  WidgetSurface = DXDraw.Surface();
  Dialog->Draw();
}

void TMainForm::SetPaused(bool Pause) {
  if (Pause) {
    if (GameState != gsPlaying) return;
    Scene->SetActive(false);
    SavedState = gsPlaying;
    GameState = gsPaused;
    if (CurrentSong) CurrentSong->Stop();
  } else {
    if (GameState != gsPaused) return;
    pausedByDeactivation_ = false;
    GameState = SavedState;
    if (GameState == gsPlaying) Scene->SetActive(true);
    if (CurrentSong && Settings().Music) CurrentSong->Play();
  }
}

void TMainForm::FormActivate(TObject*) {
  if (!pausedByDeactivation_) return;
  pausedByDeactivation_ = false;
  if (!Dialog) SetPaused(false);
}

void TMainForm::FormDeactivate(TObject*) {
  if (GameState != gsPlaying) return;
  SetPaused(true);
  pausedByDeactivation_ = true;
}

void TMainForm::WMSysCommand(TSysCommand Command) {
  switch (Command) {
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
      DXTimer.SetEnabled(false);
      if (CurrentSong) CurrentSong->Stop();
      DXDraw.SetCaption(ApplicationTitle + "[Paused]");
      break;
    case SC_RESTORE:
      DXTimer.SetEnabled(true);
      DXDraw.SetCaption(ApplicationTitle);
      // A paused game stays silent until it resumes.
      if (GameState != gsLoading && GameState != gsPaused && CurrentSong && Settings().Music) {
        CurrentSong->Play();
      }
      break;
  }
}

void TMainForm::SetCursorVisible(bool Visible) {
  cursorVisible_ = Visible;
  SDL_ShowCursor(Visible ? SDL_ENABLE : SDL_DISABLE);
}

void TMainForm::ToggleFullScreen() {
  if (Replaying) {
    // The display is set up again as the switch did, which restarts the
    // frame timer, but the viewer's window keeps its mode.
    BeginUpdate();
    DXDraw.Initialize();
    EndUpdate();
    return;
  }
  if (FullScreenActive) {
    GoWindowed();
  } else {
    GoFullScreen();
  }
}

void TMainForm::GoFullScreen() {
  if (FullScreenActive) return;
  BeginUpdate();
  DXDraw.Finalize();
  DXDraw.Options |= doFullScreen | doHardware;
  FullScreenActive = true;
  if (GameState == gsPlaying) SetCursorVisible(false);
  DXDraw.DisplayWidth = 800;
  DXDraw.DisplayHeight = 600;
  DXDraw.DisplayBitCount = 32;
  try {
    DXDraw.Initialize();
  } catch (const std::exception&) {
    // The desktop refused full screen: stay in a window.
    DXDraw.Options &= ~(doFullScreen | doHardware);
    FullScreenActive = false;
    DXDraw.Initialize();
  }
  Settings().FullScreen = FullScreenActive;
  EndUpdate();
}

void TMainForm::GoWindowed() {
  if (!FullScreenActive) return;
  BeginUpdate();
  DXDraw.Finalize();
  DXDraw.Options &= ~(doFullScreen | doHardware);
  DXDraw.Options |= doCenter;
  DXDraw.DisplayWidth = 800;
  DXDraw.DisplayHeight = 600;
  DXDraw.DisplayBitCount = 32;
  SetCursorVisible(true);
  FullScreenActive = false;
  DXDraw.Initialize();
  Settings().FullScreen = false;
  EndUpdate();
}

void TMainForm::HandleException(TObject* Sender, const std::exception& E) {
  const char* SenderName = Sender ? Sender->ClassName() : "TApplication";
  char Stamp[32];
  const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::strftime(Stamp, sizeof Stamp, "%d.%m.%Y %H:%M:%S", std::localtime(&Now));
  try {
    WriteDebugLog(Format("%s: %s = %s", Stamp, SenderName, E.what()));
  } catch (const std::exception&) {
    std::fprintf(stderr, "zendrik: %s: %s = %s\n", Stamp, SenderName, E.what());
  }
  // A game that fails while it ends goes back to the menu, rebuilt so that
  // the menu has its buttons and pictures again.
  if (GameState == gsVictory || GameState == gsGameOver) {
    GameState = gsMenu;
    try {
      ReturnToMenu();
    } catch (const std::exception& Again) {
      std::fprintf(stderr, "zendrik: %s\n", Again.what());
    }
  }
}

}  // namespace zendrik
