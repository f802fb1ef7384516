// Every stage of the built level file ends by itself: an idle, invulnerable
// player, the game's own pictures, and shots and bonus carriers ended by their
// images, on an offscreen surface with the manual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectsFactory.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/Stage.h"
#include "platform/DXDraw.h"
#include "platform/ImageList.h"
#include "presentation/DXSpriteEngine.h"
#include "presentation/Scheme.h"
#include "presentation/UnitImage.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

using namespace zendrik;

namespace {

const std::string Dir = ZENDRIK_GAME_FILES_DIR "/";
constexpr int FiveMinutes = 5 * 60 * 100;  // in 10-ms ticks

class StageRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Timers run on the manual clock that RunStage advances; TearDown puts the real clock back.
    SetMainClock(Clock);
    // A fixed seed makes each run repeat the same play.
    RandSeed(20261212);
    InitModel();
    DropObjectsFactory();
    LoadGameData(Dir + "Units.dat", Dir + "Weapons.dat", Dir + "Levels.dat");
    Draw.Initialize();
    // Names and Slots must stay in the same order: each loaded list is kept in the fixture and its
    // pointer put in the matching global slot.
    const char* Names[] = {"damages.dxg", "explosions.dxg", "shoots.dxg", "units.dxg",
                           "bonuses.dxg"};
    TDXImageList** Slots[] = {&DamageImageList, &ExplosionImageList, &ShootsImageList,
                              &UnitsImageList, &BonusImageList};
    for (int I = 0; I < 5; ++I) {
      Lists[I] = std::make_unique<TDXImageList>(&Draw);
      Lists[I]->LoadFromFile(Dir + Names[I]);
      *Slots[I] = Lists[I].get();
    }
    // The scheme class is global, so it is saved here and restored in TearDown.
    SavedScheme = GraphicSchemeClass;
    GraphicSchemeClass = SchemeClassOf<TGraphicScheme, TZKGraphicScheme>("TZKGraphicScheme");
    Engine.SetDXDraw(&Draw);
  }
  void TearDown() override {
    // Sprites are cleared first, then the scene and the player the images point at.
    Engine.Engine().Clear();
    Scene.Reset();
    Player.reset();
    GraphicSchemeClass = SavedScheme;
    DamageImageList = ExplosionImageList = ShootsImageList = UnitsImageList = BonusImageList =
        nullptr;
    SetMainClock(RealClock);
  }

  // Images for the units the stage activates, as the shell makes them; shots
  // get theirs from the image of the unit that fired them.
  void ShowUnit(TUnit* Unit) {
    TSpriteEngine& Root = Engine.Engine();
    if (Unit->IsEnemy()) {
      auto* Image = new TEnemyImage(&Root);
      Image->GraphicId = 3;
      Image->Collidable = true;
      Image->PixelExact = true;
      Image->SetZ(2);
      Image->SetUnit(Unit);
    } else if (Unit->IsBonusCarrier()) {
      auto* Image = new TBonusImage(&Root);
      Image->GraphicId = 4;
      Image->Collidable = true;
      Image->SetZ(4);
      Image->SetUnit(Unit);
    }
  }

  void ShowPlayer() {
    auto* Image = new TPlayerImage(&Engine.Engine());
    Image->GraphicId = 3;
    Image->Collidable = true;
    Image->PixelExact = false;
    Image->FrameCount = 2;
    Image->FrameLoop = true;
    Image->FrameSpeed = 0.1;
    Image->FirstFrame = 4;
    // An invulnerable player cannot end a stage by dying, so only the stage itself can finish it.
    Image->Invulnerable = true;
    Image->SetZ(2);
    Image->SetUnit(Player.get());
  }

  // Frames until the stage reports that it is finished, or -1.
  int RunStage(TStage& Stage) {
    bool Finished = false;
    Stage.FieldRect = {-200, -200, 900, 700};
    // Each unit the stage lets in gets its image here, since carriers and shots are ended only by
    // their images.
    Stage.OnAddUnit = [this](TStage*, TUnit* Unit) { ShowUnit(Unit); };
    Stage.OnFinished = [&](TObject*) { Finished = true; };
    ShowPlayer();
    Scene.SetActive(true);
    int Frame = 0;
    // Each frame is 10 ms: the clock moves, due timers fire, dead sprites are freed, sprites move
    // one tick, then the scene updates one tick; the loop stops once OnFinished has fired or after
    // FiveMinutes frames.
    for (; Frame < FiveMinutes && !Finished; ++Frame) {
      Clock.Advance(10);
      MainTimerQueue().Pump();
      Engine.FreeDead();
      Engine.MoveSprites(1);
      Scene.Update(1);
    }
    Scene.SetActive(false);
    Engine.Engine().Clear();
    // Frame was incremented after the finishing frame, so it counts the frames run, 1 or more.
    return Finished ? Frame : -1;
  }

  TManualClock Clock{1000};
  TRealClock RealClock;
  TDXDraw Draw;
  std::unique_ptr<TDXImageList> Lists[5];
  TGraphicSchemeClass SavedScheme;
  TDXSpriteEngine Engine;
  TZKPlayerControl Control{nullptr};
  TScene Scene{{0, 0, 800, 600}, &Control};
  std::unique_ptr<TCustomUnit> Player;
};

}  // namespace

// Stages run one after another on the same scene, player and control, as NextStage hands them out
// until it returns null.
TEST_F(StageRunTest, EveryStageEndsByItselfWithinFiveMinutes) {
  Player = ObjectsFactory().CreatePlayer();
  Control.Unit = Player.get();
  Control.Bounds = {0, 0, 800, 600};
  int Stages = 0;
  while (TStage* Stage = Scene.NextStage()) {
    const int Frames = RunStage(*Stage);
    ++Stages;
    EXPECT_GT(Frames, 0) << "level " << Scene.LevelNumber << " stage " << Stage->Number
                         << " did not end within five minutes";
    // At 100 frames a second, Frames / 100 gives whole seconds.
    std::printf("level %d stage %d ended after %d s\n", Scene.LevelNumber, Stage->Number,
                Frames / 100);
  }
  EXPECT_GE(Stages, 12);  // four levels of three stages at least
  EXPECT_FALSE(Player->IsDead());
}
