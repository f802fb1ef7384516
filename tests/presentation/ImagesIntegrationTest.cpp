// A stage of the model played through its images: every unit the stage
// activates gets its image as the main window gives it one, the images live
// in a sprite engine that draws onto an offscreen back buffer, and frames run
// in the main window's order on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "UnitImageFixtures.h"
#include "core/Bonus.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Shoot.h"
#include "presentation/DXSpriteEngine.h"
#include "presentation/UnitImage.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

class THeldInput : public TPlayerInput {
 public:
  TInputStates Held;
  TInputStates States() const override { return Held; }
};

class ImagesIntegrationTest : public ::testing::Test {
 protected:
  ImagesIntegrationTest() {
    InitModel();  // the bonus classes that dying enemies drop
    RandSeed(1);
    Sprites.SetDXDraw(&Lists.Draw);
    Stage->FieldRect = {-200, -200, 900, 700};
    Stage->OnAddUnit = [this](TStage*, TUnit* Unit) { UnitAdded(Unit); };
    Player->ConnectStage(*Stage);
    Control.Bounds = {0, 0, 800, 600};
    Control.Input = &Input;
  }
  // The end of a game: the tree is emptied, then the player and the stage go.
  ~ImagesIntegrationTest() override {
    Sprites.FreeDead();
    Root().Clear();
    Player.reset();
    Stage.reset();
  }

  // What the main window does with each unit that becomes active.
  void UnitAdded(TUnit* Unit) {
    Unit->OnDestroy = [this](TObject*) {
      ++UnitsFreed;
      if (Root().InPass()) ++FreedInPass;
    };
    if (Unit->IsBonusCarrier()) {
      auto* Image = new TBonusImage(&Root());
      Image->GraphicId = 4;
      Image->Collidable = true;
      Image->SetZ(4);
      Image->SetUnit(Unit);
    } else if (Unit->IsEnemy()) {
      auto* Image = new TEnemyImage(&Root());
      Image->GraphicId = 3;
      Image->Collidable = true;
      Image->PixelExact = true;
      Image->SetZ(2);
      Image->SetUnit(Unit);
      Image->OnExploded = [this](TObject*) { ++Explosions; };
    }
  }

  // The ship's image when the door has opened.
  void ShowPlayer() {
    auto* Image = new TPlayerImage(&Root());
    Image->GraphicId = 3;
    Image->Collidable = true;
    Image->PixelExact = false;
    Image->SetZ(2);
    Image->FrameCount = 2;
    Image->FrameLoop = true;
    Image->FrameSpeed = 0.1;
    Image->FirstFrame = 4;
    Image->SetUnit(Player.get());
    Image->OnDamaged = [this](TObject*) { ++PlayerFlashes; };
  }

  // One 10-ms frame: the timers due, then the sprites' dead freed and the
  // tree moved, the back buffer cleared, the model's step (the stage, then
  // the player's control), the sprites drawn, and the flip.
  void Frame() {
    Time.Run(10);
    Sprites.FreeDead();
    const int Before = Root().SpriteCount();
    Sprites.MoveSprites(1);
    // Sprites are only added and marked during the pass.
    EXPECT_GE(Root().SpriteCount(), Before);
    if (!Root().DeadSprites().empty()) ++FramesWithDeathsDeferred;
    Lists.Draw.Fill(0);
    Stage->Update(1);
    Control.Update(1);
    Sprites.DrawSprites();
    Lists.Draw.Flip();
  }

  TSpriteEngine& Root() { return Sprites.Engine(); }

  // The units the tree shows.
  std::set<TUnit*> Shown() {
    std::set<TUnit*> Units;
    for (int I = 0; I < Root().Count(); ++I) {
      if (auto* Image = dynamic_cast<TNotifyingImage*>(Root().Items(I)))
        Units.insert(Image->Unit());
    }
    return Units;
  }

  TManualTime Time;
  TSchemeLists Lists;
  std::unique_ptr<TStage> Stage = std::make_unique<TStage>();
  std::unique_ptr<TPlayer> Player = MakePlayer(*Stage, 280, 450);
  THeldInput Input;
  TZKPlayerControl Control{Player.get()};
  TDXSpriteEngine Sprites;
  int UnitsFreed = 0, FreedInPass = 0, FramesWithDeathsDeferred = 0;
  int Explosions = 0, PlayerFlashes = 0;
};

TEST_F(ImagesIntegrationTest, AStagePlaysThroughItsImages) {
  // Ten shots a second straight up from the middle of the ship.
  AddWeapon(*Player, 20, 14, -10, 8, TDirection::Up, 600);
  // Two enemies in the ship's line of fire, the nearer one carrying a
  // bonus; a third to the side fires down that line every two seconds.
  TEnemy* Near = NewEnemy(280, 100);
  Near->SetScores(100);
  Near->SetBonus("THealthBonus");
  TEnemy* Far = NewEnemy(280, 30);
  Far->SetScores(150);
  TEnemy* Gunner = NewEnemy(500, 150);
  Gunner->FireProbability = 1000;
  AddWeapon(*Gunner, 25, -206, 50, 4, TDirection::Down, 30);
  for (TEnemy* Enemy : {Near, Far, Gunner}) Enemy->SetOwnerStage(Stage.get());

  std::set<TUnit*> Carriers;
  std::string Taken;
  Player->OnSetBonus = [&](TObject*, TBonus* Bonus) { Taken = Bonus->ClassName(); };
  ShowPlayer();
  Stage->SetActive(true);
  Control.Active = true;
  Input.Held = {TInputState::Button1};
  bool EveryUnitShown = true;
  for (int I = 0; I < 600; ++I) {
    Frame();
    const std::set<TUnit*> Units = Shown();
    for (int J = 0; J < Stage->UnitCount(0); ++J) {
      TUnit* Unit = Stage->GetUnit(J);
      EveryUnitShown &= Units.count(Unit) == 1;
      if (Unit->IsBonusCarrier()) Carriers.insert(Unit);
    }
  }

  EXPECT_TRUE(EveryUnitShown);
  // Both enemies in the line of fire fell to the ship's shots.
  EXPECT_EQ(Player->Frags(), 2);
  EXPECT_EQ(Player->Scores(), 250);
  EXPECT_EQ(Explosions, 2);
  // The gunner's shots hit the ship at 1.6, 3.6 and 5.6 s; the bonus the
  // nearer enemy dropped fell onto it in between.
  EXPECT_EQ(Carriers.size(), 1u);
  EXPECT_EQ(Taken, "THealthBonus");
  EXPECT_EQ(PlayerFlashes, 3);
  EXPECT_EQ(Player->Health(), 100 - 3 * 25 + 20);
  EXPECT_EQ(Player->Lives(), 2);
  // Nothing was freed inside a pass: dead sprites waited for the next frame,
  // dead units for the stage's next update.
  EXPECT_GT(FramesWithDeathsDeferred, 0);
  EXPECT_GT(UnitsFreed, 0);
  EXPECT_EQ(FreedInPass, 0);

  // The back buffer shows the ship and the gunner where their units are.
  TDXSurface& Buffer = *Lists.Draw.Surface();
  EXPECT_EQ(Buffer.Pixel(Player->GetX() + 2, Player->GetY() + PlayerSize - 2), 0xC0C0C0u);
  EXPECT_EQ(Buffer.Pixel(Gunner->GetX() + 16, Gunner->GetY() + 15), 0x2020C0u);
  EXPECT_GT(Root().DrawnCount(), 2);
}

}  // namespace
