// The main window: it owns every moment of the program's life (start-up,
// the menus, play, the end of a game and shut-down). One byte, GameState,
// says which of these is going on; every handler looks at it before it acts.
//
// The class is one, its work is split by concern over these files:
//   MainFormStartup.cpp   creation, the splash timer, list loading, shut-down
//   MainFormFrame.cpp     the frame, pause, minimise, full screen, errors
//   MainFormGameFlow.cpp  stages, the door, death, game over and victory
//   MainFormDisplay.cpp   the panel's gauges and texts during play
//   MainFormInput.cpp     keys, cheats, steering animation, pointer routing
//   MainFormMenu.cpp      the main menu and its buttons
//   MainFormScreens.cpp   the options, help and high-score screens
//   MainFormDialogs.cpp   opening and closing dialogs, the name dialog
//   MainFormOnline.cpp    sending a score to the online table
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ReplayLibrary.h"
#include "app/RunFolder.h"
#include "app/ScoreClient.h"
#include "app/UnRar.h"
#include "core/Link.h"
#include "core/PlayerInput.h"
#include "core/Replay.h"
#include "dlglib/Widget.h"
#include "platform/DXDraw.h"
#include "platform/DXTimer.h"
#include "platform/ImageList.h"
#include "platform/Input.h"
#include "platform/Sound.h"
#include "platform/WaveList.h"
#include "presentation/DXSpriteEngine.h"
#include "presentation/ImageSprite.h"
#include "support/DevTimer.h"
#include "support/Object.h"

namespace zendrik {

class TBonus;
class TCustomUnit;
class TDXDialog;
struct TDialogHandlers;
class TDXImageButton;
class TDXWEdit;
class TDXWLabel;
class TDXSong;
class TEnemyImage;
class TLabelImage;
class TPlayerImage;
class TScene;
class TStage;
class TUnit;
class TZKPlayerControl;

enum TGameState : uint8_t {
  gsMenu,        // a menu screen is shown (MenuScreen says which)
  gsPaused,      // play is paused; SavedState is the state to return to
  gsPlaying,     // the scene advances every frame
  gsGameEnded,   // the name dialog or the delay before the menu runs
  gsTransition,  // the door opens or closes between stages
  gsLoading,     // the splash and "Loading..." until the menu is ready
  gsVictory,     // the last stage is done (only while the end is set up)
  gsGameOver     // the player is dead or left; the closing door runs
};

// "gsMenu", "gsPlaying", ...
const char* GameStateName(int State);

// System commands the window reacts to.
enum TSysCommand { SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE };

// Where the window finds its archives: DataRoot holds the folder "Data".
// TempRoot is where the run's own data folder is made.
struct TFormPaths {
  std::string DataRoot = "./";
  std::string TempRoot;  // empty: the system's temporary folder
};

// The panel's numbers: the rank ("%1.1f" below 10, "%2.1f" below 100,
// "%3.0f" from 100) and the score, at least six digits.
std::string RankText(double Percent);
std::string ScoreText(int Score);

// The player control reads the input reader through this.
class TReaderInput : public TPlayerInput {
 public:
  explicit TReaderInput(const TDXInput& Input) : input_(Input) {}
  TInputStates States() const override;

 private:
  const TDXInput& input_;
};

class TMainForm : public TObject {
 public:
  static constexpr uint32_t PanelGreen = 0x00FF30;   // red 48, green 255, blue 0
  static constexpr uint32_t MessageBlue = 0xFF953D;  // red 61, green 149, blue 255

  // FormCreate: unpacks the first archives, prepares the surface, the
  // control and the scene, shows the splash and starts the splash timer.
  explicit TMainForm(const TFormPaths& Paths = {});
  ~TMainForm() override;
  const char* ClassName() const override { return "TMainForm"; }

  // --- Start-up and shut-down (MainFormStartup.cpp) ---
  void FormCreate();
  // Adds the game controller mappings of gamecontrollerdb.txt in the home
  // folder, when there is one; a bad file gives a one-line warning.
  void LoadControllerMappings();
  // The second half of start-up, 5 s after creation.
  void SplashTimerTimer(TObject* Sender);
  // The window's close request: refused outside gsMenu.
  void FormClose(bool& CanClose);
  // Saves, frees and removes the unpacked files; runs once.
  void ShutDown();
  void UnpackArchive(const std::string& Folder, const std::string& Archive,
                     const std::string& Password);
  // A list that cannot be loaded shows "Cannot load a file %s." and asks
  // the program to end.
  void LoadImages(const std::string& Path, TDXImageList& List);
  void LoadWaves(const std::string& Path, TDXWaveList& List);
  void LoadMenuResources();
  void LoadGameResources();
  // Ends the program when control returns to the loop, with Code as its
  // exit status (the first non-zero code is kept).
  void Terminate(int Code = 0);

  // --- The frame and the window's state (MainFormFrame.cpp) ---
  void DXTimerTimer(TObject* Sender, int LagCount);
  void DXDrawInitialize(TObject* Sender);
  void DXDrawFinalize(TObject* Sender);
  virtual void StateFrame();
  void BeginUpdate() { ++UpdateCount; }
  void EndUpdate() {
    if (UpdateCount > 0) --UpdateCount;
  }
  virtual void DrawGameInfo();
  virtual void DrawDialog();
  virtual void MoveFrame(int LagCount);
  void SetPaused(bool Pause);
  // Losing the focus pauses play; regaining it resumes only a pause that
  // losing it made, never one of the player or of an open dialog.
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void WMSysCommand(TSysCommand Command);
  void ToggleFullScreen();
  // The application-level handler of errors that reach the loop.
  void HandleException(TObject* Sender, const std::exception& E);

  // --- Game flow (MainFormGameFlow.cpp) ---
  void StartGame();
  void BuildGameScreen(bool Opening);
  void EndStage(TStage* Stage);
  void QuitGame();
  // Back from a finished game: the menu rebuilt, a fresh player and scene.
  void ReturnToMenu();
  void LevelTimerTimer(TObject* Sender);
  void StageTimerTimer(TObject* Sender);
  void PlayerDeadTimerTimer(TObject* Sender);
  void KillDoorSoundTimerTimer(TObject* Sender);
  void GameOverTimerTimer(TObject* Sender);
  void CongradulationTimerTimer(TObject* Sender);
  void DoorOpened(TObject* Sender);
  void DoorClosed(TObject* Sender);
  void DoorFreed(TObject* Sender);
  void UnitAdded(TUnit* Unit);
  void EnemyExpired(TObject* Enemy);
  void EnemyDestroyed(TObject* Enemy);
  void PlayerDeadCheck(TObject* Sender);
  void PlayerDamaged(TObject* Sender);
  void PlayerLivesChanged(TObject* Sender, int OldValue, int NewValue);

  // --- In-game display (MainFormDisplay.cpp) ---
  void UpdateEnergy();
  void UpdateLives();
  void FragsChanged(TObject* Sender);
  void BonusStarted(TObject* Sender, TBonus* Bonus);
  void BonusEnded(TObject* Sender, TBonus* Bonus);

  // --- Input (MainFormInput.cpp) ---
  void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void FormKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
  // One whole character at a time.
  void FormKeyPress(TObject* Sender, char32_t& Key);
  void DXDrawKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void DXDrawKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void DXDrawKeyPress(TObject* Sender, char32_t& Key);
  void DXDrawMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DXDrawMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void DXDrawMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void CheatAction(int N);
  void LeftPressed(TObject* Sender);
  void LeftHeldDown(TObject* Sender);
  void LeftReleased(TObject* Sender);
  void RightPressed(TObject* Sender);
  void RightHeldDown(TObject* Sender);
  void RightReleased(TObject* Sender);

  // --- Main menu (MainFormMenu.cpp) ---
  void BuildMainMenu();
  void FreeMainMenu();
  void DrawMainMenu();
  void PlayMenuSelect();
  void PlayMenuActivate(TObject* Sender = nullptr);
  void ShowMenuButtons(bool Visible);
  void StartClick(TObject* Sender);
  void VisitSite(TObject* Sender = nullptr);
  void ExitClick(TObject* Sender);

  // --- Options, help and high scores (MainFormScreens.cpp) ---
  // Loads the screen's lists (the second is optional) and makes BackButton.
  void OpenSubScreen(const std::string& First, const std::string& Second = "");
  // The back button and escape: frees the open screen, keeps the typed name
  // and country in the settings (memory only), shows the main menu again.
  void BackToMainMenu(TObject* Sender = nullptr);
  void OpenOptions(TObject* Sender = nullptr);
  void DrawOptions();
  // Sound, music and display take effect at once.
  void ToggleSound(TObject* Sender = nullptr);
  void ToggleMusic(TObject* Sender = nullptr);
  void ToggleDisplay(TObject* Sender = nullptr);
  void OpenHelp(TObject* Sender = nullptr);
  void DrawHelp();
  // Both click even when there is no page to turn to.
  void HelpPageUp(TObject* Sender = nullptr);
  void HelpPageDown(TObject* Sender = nullptr);
  // An empty table gets the default entries first.
  void OpenHighScores(TObject* Sender = nullptr);
  void DrawHighScores();
  void ViewOnlineScores(TObject* Sender = nullptr);

  // --- Dialogs (MainFormDialogs.cpp) ---
  void BeforeDialog();
  void AfterDialog();
  void CloseDialog(TObject* Sender = nullptr);
  void OpenLeaveDialog();
  void OpenNameDialog();
  void NameConfirmed(TObject* Sender);
  void OpenSendResultDialog();
  // The clear-scores dialog; yes refills the table with the defaults.
  void OpenClearDialog(TObject* Sender = nullptr);

  // --- Online scores (MainFormOnline.cpp) ---
  // Asks the service for a token and sends the player's score under the
  // settings' name and country, then the game's replay; a failed version
  // request shows "Can't connect to server!", a refused replay says why.
  // The requests run beside the loop.
  void SendScore();
  // Moves the requests on; the loop calls it every pass.
  void PumpOnline();
  // What is being sent, shown at the foot of the screen; empty for nothing.
  std::string OnlineCaption;

  // --- Replays (the loop records and plays them through these) ---
  // Called as the click on Start begins a game, before anything of it.
  std::function<void()> OnGameStart;
  // Called once the end of the game is settled: the door has shut on
  // "Game Over" or on the victory.
  std::function<void()> OnGameEnd;
  // A click on a row of the high-score table whose game was kept.
  std::function<void(const std::string& File)> OnPlayReplay;
  // How the game that ended came out; the frames are the loop's to count.
  TReplayResult GameResult() const;
  // The unpacked game data's digest, taken once they are unpacked.
  const TSha256Digest& DataDigest() const { return dataDigest_; }
  // A replay drives the game: no name dialog and no score at its end, the
  // display keeps its mode, the settings stay as they are.
  bool Replaying = false;
  // Headless verification runs each frame's logic and draws nothing.
  bool DrawFrames = true;
  // Off for runs that must leave Scores.dat and settings.cfg alone.
  bool SavesPlayerFiles = true;
  // A cheat key acted during the current game.
  bool CheatsUsed = false;
  // The replays kept in the player's home folder.
  TReplayLibrary Replays{"replays"};

  // Widgets and dialogs freed by their own event are kept until the event
  // has returned; the loop lets them go between events.
  void Retire(std::unique_ptr<TObject> Object);
  void ReleaseRetired();

  // --- State (owned by the frame and the flow) ---
  TGameState GameState = gsMenu;
  TGameState SavedState = gsMenu;
  uint8_t MenuScreen = 0;
  int32_t UpdateCount = 0;
  bool FullScreenActive = false;
  int32_t LastLag = 0;
  bool LeftHeld = false, RightHeld = false;
  double RankY = 0, RankPercent = 0;
  int PlayerDeadTag = 0;
  // Set by the program entry for "allow_trainer".
  bool CheatsEnabled = false;
  // A list could not be loaded: the program ends when control returns to
  // the loop.
  bool Terminated = false;
  int ExitCode = 0;
  std::string ApplicationTitle = "Zendrik";
  // The publisher's home page opened by the Visit button.
  std::string SiteAddress;
  // Scheme and host of the online score service, without a closing "/".
  std::string ScoreServerAddress = "http://127.0.0.1:8642";
  // Opens an address in the desktop's browser; tests replace it.
  std::function<void(const std::string& Address)> OnShellOpen;
  // Counts frames that ran, for scripted runs and screenshots.
  uint64_t FrameNumber = 0;
  // Counts the events handed to the window; a menu frame with no new event
  // and nothing else new shows the picture already shown.
  uint64_t InputCount = 0;
  // Called after each frame that was drawn and shown.
  std::function<void()> OnFrameDrawn;
  bool CursorVisible() const { return cursorVisible_; }

  // --- Components ---
  TDXDraw DXDraw;
  TDXSound DXSound;
  TDXInput DXInput;
  TReaderInput InputStates{DXInput};
  TDXTimer DXTimer;
  TDXSpriteEngine DXSpriteEngine;
  TDFUnRar UnRar;
  TScoreClient ScoreClient;
  TDXImageList MainDXImageList, MenuButtons, TempDXImageList, ExTempDXImageList, DlgDXImageList,
      UnitsImageList, ShootsImageList, DamageImageList, BonusImageList, ExplosionImageList,
      BgImageList;
  TDXWaveList DXWaveList, DamagesDXWaveList, ExplosionsDXWaveList, TempDXWaveList,
      BonusesDXWaveList, FiringDXWaveList;
  TDevTimer SplashTimer, LevelTimer, StageTimer, KillDoorSoundTimer, PlayerDeadTimer,
      GameOverTimer, CongradulationTimer;

  std::string DataFolder;      // where every data file is loaded from
  std::string TempDataFolder;  // this run's own folder
  std::unique_ptr<TDXSong> MenuSong, GameSong;
  TDXSong* CurrentSong = nullptr;

  std::unique_ptr<TZKPlayerControl> PlayerControl;
  std::unique_ptr<TScene> Scene;
  std::unique_ptr<TCustomUnit> PlayerUnit;
  // Enemies to destroy at the next game step; links read null once the
  // stage has freed one.
  std::vector<TLink<TUnit>> KillList;

  // Sprites of the play screen; owned by the sprite tree.
  TPlayerImage* PlayerImage = nullptr;
  TLabelImage* CaptionLabel = nullptr;
  TImageSprite *WheelsSprite = nullptr, *LampsSprite = nullptr, *EnergyIndicator = nullptr,
               *PathIndicator = nullptr, *LivesIndicator = nullptr, *UpgradeIndicator = nullptr,
               *RocketsIndicator = nullptr, *ArmorIndicator = nullptr;

  // Widgets.
  std::vector<std::unique_ptr<TDXImageButton>> MainMenuButtons;
  std::unique_ptr<TDXDialog> Dialog;
  // The open sub-screen's; empty while it is closed. TitleLabel serves the
  // options and the help screen.
  std::unique_ptr<TDXImageButton> BackButton, HelpUpButton, HelpDownButton, SoundButton,
      MusicButton, DisplayButton, ClearScoresButton, ViewOnlineButton;
  std::unique_ptr<TDXWLabel> TitleLabel, NameCaption, CountryCaption;
  std::unique_ptr<TDXWEdit> NameEdit, CountryEdit;
  // The help pages, one pattern each; owned by the sprite tree.
  TImageSprite* HelpPage = nullptr;

  TSpriteEngine& Root() { return DXSpriteEngine.Engine(); }
  TCustomUnit* Player() const;

 private:
  void SetUpKeyTable();
  template <class TList>
  void LoadList(const std::string& Path, TList& List);
  void RegisterGameFont();
  void UnregisterGameFont();
  void MoveDataToTemp();
  void DeleteDataFolder();
  void SetCursorVisible(bool Visible);
  void GoFullScreen();
  void GoWindowed();
  // Whether this frame would draw the picture of the previous one.
  bool ShowsTheSame();
  void LoadingFrame();
  void MenuFrame();
  void GameStep();
  void PlaySound(TDXWaveList& List, int Index);
  void FreeAllSprites();
  TImageSprite* NewImageSprite(TPictureCollectionItem* Picture, int Z, double X, double Y);
  void BuildStageScreenSprites(bool Opening);
  void FinishReturnToMenu();
  void RetireDialog();
  // A dialog that belongs to a screen being left goes with it, unanswered.
  void DismissDialog();
  // The buttons of the menu screen under a dialog: the main menu's, or the
  // high-score screen's back, clear and view-online buttons.
  void EnableScreenButtons(bool Enabled);
  // The row of the high-score table at (X, Y), or -1.
  int HighScoreRowAt(int X, int Y) const;
  // The options screen is up with its two fields.
  bool OptionsUp() const;
  // Whether the open sub-screen's buttons hear a press or release of Button.
  bool SubScreenTakes(TMouseButton Button) const;
  // Loads the dialog pictures, replaces the open dialog by Make's and runs
  // BeforeDialog, inside an update bracket.
  template <class TMake>
  void OpenDialog(TMake Make);
  // The window's cancel (CloseDialog) and button-enter sound with OnConfirm.
  TDialogHandlers DialogHandlers(TNotifyEvent OnConfirm);
  void UpdateBonusLights();
  // The rockets light: on while the second weapon has ammunition.
  void ShowRocketsLight();

  TFormPaths paths_;
  struct TFrameKey {
    TGameState State;
    uint8_t Screen;
    const TDXDialog* OpenDialog;
    const TDXSurface* Surface;
    int FrameRate;
    bool ShowFPS;
    uint64_t Inputs;
    bool MusicPlaying;
    std::string Caption;
    bool operator==(const TFrameKey&) const = default;
  };
  TFrameKey lastFrame_{};
  // What one sending carries from request to request.
  struct TScoreSending {
    std::string Name;
    int32_t Score = 0;
    std::string Country;
    std::string Replay;  // the game's replay file; empty when there is none
  };
  std::string LastReplay() const;
  void TokenArrived(const TScoreSending& Sending, const TScoreClient::TResult& Reply);
  void ScoreSent(const TScoreSending& Sending, const std::string& Token,
                 const TScoreClient::TResult& Reply);
  void ReplaySent(const TScoreClient::TResult& Reply);
  // ForMs: how long it stays; 0 until replaced.
  void ShowOnlineCaption(const std::string& Text, uint64_t ForMs = 0);
  uint64_t onlineCaptionUntil_ = 0;
  std::vector<std::unique_ptr<TObject>> retired_;
  bool shutDown_ = false;
  bool cursorVisible_ = true;
  bool startedUp_ = false;
  bool settingsLoaded_ = false;
  bool soundReady_ = false;
  // The pause was made by the window losing the focus.
  bool pausedByDeactivation_ = false;
  // The player left the current game through the leave dialog.
  bool leftGame_ = false;
  TSha256Digest dataDigest_{};
};

}  // namespace zendrik
