// Start-up in two halves (creation shows the splash, the splash timer loads
// the rest), the loading of the window's lists, and shut-down.
#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>

#include "app/MainForm.h"
#include "core/ObjectsFactory.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/ScoresTable.h"
#include "core/Unit.h"
#include "dlglib/Button.h"
#include "dlglib/Dialog.h"
#include "dlglib/Edit.h"
#include "dlglib/Label.h"
#include "platform/Canvas.h"
#include "presentation/Scheme.h"
#include "presentation/Song.h"
#include "support/ErrorReport.h"
#include "support/Exceptions.h"
#include "support/Settings.h"
#include "support/Sha256.h"
#include "support/SystemInfo.h"

namespace zendrik {

namespace {

std::string FileNameOf(const std::string& Path) {
  return std::filesystem::path(Path).filename().string();
}

}  // namespace

TInputStates TReaderInput::States() const {
  TInputStates Result;
  if (input_.IsSet(isUp)) Result.Include(TInputState::Up);
  if (input_.IsSet(isDown)) Result.Include(TInputState::Down);
  if (input_.IsSet(isLeft)) Result.Include(TInputState::Left);
  if (input_.IsSet(isRight)) Result.Include(TInputState::Right);
  if (input_.IsSet(isButton1)) Result.Include(TInputState::Button1);
  if (input_.IsSet(isButton2)) Result.Include(TInputState::Button2);
  return Result;
}

TMainForm::TMainForm(const TFormPaths& Paths)
    : SplashTimer(false),
      LevelTimer(false),
      StageTimer(false),
      KillDoorSoundTimer(false),
      PlayerDeadTimer(false),
      GameOverTimer(false),
      CongradulationTimer(false),
      paths_(Paths) {
  OnShellOpen = ShellOpen;
  for (TDXImageList* List :
       {&MainDXImageList, &MenuButtons, &TempDXImageList, &ExTempDXImageList, &DlgDXImageList,
        &UnitsImageList, &ShootsImageList, &DamageImageList, &BonusImageList, &ExplosionImageList,
        &BgImageList}) {
    List->SetDXDraw(&DXDraw);
  }
  for (TDXWaveList* List : {&DXWaveList, &DamagesDXWaveList, &ExplosionsDXWaveList,
                            &TempDXWaveList, &BonusesDXWaveList, &FiringDXWaveList}) {
    List->SetDXSound(&DXSound);
  }
  DXSpriteEngine.SetDXDraw(&DXDraw);
  // A window shows the software picture directly, which costs least where
  // there is no graphics card; full screen lets the card scale it.
  DXDraw.Options = doCenter;
  DXDraw.SetCaption(ApplicationTitle);
  DXDraw.OnInitialize = [this](TObject* Sender) { DXDrawInitialize(Sender); };
  DXDraw.OnFinalize = [this](TObject* Sender) { DXDrawFinalize(Sender); };
  DXTimer.SetInterval(10);
  DXTimer.OnTimer = [this](TObject* Sender, int LagCount) { DXTimerTimer(Sender, LagCount); };
  // Every ordinary timer is off until its moment comes.
  struct TTimerSetup {
    TDevTimer* Timer;
    int Interval;
    void (TMainForm::*Handler)(TObject*);
  };
  for (const TTimerSetup& Setup : {
           TTimerSetup{&SplashTimer, 5000, &TMainForm::SplashTimerTimer},
           TTimerSetup{&LevelTimer, 1500, &TMainForm::LevelTimerTimer},
           TTimerSetup{&StageTimer, 1000, &TMainForm::StageTimerTimer},
           TTimerSetup{&KillDoorSoundTimer, 10000, &TMainForm::KillDoorSoundTimerTimer},
           TTimerSetup{&PlayerDeadTimer, 1000, &TMainForm::PlayerDeadTimerTimer},
           TTimerSetup{&GameOverTimer, 3000, &TMainForm::GameOverTimerTimer},
           TTimerSetup{&CongradulationTimer, 2000, &TMainForm::CongradulationTimerTimer},
       }) {
    Setup.Timer->SetEnabled(false);
    Setup.Timer->SetInterval(Setup.Interval);
    Setup.Timer->SetOnTimer([this, Handler = Setup.Handler](TObject* Sender) {
      (this->*Handler)(Sender);
    });
  }
  try {
    FormCreate();
  } catch (...) {
    // Nothing of a run that could not start stays behind; the display,
    // freed last, must not reach the frame timer freed before it.
    DXDraw.OnInitialize = nullptr;
    DXDraw.OnFinalize = nullptr;
    WidgetSurface = nullptr;
    UnregisterGameFont();
    DeleteDataFolder();
    throw;
  }
}

TMainForm::~TMainForm() {
  // The display outlives the frame timer it would switch off.
  DXDraw.OnInitialize = nullptr;
  DXDraw.OnFinalize = nullptr;
  WidgetSurface = nullptr;
  // What refers to the model goes first: widgets, sprites, then the model
  // itself, the player before the stage it was attached to.
  Dialog.reset();
  MainMenuButtons.clear();
  ReleaseRetired();
  FreeAllSprites();
  KillList.clear();
  if (PlayerControl) PlayerControl->Unit = nullptr;
  PlayerUnit.reset();
  Scene.reset();
  PlayerControl.reset();
  CurrentSong = nullptr;
  MenuSong.reset();
  GameSong.reset();
  UnregisterGameFont();
  DeleteDataFolder();
}

TCustomUnit* TMainForm::Player() const { return PlayerUnit.get(); }

void TMainForm::UnpackArchive(const std::string& Folder, const std::string& Archive,
                              const std::string& Password) {
  UnRar.Password = Password;
  UnRar.Directory = Folder;
  UnRar.FileName = paths_.DataRoot + Archive;
  UnRar.Extract();
}

template <class TList>
void TMainForm::LoadList(const std::string& Path, TList& List) {
  try {
    List.LoadFromFile(Path);
  } catch (const std::exception&) {
    ErrorBox(Format("Cannot load a file %s.", FileNameOf(Path).c_str()));
    Terminate(1);
  }
}

void TMainForm::LoadImages(const std::string& Path, TDXImageList& List) {
  if (!Path.empty()) LoadList(Path, List);
}

void TMainForm::LoadWaves(const std::string& Path, TDXWaveList& List) { LoadList(Path, List); }

void TMainForm::Terminate(int Code) {
  Terminated = true;
  if (ExitCode == 0) ExitCode = Code;
}

void TMainForm::LoadControllerMappings() {
  // The player's own mappings, kept with the scores in the home folder, for
  // controllers SDL does not know. A bad file costs the mappings, not the game.
  const char* const File = "gamecontrollerdb.txt";
  std::error_code Ec;
  if (!std::filesystem::exists(File, Ec)) return;
  try {
    if (DXInput.AddMappingsFromFile(File) == 0) {
      std::fprintf(stderr, "zendrik: %s adds no game controller mapping for this system\n", File);
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "zendrik: %s\n", E.what());
  }
}

void TMainForm::FormCreate() {
  // Every run unpacks into a fresh folder of its own; folders that crashed
  // runs left behind go first.
  const std::string TempRoot = paths_.TempRoot.empty() ? TempFolder() : paths_.TempRoot;
  RemoveStaleRunFolders(TempRoot);
  TempDataFolder = CreateRunFolder(TempRoot);
  DataFolder = TempDataFolder;
  UnpackArchive(DataFolder, "Data/Graphic/intro.shm", "");
  UnpackArchive(DataFolder, "Data/Sound/mus.shm", "");
  UnpackArchive(DataFolder, "Data/Game/first.shm", "");
  GameState = gsLoading;
  LeftHeld = RightHeld = false;

  try {
    DXSound.Initialize();
  } catch (const std::exception& E) {
    // No sound device: the game plays silently.
    std::fprintf(stderr, "zendrik: no sound: %s\n", E.what());
  }
  LoadControllerMappings();
  DXDraw.ColorTable = MainDXImageList.MakeColorTable();
  DXDraw.DefColorTable = DXDraw.ColorTable;
  DXDraw.UpdatePalette();

  PlayerControl = std::make_unique<TZKPlayerControl>(nullptr);
  PlayerControl->Input = &InputStates;
  PlayerControl->OnLeftPressed = [this](TObject* Sender) { LeftPressed(Sender); };
  PlayerControl->OnLeftHeld = [this](TObject* Sender) { LeftHeldDown(Sender); };
  PlayerControl->OnLeftReleased = [this](TObject* Sender) { LeftReleased(Sender); };
  PlayerControl->OnRightPressed = [this](TObject* Sender) { RightPressed(Sender); };
  PlayerControl->OnRightHeld = [this](TObject* Sender) { RightHeldDown(Sender); };
  PlayerControl->OnRightReleased = [this](TObject* Sender) { RightReleased(Sender); };
  SetUpKeyTable();
  PlayerControl->Bounds = {0, 0, 800, 600};
  Scene = std::make_unique<TScene>(TRect{0, 0, 800, 600}, PlayerControl.get());

  zendrik::ShootsImageList = &ShootsImageList;
  zendrik::DamageImageList = &DamageImageList;
  zendrik::ExplosionImageList = &ExplosionImageList;
  zendrik::UnitsImageList = &UnitsImageList;
  zendrik::BonusImageList = &BonusImageList;
  zendrik::DamagesDXWaveList = &DamagesDXWaveList;
  zendrik::ExplosionsDXWaveList = &ExplosionsDXWaveList;
  GraphicSchemeClass = SchemeClassOf<TGraphicScheme, TZKGraphicScheme>("TZKGraphicScheme");
  SoundSchemeClass = SchemeClassOf<TSoundScheme, TZKSoundScheme>("TZKSoundScheme");

  RegisterGameFont();
  DXDraw.Initialize();
  LoadImages(DataFolder + "Splash.dxg", TempDXImageList);
  SetCursorVisible(false);

  bool WantFullScreen = false;
  try {
    WantFullScreen = Settings().FullScreen;
    settingsLoaded_ = true;
  } catch (const std::exception& E) {
    // A damaged settings file is kept aside, as a damaged score table is:
    // the game runs with what could be read and writes a whole, valid file
    // at shut-down, so the warning comes once. Where it cannot be moved
    // aside, it is not written over either.
    std::error_code Ec;
    std::filesystem::rename("settings.cfg", "settings.cfg.damaged", Ec);
    settingsLoaded_ = !Ec;
    ErrorBox(Ec ? Format("settings.cfg: %s", E.what())
                : Format("settings.cfg: %s; it was kept as settings.cfg.damaged.", E.what()));
  }
  if (WantFullScreen != FullScreenActive) ToggleFullScreen();
  SplashTimer.SetEnabled(true);
}

void TMainForm::SetUpKeyTable() {
  TKeyAssignList& Keys = DXInput.KeyAssigns;
  Keys = {};
  Keys[isUp] = {'K', VK_UP, VK_NUMPAD0 + 8};
  Keys[isDown] = {'J', VK_DOWN, VK_NUMPAD0 + 2};
  Keys[isLeft] = {'H', VK_LEFT, VK_NUMPAD0 + 4};
  Keys[isRight] = {'L', VK_RIGHT, VK_NUMPAD0 + 6};
  Keys[isButton1] = {VK_SPACE, VK_CONTROL, 0};
  Keys[isButton2] = {VK_SHIFT, VK_RETURN, 0};
  Keys[isButton1 + 8] = {VK_F1 + 1, 0, 0};
}

void TMainForm::RegisterGameFont() {
  if (AddFontResource(TempDataFolder + "CRYSTAL_.TTF") == 0) ErrorBox("Font not registred");
}

void TMainForm::UnregisterGameFont() {
  if (!TempDataFolder.empty()) RemoveFontResource(TempDataFolder + "CRYSTAL_.TTF");
}

void TMainForm::SplashTimerTimer(TObject*) {
  SplashTimer.SetEnabled(false);
  TScoresTable& Table = ScoresTable();
  if (Table.Count() == 0) Table.SetDefaults();
  if (std::filesystem::exists("Scores.dat") && !Table.LoadFromFile("Scores.dat")) {
    // An unreadable table is kept aside rather than overwritten at exit.
    std::error_code Ec;
    std::filesystem::rename("Scores.dat", "Scores.dat.damaged", Ec);
    ErrorBox("Scores.dat cannot be read; it was kept as Scores.dat.damaged.");
    Table.Clear();
    Table.SetDefaults();
  }
  UnpackArchive(DataFolder, "Data/Graphic/defaultg.shm", "");
  UnpackArchive(DataFolder, "Data/Sound/defaultw.shm", "");
  UnpackArchive(DataFolder, "Data/Game/default.shm", "qjx");
  MoveDataToTemp();
  try {
    dataDigest_ = FolderDigest(DataFolder);
    LoadGameData(DataFolder + "Units.dat", DataFolder + "Weapons.dat", DataFolder + "Levels.dat");
    // The first game's player reads the unit and weapon files: a missing or
    // damaged game archive ends the program here, before the menu, not at
    // the click on Start.
    PlayerUnit = ObjectsFactory().CreatePlayer();
    PlayerControl->Unit = PlayerUnit.get();
    MenuSong = std::make_unique<TDXSong>();
    MenuSong->LoadSong(DataFolder + "1.xm");
    GameSong = std::make_unique<TDXSong>();
    GameSong->LoadSong(DataFolder + "2.xm");
  } catch (const std::exception& E) {
    ErrorBox(E.what());
    Terminate(1);
    return;
  }
  CurrentSong = MenuSong.get();
  LoadMenuResources();
  SetCursorVisible(true);
  startedUp_ = !Terminated;
}

void TMainForm::MoveDataToTemp() {
  // The archives unpack straight into this run's own folder, which is both
  // the unpack folder and the temporary data folder: nothing to move.
  DataFolder = TempDataFolder;
}

void TMainForm::LoadMenuResources() {
  BeginUpdate();
  for (TDXWaveList* List : {&DamagesDXWaveList, &ExplosionsDXWaveList, &TempDXWaveList,
                            &BonusesDXWaveList, &FiringDXWaveList}) {
    List->Clear();
  }
  LoadImages(DataFolder + "Main.dxg", MainDXImageList);
  LoadImages(DataFolder + "menu.dxg", MenuButtons);
  LoadWaves(DataFolder + "Main.dxw", DXWaveList);
  for (TDXImageList* List : {&UnitsImageList, &ShootsImageList, &DamageImageList,
                             &TempDXImageList, &BgImageList, &ExplosionImageList, &BonusImageList}) {
    List->Clear();
  }
  try {
    BuildMainMenu();
  } catch (...) {
    EndUpdate();
    throw;
  }
  GameState = gsMenu;
  EndUpdate();
}

void TMainForm::LoadGameResources() {
  BeginUpdate();
  FreeMainMenu();
  MenuButtons.Clear();
  TempDXImageList.Clear();
  struct TLoad {
    const char* Name;
    TDXImageList* Images;
    TDXWaveList* Waves;
  };
  for (const TLoad& Load : {
           TLoad{"Game.dxg", &MainDXImageList, nullptr},
           TLoad{"units.dxg", &UnitsImageList, nullptr},
           TLoad{"shoots.dxg", &ShootsImageList, nullptr},
           TLoad{"damages.dxg", &DamageImageList, nullptr},
           TLoad{"bonuses.dxg", &BonusImageList, nullptr},
           TLoad{"explosions.dxg", &ExplosionImageList, nullptr},
           TLoad{"damages.dxw", nullptr, &DamagesDXWaveList},
           TLoad{"explosions.dxw", nullptr, &ExplosionsDXWaveList},
           TLoad{"bonuses.dxw", nullptr, &BonusesDXWaveList},
           TLoad{"firing.dxw", nullptr, &FiringDXWaveList},
       }) {
    if (Load.Images) LoadImages(DataFolder + Load.Name, *Load.Images);
    if (Load.Waves) LoadWaves(DataFolder + Load.Name, *Load.Waves);
  }
  EndUpdate();
}

void TMainForm::FormClose(bool& CanClose) {
  CanClose = GameState == gsMenu;
  if (!CanClose) return;
  ShutDown();
}

void TMainForm::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  Terminated = true;
  // A score on its way goes out whole, each request within its limits.
  ScoreClient.Finish();
  DXTimer.SetEnabled(false);
  RetireDialog();
  FreeAllSprites();
  if (PlayerControl) PlayerControl->Unit = nullptr;
  PlayerUnit.reset();
  PlayerControl.reset();
  if (Scene) Scene->Control = nullptr;
  CurrentSong = nullptr;
  MenuSong.reset();
  GameSong.reset();
  UnregisterGameFont();
  // The player's files are written only by a run that started up: one that
  // failed early leaves them as they were.
  const bool Saves = startedUp_ && SavesPlayerFiles;
  if (Saves && ScoresTable().Count() > 0) {
    if (!ScoresTable().SaveToFile("Scores.dat")) {
      ErrorBox("Cannot save the high scores to Scores.dat; the old file is kept.");
      if (ExitCode == 0) ExitCode = 1;
    } else {
      // The replays of games that left the table go with them.
      try {
        Replays.Prune(ScoresTable());
      } catch (const std::exception& E) {
        std::fprintf(stderr, "zendrik: cannot tidy the replays: %s\n", E.what());
      }
    }
  }
  if (Saves && settingsLoaded_) {
    try {
      Settings().SaveToFile("settings.cfg");
    } catch (const std::exception& E) {
      ErrorBox(Format("Cannot save the settings: %s", E.what()));
      if (ExitCode == 0) ExitCode = 1;
    }
  }
  ReleaseGameData();
  DeleteDataFolder();
}

void TMainForm::DeleteDataFolder() {
  // Lists and the font let go of their files first.
  RemoveRunFolder(TempDataFolder);
  TempDataFolder.clear();
  DataFolder.clear();
}

}  // namespace zendrik
