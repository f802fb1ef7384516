// A game as a chain of stages: the door that closes and opens between them
// with its caption, play once the door is open, the model's events, the end
// of a stage, and the end of the game in victory or defeat.
#include "app/MainForm.h"
#include "core/ObjectsFactory.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/ScoresTable.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Unit.h"
#include "presentation/Scenery.h"
#include "presentation/Song.h"
#include "presentation/UnitImage.h"
#include "support/ErrorReport.h"
#include "support/Exceptions.h"
#include "support/Settings.h"

namespace zendrik {

namespace {

// The caption frees itself once it has slid out; the window's reference to
// it goes with it.
class TCaptionLabel : public TLabelImage {
 public:
  // The new caption writes itself into the window's pointer, so CaptionLabel names the newest
  // caption from the moment it is built.
  TCaptionLabel(TSprite* Parent, TLabelImage*& Reference)
      : TLabelImage(Parent), reference_(Reference) {
    reference_ = this;
  }
  ~TCaptionLabel() override {
    // The pointer is cleared only while it still names this caption: an older caption freed after
    // a newer one has taken the pointer leaves the newer link alone.
    if (reference_ == this) reference_ = nullptr;
  }

 private:
  // Bound to the window's field itself, not to a copy of it, so that field has to outlive every
  // caption built on it.
  TLabelImage*& reference_;
};

// The scenery and the panel: a picture of its own size that takes no part
// in contacts.
template <class TImage>
TImage* Place(TImage* Sprite, TPictureCollectionItem* Picture, int Z, double X, double Y) {
  Sprite->Picture = Picture;
  // The size is read from the picture, so Picture may not be null; every caller passes a list
  // lookup straight in.
  Sprite->Width = Picture->Width();
  Sprite->Height = Picture->Height();
  Sprite->Collidable = false;
  Sprite->PixelExact = false;
  Sprite->SetZ(Z);
  Sprite->X = X;
  Sprite->Y = Y;
  return Sprite;
}

}  // namespace

void TMainForm::PlaySound(TDXWaveList& List, int Index) {
  // With sound off, or with an index outside 0..Count-1, nothing plays, so callers may pass
  // indices into lists that have since been cleared.
  if (!Settings().Sound || Index < 0 || Index >= List.Count()) return;
  List.Items(Index)->Play(false);
}

TImageSprite* TMainForm::NewImageSprite(TPictureCollectionItem* Picture, int Z, double X,
                                        double Y) {
  // Every image sprite hangs under the root sprite, so FreeAllSprites takes it down with the rest.
  return Place(new TImageSprite(&Root()), Picture, Z, X, Y);
}

void TMainForm::FreeAllSprites() {
  // Sprites already marked dead go first, then the whole tree; the window's raw pointers into the
  // tree are reset afterwards so that no handler reaches a freed sprite.
  DXSpriteEngine.FreeDead();
  Root().Clear();
  PlayerImage = nullptr;
  CaptionLabel = nullptr;
  WheelsSprite = LampsSprite = EnergyIndicator = PathIndicator = LivesIndicator = nullptr;
  UpgradeIndicator = RocketsIndicator = ArmorIndicator = nullptr;
}

void TMainForm::StartClick(TObject*) {
  // Both flags are read by GameResult when the game ends.
  CheatsUsed = false;
  leftGame_ = false;
  if (OnGameStart) OnGameStart();
  PlayMenuSelect();
  LoadGameResources();
  StartGame();
  // A built stage leaves the state at gsTransition; gsMenu here means StartGame found no stage and
  // rebuilt the menu, so the menu song keeps playing.
  if (GameState == gsMenu) return;  // no stage: the menu was rebuilt
  if (CurrentSong) CurrentSong->Stop();
  CurrentSong = GameSong.get();
  if (CurrentSong && Settings().Music) CurrentSong->Play();
}

void TMainForm::StartGame() {
  // Inside the update bracket DXTimerTimer skips whole frames; every early return below closes the
  // bracket first so that frames resume.
  BeginUpdate();
  DismissDialog();
  try {
    PlayerUnit = ObjectsFactory().CreatePlayer();
  } catch (const std::exception& E) {
    // The game files went missing after start-up checked them: the program
    // ends with the message, as it does for a damaged archive.
    EndUpdate();
    ErrorBox(E.what());
    Terminate(1);
    return;
  }
  PlayerControl->Unit = PlayerUnit.get();
  TStage* Stage = nullptr;
  try {
    Stage = Scene->NextStage();
  } catch (const std::exception& E) {
    // A stage that throws is logged like any other application error and then counts as no stage.
    HandleException(this, E);
  }
  if (!Stage) {
    ErrorBox("Can not load stage");
    // The game's lists have replaced the menu's: build the menu again.
    EndUpdate();
    LoadMenuResources();
    return;
  }
  // The stage waits inactive behind the door; DoorOpened switches it on.
  Stage->SetActive(false);
  Stage->OnAddUnit = [this](TStage*, TUnit* Unit) { UnitAdded(Unit); };
  BuildGameScreen(true);
  SetCursorVisible(false);
  // The display is set up again, which, through DXDrawInitialize, takes up the new back buffer and
  // restarts the frame timer.
  DXDraw.Initialize();
  // This starts the caption chain: LevelTimerTimer shows the stage number and starts StageTimer,
  // whose tick sets the door and animations moving.
  LevelTimer.SetEnabled(true);
  // Links left over from an earlier game are dropped so that GameStep cannot kill into the new
  // stage.
  KillList.clear();
  EndUpdate();
}

// Opening builds a shut door with its caption in place, waiting to open; otherwise the door starts
// open off screen (X -562) and slides in to close over the stage that has just ended.
void TMainForm::BuildGameScreen(bool Opening) {
  BeginUpdate();
  FreeAllSprites();
  // The temporary lists are loaded again on each build; DoorFreed and KillDoorSoundTimerTimer
  // clear them once the door no longer needs them.
  LoadImages(DataFolder + "TempImg.dxg", TempDXImageList);
  LoadWaves(DataFolder + "Intro.dxw", TempDXWaveList);
  try {
    BuildStageScreenSprites(Opening);
  } catch (...) {
    // The bracket is closed before the exception goes on, so a failed build does not freeze the
    // frame loop.
    EndUpdate();
    throw;
  }
  // BuildStageScreenSprites always creates PathIndicator, so it is not null here.
  RankY = PathIndicator->Y - 25;
  RankPercent = 0;
  // The end states survive the rebuild so that DoorClosed and the caption text can still tell the
  // game is over.
  if (GameState != gsVictory && GameState != gsGameOver) GameState = gsTransition;
  // A closing screen plays the door sound at once; an opening screen plays it later from
  // StageTimerTimer.
  if (!Opening && TempDXWaveList.Count() > 0) PlaySound(TempDXWaveList, 0);
  EndUpdate();
}

void TMainForm::BuildStageScreenSprites(bool Opening) {
  auto* Sky = new TBackground(&Root());
  Sky->Picture = MainDXImageList.Find("sky");
  Sky->SetZ(0);
  Sky->SetGridSize(1, 1);
  Sky->Wrap = true;
  Sky->Collidable = false;

  // Z order on this screen: sky 0, base 5, door and lamps 6, caption, wheels, path and lives 7,
  // energy 8; DoorOpened adds the bonus lights at 9.
  Place(new TGameBase(&Root()), MainDXImageList.Find("GameBase"), 5, 0, 0)->FrameLoop = false;

  TPictureCollectionItem* DoorPicture = TempDXImageList.Find("Door");
  auto* Door = Place(new TDoor(&Root()), DoorPicture, 6, Opening ? 0 : -562, 0);
  // The door plays each of its patterns once and stops on the last.
  Door->FrameCount = DoorPicture->PatternCount();
  Door->FrameLoop = false;
  Door->Moving = !Opening;
  Door->Closing = !Opening;
  Door->OnOpened = [this](TObject* Sender) { DoorOpened(Sender); };
  // The rebuild frees the door whose move reports it: it waits for the pass.
  Door->OnClosed = [this](TObject* Sender) {
    Root().RunAfterPass([this, Sender] { DoorClosed(Sender); });
  };
  Door->OnDestroyed = [this](TObject* Sender) { DoorFreed(Sender); };

  // X 260 puts the caption in place on an opening screen; -382 starts it off screen, sliding in
  // with the closing door.
  auto* Caption = Place(new TCaptionLabel(&Root(), CaptionLabel), TempDXImageList.Find("Text"), 7,
                        Opening ? 260 : -382, 140);
  Caption->FontName = "Crystal";
  Caption->FontSize = 26;
  Caption->FontColor = PanelGreen;
  Caption->Moving = !Opening;
  Caption->Closing = !Opening;
  if (Opening) {
    // Both victory and defeat open on "Game Over"; CongradulationTimerTimer later replaces the
    // text after a victory.
    Caption->Text = GameState == gsVictory || GameState == gsGameOver
                        ? "Game Over"
                        : Format("Level %d ", Scene->LevelNumber);
  }

  TPictureCollectionItem* Wheels = TempDXImageList.Find("WheelsAnim");
  WheelsSprite = NewImageSprite(Wheels, 7, 538, 235);
  WheelsSprite->FrameLoop = true;
  // On an opening screen the animations run in reverse and stay frozen with FrameCount 0 until
  // StageTimerTimer gives them their pattern counts.
  WheelsSprite->FrameSpeed = Opening ? -0.22 : 0.22;
  WheelsSprite->FrameCount = Opening ? 0 : Wheels->PatternCount();

  TPictureCollectionItem* Lamps = MainDXImageList.Find("LampsRG");
  LampsSprite = NewImageSprite(Lamps, 6, 633, 105);
  LampsSprite->FrameLoop = true;
  LampsSprite->FrameSpeed = -0.04;
  LampsSprite->FrameCount = Opening ? 0 : Lamps->PatternCount();

  TPictureCollectionItem* Energy = MainDXImageList.Find("Energy");
  EnergyIndicator = NewImageSprite(Energy, 8, 616, 468);
  EnergyIndicator->FrameLoop = true;
  EnergyIndicator->FrameSpeed = Opening ? -0.028 : 0.028;
  EnergyIndicator->FrameCount = Opening ? 0 : Energy->PatternCount();

  PathIndicator = NewImageSprite(MainDXImageList.Find("PathInd"), 7, 743, 338);
  // The path indicator stays hidden until the door has opened.
  PathIndicator->Visible = false;

  if (Opening) {
    TPictureCollectionItem* Lives = MainDXImageList.Find("lives");
    LivesIndicator = NewImageSprite(Lives, 7, 585, 334);
    LivesIndicator->FrameCount = Lives->PatternCount();
    LivesIndicator->FrameLoop = false;
  }
}

void TMainForm::LevelTimerTimer(TObject*) {
  // The timer fires once: it stops itself and hands on to StageTimer.
  LevelTimer.SetEnabled(false);
  if (CaptionLabel && Scene->Stage()) {
    CaptionLabel->Text = Format("Stage %d ", Scene->Stage()->Number);
  }
  StageTimer.SetEnabled(true);
}

void TMainForm::StageTimerTimer(TObject*) {
  StageTimer.SetEnabled(false);
  if (const auto* Children = Root().Children()) {
    // Every image with a picture gets its full pattern count back, which unfreezes what
    // BuildStageScreenSprites built with FrameCount 0.
    for (TSprite* Child : *Children) {
      if (auto* Image = dynamic_cast<TImageSprite*>(Child); Image && Image->Picture) {
        Image->FrameCount = Image->Picture->PatternCount();
      }
      if (auto* Door = dynamic_cast<TDoor*>(Child)) Door->Moving = true;
      if (auto* Caption = dynamic_cast<TLabelImage*>(Child)) Caption->Moving = true;
    }
  }
  // Steering comes back while the door is still opening.
  PlayerControl->Active = true;
  PlaySound(TempDXWaveList, 0);
}

void TMainForm::DoorOpened(TObject*) {
  TCustomUnit* Ship = Player();
  TStage* Stage = Scene->Stage();
  // Without a ship or a stage the door opens on nothing and play does not begin.
  if (!Ship || !Stage) return;
  PathIndicator->Visible = true;
  EnergyIndicator->FrameLoop = false;
  EnergyIndicator->FrameSpeed = 0;
  LampsSprite->FirstFrame = 1;
  LampsSprite->FrameLoop = false;
  // The transition wheels are only marked dead and go at the next FreeDead, so the pointer can
  // take the game wheels at once.
  if (WheelsSprite) WheelsSprite->MarkDead();

  UpgradeIndicator = NewImageSprite(MainDXImageList.Find("upgrade_s"), 9, 764, 575);
  RocketsIndicator = NewImageSprite(MainDXImageList.Find("rockets_s"), 9, 738, 575);
  ArmorIndicator = NewImageSprite(MainDXImageList.Find("armor_s"), 9, 712, 575);
  UpdateBonusLights();

  TPictureCollectionItem* Wheels = MainDXImageList.Find("WheelsGame");
  WheelsSprite = NewImageSprite(Wheels, 6, 538, 235);
  WheelsSprite->FrameCount = Wheels->PatternCount();
  WheelsSprite->FrameLoop = false;

  Stage->OnFinished = [this](TObject* Sender) { EndStage(static_cast<TStage*>(Sender)); };
  Stage->FieldRect = {-200, -200, 900, 700};
  Scene->OnPlayerDead = [this](TObject* Sender) { PlayerDeadCheck(Sender); };
  // Frags count from zero on every stage.
  Ship->SetFrags(0);
  Ship->OnFragsChanged = [this](TObject* Sender) { FragsChanged(Sender); };

  // Born as the ship is shown: ships' pictures, Z 2, collidable, not
  // pixel-exact, the two level-flight frames from pattern 4, looping.
  PlayerImage = new TPlayerImage(&Root());
  PlayerImage->SetUnit(Ship);
  PlayerImage->OnDamaged = [this](TObject* Sender) { PlayerDamaged(Sender); };
  PlayerImage->OnUnitLivesChanged = [this](TObject* Sender, int OldValue, int NewValue) {
    PlayerLivesChanged(Sender, OldValue, NewValue);
  };

  Ship->OnSetBonus = [this](TObject* Sender, TBonus* Bonus) { BonusStarted(Sender, Bonus); };
  Ship->OnBonusEnd = [this](TObject* Sender, TBonus* Bonus) { BonusEnded(Sender, Bonus); };
  Ship->OnIncreaseHealth = [this](TObject*, int, int) { UpdateEnergy(); };
  UpdateLives();
  UpdateEnergy();
  // The stage goes live and the state turns to gsPlaying only once every handler above is wired.
  Stage->SetActive(true);
  GameState = gsPlaying;
  // Its tick clears the temporary sounds once the door no longer needs them.
  KillDoorSoundTimer.SetEnabled(true);
}

void TMainForm::DoorFreed(TObject* Sender) {
  const auto* Door = static_cast<TDoor*>(Sender);
  // Only an opening door's end clears the temporary lists; a closing door's end leaves them alone.
  if (Door->Closing) return;
  // The opening's caption still slides out for a moment with its picture
  // from the list cleared here: it goes on as text alone.
  if (const auto* Children = Root().Children()) {
    for (TSprite* Child : *Children) {
      if (auto* Caption = dynamic_cast<TLabelImage*>(Child)) Caption->Picture = nullptr;
    }
  }
  TempDXImageList.Clear();
}

void TMainForm::KillDoorSoundTimerTimer(TObject*) {
  KillDoorSoundTimer.SetEnabled(false);
  TempDXWaveList.Clear();
}

// The images are born with the settings they are shown with: carriers'
// pictures at Z 4; ships' pictures at Z 2, pixel-exact; both collidable.
void TMainForm::UnitAdded(TUnit* Unit) {
  if (Unit->IsBonusCarrier()) {
    (new TBonusImage(&Root()))->SetUnit(Unit);
  } else if (Unit->IsEnemy()) {
    auto* Image = new TEnemyImage(&Root());
    Image->SetUnit(Unit);
    Image->OnDamaged = [this](TObject*) { PlaySound(DamagesDXWaveList, 0); };
    // The image is captured and asked for its unit on each call, since the unit may already be
    // gone by then.
    Image->OnExploded = [this, Image](TObject*) {
      // An enemy killed for leaving the field goes without a sound.
      TUnit* Exploded = Image->Unit();
      if (!Exploded || !Exploded->LeftField) PlaySound(ExplosionsDXWaveList, 1);
    };
    // Only enemies get these hooks, which drive the chain kills in EnemyDestroyed.
    Unit->OnDestroy = [this](TObject* Sender) { EnemyDestroyed(Sender); };
    Unit->OnTimeLiveEnd = [this](TObject* Sender) { EnemyExpired(Sender); };
  } else if (Unit->IsShot()) {
    const auto* Shot = static_cast<TShoot*>(Unit);
    // A shot at Y 0 or above the screen's top edge is born silently.
    if (Shot->GetY() > 0) PlaySound(FiringDXWaveList, Shot->SoundIndex);
  }
}

void TMainForm::EnemyExpired(TObject* Enemy) {
  auto* Unit = static_cast<TUnit*>(Enemy);
  // The prefix cuts an expired enemy out of its chain: an "A" that expires becomes "_A", so its
  // death no longer matches "A1", and an expired "A1" becomes "_A1", which no longer starts with
  // "A".
  Unit->Name = "_" + Unit->Name;
}

void TMainForm::EnemyDestroyed(TObject* Enemy) {
  // Chain kills happen from level 3 on only.
  if (!Scene || Scene->LevelNumber < 3) return;
  auto* Unit = static_cast<TUnit*>(Enemy);
  TStage* Stage = Unit->OwnerStage();
  // A stage that is being replaced takes nothing with it.
  if (!Stage || Stage != Scene->Stage()) return;
  const std::string& Name = Unit->Name;
  for (int I = 0; I < Stage->UnitCount(0); ++I) {
    TUnit* Other = Stage->GetUnit(I);
    if (Other == Unit || !Other->IsEnemy() || Other->IsDead()) continue;
    // Only a strict prefix counts: "Boss" takes "Boss1" and "BossX", but not another "Boss" or a
    // "Bos".
    if (Other->Name.size() > Name.size() && Other->Name.compare(0, Name.size(), Name) == 0) {
      // Links are collected here and resolved later in GameStep, so no unit is killed while the
      // stage is still reporting this destruction.
      KillList.push_back(LinkTo(Other));
    }
  }
}

void TMainForm::PlayerDeadCheck(TObject*) {
  // The scene's event ends the stage only when the ship really is dead.
  if (Player() && Player()->IsDead()) EndStage(Scene->Stage());
}

void TMainForm::PlayerDamaged(TObject*) {
  PlaySound(DamagesDXWaveList, 0);
  UpdateEnergy();
}

void TMainForm::PlayerLivesChanged(TObject* Sender, int OldValue, int NewValue) {
  // Only a lost life starts the blink; a gained life just refreshes the display.
  if (PlayerImage && Sender && NewValue < OldValue) {
    PlayerImage->Explode();
    PlayerImage->Collidable = true;
    PlayerImage->Invulnerable = true;
    PlayerControl->Active = false;
    // The ship stays invulnerable until PlayerDeadTimerTimer has finished blinking.
    PlayerDeadTimer.SetEnabled(true);
  }
  UpdateLives();
}

// The first tick comes after the 1000 ms interval, then 29 more at 100 ms each, toggling
// visibility; the 31st tick (tag 30), about 4 s in, shows the ship, makes it vulnerable and sets
// 1000 ms back for the next loss.
void TMainForm::PlayerDeadTimerTimer(TObject*) {
  TCustomUnit* Ship = Player();
  if (!PlayerImage || !Ship) {
    // The stage ended while the ship blinked.
    PlayerDeadTimer.SetEnabled(false);
    PlayerDeadTag = 0;
    PlayerDeadTimer.SetInterval(1000);
    return;
  }
  if (PlayerDeadTag != 30) {
    PlayerControl->Active = !Ship->IsDead();
    PlayerImage->Visible = !PlayerImage->Visible;
    ++PlayerDeadTag;
    PlayerDeadTimer.SetInterval(100);
    // A dead ship stops the blinking where it stands.
    PlayerDeadTimer.SetEnabled(!Ship->IsDead());
    return;
  }
  PlayerDeadTimer.SetEnabled(false);
  PlayerDeadTag = 0;
  PlayerDeadTimer.SetInterval(1000);
  UpdateEnergy();
  PlayerImage->Visible = true;
  PlayerImage->Invulnerable = false;
}

void TMainForm::EndStage(TStage* Stage) {
  if (Stage) Stage->SetActive(false);
  PlayerControl->Active = false;
  // The closing screen's door later calls DoorClosed, which picks the next stage or ends the game.
  if (Scene->Stage()) BuildGameScreen(false);
}

void TMainForm::DoorClosed(TObject*) {
  if (PathIndicator) PathIndicator->Visible = false;
  // A dead ship ends the game even if stages are left.
  if (Player() && Player()->IsDead()) GameState = gsGameOver;
  if (GameState != gsGameOver) {
    TStage* Stage = nullptr;
    try {
      Stage = Scene->NextStage();
    } catch (const std::exception& E) {
      HandleException(this, E);
    }
    if (Stage) {
      Stage->SetActive(false);
      Stage->OnAddUnit = [this](TStage*, TUnit* Unit) { UnitAdded(Unit); };
    } else {
      // Running out of stages is the victory.
      GameState = gsVictory;
    }
  }
  // BuildGameScreen keeps gsVictory and gsGameOver, and sets gsTransition otherwise.
  BuildGameScreen(true);
  const bool Ended = GameState == gsVictory || GameState == gsGameOver;
  if (!Ended) LevelTimer.SetEnabled(true);
  if (Ended) {
    if (GameState == gsVictory) CongradulationTimer.SetEnabled(true);
    // SavedState keeps the ending for GameResult, while gsGameEnded is what QuitGame looks for.
    SavedState = GameState;
    GameState = gsGameEnded;
    if (OnGameEnd) OnGameEnd();
    const int Score = Player() ? Player()->Scores() : 0;
    // A game played again asks for no name: its score was dealt with when
    // it was played.
    if (!ScoresTable().Qualifies(Score) || Replaying) {
      // Without a name to ask for, GameOverTimer is given 3000 ms; with the name dialog, 100 ms.
      GameOverTimer.SetInterval(3000);
      AfterDialog();
    } else {
      GameOverTimer.SetInterval(100);
      OpenNameDialog();
    }
  }
  PlayerImage = nullptr;
}

TReplayResult TMainForm::GameResult() const {
  TReplayResult Result;
  if (const TCustomUnit* Ship = Player()) {
    Result.Score = Ship->Scores();
    Result.Lives = Ship->Lives();
  }
  Result.Level = Scene->LevelNumber;
  Result.Stage = Scene->Stage() ? Scene->Stage()->Number : 0;
  // Leaving comes before the other endings; any ending other than a victory counts as game over.
  Result.Ending = leftGame_                 ? TGameEnding::Left
                  : SavedState == gsVictory ? TGameEnding::Victory
                                            : TGameEnding::GameOver;
  Result.Cheated = CheatsUsed;
  return Result;
}

void TMainForm::CongradulationTimerTimer(TObject*) {
  CongradulationTimer.SetEnabled(false);
  if (!CaptionLabel) return;
  CaptionLabel->FontName = "Crystal";
  CaptionLabel->FontColor = MessageBlue;
  CaptionLabel->FontSize = 30;
  CaptionLabel->Text = "Congradulation!";
  // The longer, larger text is shifted 70 px left and 10 px up.
  CaptionLabel->X -= 70;
  CaptionLabel->Y -= 10;
}

void TMainForm::GameOverTimerTimer(TObject*) { ReturnToMenu(); }

void TMainForm::ReturnToMenu() {
  BeginUpdate();
  GameOverTimer.SetEnabled(false);
  DismissDialog();
  try {
    if (CurrentSong) CurrentSong->Stop();
    CurrentSong = MenuSong.get();
    FreeAllSprites();
    KillList.clear();
    LoadMenuResources();
  } catch (...) {
    // The model is reset and the state set to gsMenu even when the menu fails to load, and the
    // exception still goes on to the caller.
    FinishReturnToMenu();
    EndUpdate();
    throw;
  }
  FinishReturnToMenu();
  EndUpdate();
}

void TMainForm::FinishReturnToMenu() {
  // Whatever went wrong before, the next game starts from a clean model.
  PlayerControl->Unit = nullptr;
  PlayerUnit = ObjectsFactory().CreatePlayer();
  PlayerControl->Unit = PlayerUnit.get();
  Scene->Reset();
  DXDraw.Initialize();
  SetCursorVisible(true);
  GameState = gsMenu;
}

void TMainForm::QuitGame() {
  BeginUpdate();
  // The pause is toggled before the state is read: a paused game returns to its saved state, and
  // the switch sees that state.
  SetPaused(GameState != gsPaused);
  switch (GameState) {
    case gsMenu: {
      bool CanClose = true;
      FormClose(CanClose);
      break;
    }
    case gsPlaying:
    case gsTransition:
      // leftGame_ makes GameResult report Left; gsGameOver makes DoorClosed end the game rather
      // than load a stage.
      leftGame_ = true;
      GameState = gsGameOver;
      EndStage(Scene->Stage());
      break;
    case gsGameEnded:
      // The caption timers are stopped so that only GameOverTimer's return to the menu remains.
      LevelTimer.SetEnabled(false);
      StageTimer.SetEnabled(false);
      GameOverTimer.SetEnabled(true);
      break;
    default:
      break;
  }
  EndUpdate();
}

}  // namespace zendrik
