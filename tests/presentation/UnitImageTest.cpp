// The images of the game's units against the model: following a unit,
// effects, the band of Y for shots and carriers, the probes of the player
// and the enemies, and letting go when the image or the unit goes first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestHelpers.h"
#include "UnitImageFixtures.h"
#include "core/BonusClasses.h"
#include "core/BonusUnit.h"
#include "core/Shoot.h"
#include "presentation/UnitImage.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

constexpr TDirections Still{};

class UnitImageTest : public ::testing::Test {
 protected:
  UnitImageTest() { Engine.SetSurface(Lists.Draw.Surface()); }

  template <class TImage>
  TImage* Show(TUnit& Unit) {
    auto* Image = new TImage(&Engine);
    Image->SetUnit(&Unit);
    return Image;
  }
  TPlayer& NewPlayer(int X, int Y) {
    Player = MakePlayer(*Stage, X, Y);
    return *Player;
  }
  // Fires Weapon now, whatever its cooldown; the image its shot got.
  TShootImage* Fire(TWeapon& Weapon) {
    Weapon.Cooldown().SetEnabled(false);
    const int Before = Engine.Count();
    Weapon.Fire();
    if (Engine.Count() == Before) return nullptr;
    return dynamic_cast<TShootImage*>(Engine.Items(Engine.Count() - 1));
  }
  TBonusUnit& AddCarrier(int X, int Y) {
    auto* Carrier = new TBonusUnit(Stage.get());
    Carrier->ImageIndex = 6;
    Carrier->SetX(X);
    Carrier->SetY(Y);
    Stage->AddUnit(Carrier);
    return *Carrier;
  }
  // The start of a frame: the dead of the last one go, then the tree moves.
  void Frame() {
    Engine.FreeDeadSprites();
    Engine.Move(1);
  }

  TManualTime Time;
  TSchemeLists Lists;
  std::unique_ptr<TStage> Stage = std::make_unique<TStage>();
  std::unique_ptr<TPlayer> Player;
  TSpriteEngine Engine;  // freed first, as the shell empties the tree before the units go
};

TEST_F(UnitImageTest, AnImageFollowsItsUnitAtItsNextAdvance) {
  TEnemy& Enemy = AddEnemy(*Stage, 50, 60);
  auto* Image = Show<TEnemyImage>(Enemy);
  EXPECT_EQ(Image->Picture, UnitsImageList->Items(EnemyPicture));
  EXPECT_EQ(Image->Width, EnemyWidth);
  EXPECT_EQ(Image->Height, EnemyHeight);
  EXPECT_EQ(Image->X, 50);
  EXPECT_EQ(Image->Y, 60);
  EXPECT_TRUE(Image->PixelExact);
  EXPECT_EQ(Image->Z(), 2);

  Enemy.ActionControl().SetPosition(70.25, 80.5);
  EXPECT_EQ(Image->PosX, 70.25);
  EXPECT_EQ(Image->X, 50);  // taken over only when the image moves
  Frame();
  EXPECT_EQ(Image->X, 70.25);
  EXPECT_EQ(Image->Y, 80.5);

  // The player's image steers with patterns 4 and 5; its shots get images
  // of their own beside it, shown only below the top edge.
  TPlayer& Ship = NewPlayer(300, 400);
  TWeapon& Gun = AddWeapon(Ship, 20, 8, -20, 8, TDirection::Up);
  auto* ShipImage = Show<TPlayerImage>(Ship);
  EXPECT_EQ(ShipImage->Picture, UnitsImageList->Items(PlayerPicture));
  EXPECT_EQ(ShipImage->CurrentPattern(), 4);
  EXPECT_EQ(ShipImage->FrameCount, 2);
  int Fired = 0;
  ShipImage->OnFired = [&](TObject* Sender) { Fired += Sender == ShipImage; };
  TShootImage* Shot = Fire(Gun);
  ASSERT_NE(Shot, nullptr);
  EXPECT_EQ(Fired, 1);
  EXPECT_TRUE(Shot->FromPlayer);
  EXPECT_EQ(Shot->Parent(), &Engine);
  EXPECT_EQ(Shot->Picture, ShootsImageList->Items(0));
  EXPECT_EQ(Shot->X, 308);
  EXPECT_EQ(Shot->Y, 380);
  EXPECT_TRUE(Shot->Visible);
  EXPECT_TRUE(Shot->Collidable);
  EXPECT_FALSE(Shot->PixelExact);
  EXPECT_EQ(Shot->Z(), 2);
}

TEST_F(UnitImageTest, ShotsAndCarriersEndOutsideTheBandOfY) {
  TEnemy& Enemy = AddEnemy(*Stage, 300, 300);
  TWeapon& Gun = AddWeapon(Enemy, 10, 0, 0, 4, TDirection::Down);
  Show<TEnemyImage>(Enemy);
  const struct {
    double Y;
    bool Ends;
  } Cases[] = {{0, false}, {800, false}, {800.5, true}, {-0.5, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Y);
    TMobileUnit* Images[] = {Fire(Gun), Show<TBonusImage>(AddCarrier(100, 100))};
    for (TMobileUnit* Image : Images) {
      TUnit* Unit = Image->Unit();
      Unit->ActionControl().SetPosition(500, Case.Y);
      Frame();  // takes the new place
      EXPECT_EQ(Image->Y, Case.Y);
      Frame();
      EXPECT_EQ(Image->MarkedDead(), Case.Ends);
      EXPECT_EQ(Image->Collidable, !Case.Ends);
      EXPECT_EQ(Unit->IsDead(), Case.Ends);
    }
  }
}

TEST_F(UnitImageTest, AShotBornAtTheTopEdgeIsNeverShownButStillHits) {
  TPlayer& Ship = NewPlayer(98, 0);
  Show<TPlayerImage>(Ship);
  TEnemy& Enemy = AddEnemy(*Stage, 300, 300);
  TWeapon& Gun = AddWeapon(Enemy, 25, -200, -300, 4, TDirection::Down);
  Show<TEnemyImage>(Enemy);
  TShootImage* Shot = Fire(Gun);
  EXPECT_EQ(Shot->Y, 0);
  EXPECT_FALSE(Shot->Visible);
  EXPECT_TRUE(Shot->Collidable);
  EXPECT_FALSE(Shot->FromPlayer);
  Frame();
  EXPECT_EQ(Ship.Health(), 75);
  EXPECT_TRUE(Shot->MarkedDead());
  EXPECT_TRUE(Shot->Unit()->IsDead());

  Gun.Barrels(0)->OffsetY = -299;  // one pixel lower: shown
  EXPECT_TRUE(Fire(Gun)->Visible);
}

TEST_F(UnitImageTest, ThePlayerRammingAnEnemyDestroysItAtTheCostOfALife) {
  TPlayer& Ship = NewPlayer(100, 100);
  Ship.SetHealth(30);
  auto* ShipImage = Show<TPlayerImage>(Ship);
  std::vector<std::pair<int, int>> Lives;
  ShipImage->OnUnitLivesChanged = [&](TObject*, int Old, int New) { Lives.push_back({Old, New}); };
  TEnemy& Enemy = AddEnemy(*Stage, 110, 110);
  Enemy.SetScores(100);
  auto* EnemyImage = Show<TEnemyImage>(Enemy);
  Frame();
  EXPECT_EQ(Enemy.Health(), -1000);
  EXPECT_TRUE(Enemy.IsDead());
  EXPECT_FALSE(EnemyImage->Visible);
  EXPECT_FALSE(EnemyImage->Collidable);
  // Health -30 spends a life: 100, less the 30 carried over.
  EXPECT_EQ(Ship.Lives(), 1);
  EXPECT_EQ(Ship.Health(), 70);
  EXPECT_EQ(Lives, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(Ship.Scores(), 0);  // a ram credits nothing
  EXPECT_EQ(Ship.Frags(), 0);
  // Both losses of health flash where no hit has landed yet: the corner.
  ASSERT_EQ(ShipImage->Count(), 2);
  for (int I = 0; I < 2; ++I) {
    EXPECT_EQ(ShipImage->Items(I)->X, 0);
    EXPECT_EQ(ShipImage->Items(I)->Y, 0);
  }
}

TEST_F(UnitImageTest, TheExplosionIsCentredOnTheDeadUnitAndStaysThere) {
  TEnemy& Enemy = AddEnemy(*Stage, 0, 0);
  auto* Image = Show<TEnemyImage>(Enemy);
  int Exploded = 0;
  Image->OnExploded = [&](TObject* Sender) { Exploded += Sender == Image; };
  Enemy.ActionControl().SetPosition(101.5, 50.5);
  Frame();
  Enemy.SetHealth(-1000);
  EXPECT_EQ(Exploded, 1);
  ASSERT_EQ(Engine.Count(), 2);
  auto* Explosion = dynamic_cast<TSelfKillingSprite*>(Engine.Items(1));
  ASSERT_NE(Explosion, nullptr);
  // Rounded to even: (102, 50); centres 102 + 33 div 2 and 50 + 31 div 2.
  EXPECT_EQ(Explosion->X, 102 + 16 - ExplosionSize / 2);
  EXPECT_EQ(Explosion->Y, 50 + 15 - ExplosionSize / 2);
  EXPECT_EQ(Explosion->Z(), 4);
  EXPECT_FALSE(Explosion->Collidable);
  EXPECT_EQ(Explosion->Picture, ExplosionImageList->Items(0));

  // Four patterns at 0.3 a tick: the last one is reached in the ninth tick,
  // and the explosion goes at the start of the next frame.
  int Ended = 0;
  Explosion->OnAnimationEnd = [&](TObject*) { ++Ended; };
  Enemy.ActionControl().SetPosition(400, 400);
  for (int Tick = 1; Tick <= 8; ++Tick) Frame();
  EXPECT_EQ(Explosion->X, 98);
  EXPECT_FALSE(Explosion->MarkedDead());
  Frame();
  EXPECT_TRUE(Explosion->MarkedDead());
  EXPECT_EQ(Ended, 1);
  Frame();
  EXPECT_EQ(Engine.Count(), 1);  // the hidden image stays until the tree is emptied

  // An effect of a single pattern is on its last frame from the start.
  auto* Spark = new TSelfKillingSprite(&Engine);
  Spark->Picture = ShootsImageList->Items(0);
  Spark->FrameCount = 1;
  Spark->FrameSpeed = 0.2;
  Frame();
  EXPECT_TRUE(Spark->MarkedDead());
}

TEST_F(UnitImageTest, ADamageFlashFollowsItsImage) {
  TEnemy& Enemy = AddEnemy(*Stage, 200, 100);
  auto* Image = Show<TEnemyImage>(Enemy);
  int Damaged = 0;
  Image->OnDamaged = [&](TObject* Sender) { Damaged += Sender == Image; };
  TPlayer& Ship = NewPlayer(200, 300);
  TWeapon& Gun = AddWeapon(Ship, 15, 10, -190, 8, Still);
  Show<TPlayerImage>(Ship);
  TShootImage* Shot = Fire(Gun);
  Frame();
  EXPECT_EQ(Enemy.Health(), 25);
  EXPECT_EQ(Damaged, 1);
  EXPECT_TRUE(Shot->MarkedDead());
  EXPECT_TRUE(Shot->Unit()->IsDead());
  ASSERT_EQ(Image->Count(), 1);
  TSprite* Flash = Image->Items(0);
  EXPECT_EQ(Flash->X, 10);      // the shot's X less the enemy's
  EXPECT_EQ(Flash->Y, 10 - 5);  // and its Y, 5 higher
  EXPECT_EQ(Flash->Z(), 3);
  EXPECT_FALSE(Flash->Collidable);

  Enemy.ActionControl().SetPosition(230, 140);
  Frame();
  EXPECT_EQ(Flash->WorldX(), 240);
  EXPECT_EQ(Flash->WorldY(), 145);
}

TEST_F(UnitImageTest, AnInvulnerablePlayerLetsEnemyShotsFlyOn) {
  TPlayer& Ship = NewPlayer(100, 300);
  auto* ShipImage = Show<TPlayerImage>(Ship);
  ShipImage->Invulnerable = true;
  TEnemy& Enemy = AddEnemy(*Stage, 300, 100);
  TWeapon& Gun = AddWeapon(Enemy, 25, -190, 210, 4, Still);
  Show<TEnemyImage>(Enemy);
  TShootImage* Shot = Fire(Gun);
  Frame();
  EXPECT_EQ(Ship.Health(), 100);
  EXPECT_FALSE(Shot->MarkedDead());
  EXPECT_TRUE(Shot->Collidable);

  ShipImage->Invulnerable = false;
  Frame();
  EXPECT_EQ(Ship.Health(), 75);
  EXPECT_TRUE(Shot->MarkedDead());
  ASSERT_EQ(ShipImage->Count(), 1);
  EXPECT_EQ(ShipImage->Items(0)->X, 10);  // |shot's X - ship's X|
  EXPECT_EQ(ShipImage->Items(0)->Y, 10);
}

TEST_F(UnitImageTest, ThePlayersProbeStopsAtItsFirstContact) {
  TPlayer& Ship = NewPlayer(100, 300);
  TWeapon& Gun = AddWeapon(Ship, 20, 0, 0, 8, Still);
  Show<TPlayerImage>(Ship);
  TEnemy& Enemy = AddEnemy(*Stage, 300, 100);
  TWeapon& EnemyGun = AddWeapon(Enemy, 25, -190, 210, 4, Still);
  Show<TEnemyImage>(Enemy);
  TShootImage* Own = Fire(Gun);
  TShootImage* Hostile = Fire(EnemyGun);
  Frame();
  // The older shot, the player's own, ends the probe unhandled.
  EXPECT_EQ(Ship.Health(), 100);
  EXPECT_FALSE(Own->MarkedDead());
  EXPECT_FALSE(Hostile->MarkedDead());

  Own->Kill();
  Frame();
  EXPECT_EQ(Ship.Health(), 75);
  EXPECT_TRUE(Hostile->MarkedDead());
}

TEST_F(UnitImageTest, ThePlayerTakesTheBonusOfACarrierItTouches) {
  TPlayer& Ship = NewPlayer(100, 300);
  auto* ShipImage = Show<TPlayerImage>(Ship);
  ShipImage->Invulnerable = true;  // bonuses are taken all the same
  std::string Taken;
  Ship.OnSetBonus = [&](TObject*, TBonus* Bonus) { Taken = Bonus->ClassName(); };
  TBonusUnit& Carrier = AddCarrier(105, 305);
  Carrier.SetCarriedBonus(std::make_unique<THealthBonus>(nullptr));
  auto* Image = Show<TBonusImage>(Carrier);
  EXPECT_EQ(Image->Picture, BonusImageList->Items(6));
  EXPECT_EQ(Image->Z(), 4);
  Frame();
  EXPECT_EQ(Taken, "THealthBonus");
  EXPECT_EQ(Ship.Health(), 120);
  EXPECT_EQ(Carrier.CarriedBonus(), nullptr);
  EXPECT_TRUE(Carrier.IsDead());
  EXPECT_TRUE(Image->MarkedDead());
  EXPECT_FALSE(Image->Collidable);
}

TEST_F(UnitImageTest, AnImageFreedFirstLeavesNoHandlerOfItsOwnBehind) {
  TPlayer& Ship = NewPlayer(100, 300);
  TWeapon& Gun = AddWeapon(Ship, 20, 0, -20, 8, TDirection::Up);
  TWeapon& Rockets = AddWeapon(Ship, 50, 0, -20, 8, TDirection::Up);
  auto* Image = Show<TPlayerImage>(Ship);
  // An upgrade hands the handler on to a weapon that joins later.
  TWeapon& Upgrade = AddWeapon(Ship, 30, 0, -20, 8, TDirection::Up);
  Upgrade.OnShot = Gun.OnShot;
  // Someone else's handler stays.
  int Deaths = 0;
  Ship.OnDead = [&](TObject*) { ++Deaths; };
  delete Image;
  EXPECT_FALSE(Ship.OnMove);
  EXPECT_FALSE(Ship.OnDecreaseHealth);
  EXPECT_FALSE(Ship.OnLivesChanged);
  for (TWeapon* Weapon : {&Gun, &Rockets, &Upgrade}) {
    EXPECT_FALSE(Weapon->OnShot);
    EXPECT_EQ(Fire(*Weapon), nullptr);
  }
  Ship.ActionControl().SetPosition(120, 320);
  Ship.SetHealth(-1000);
  EXPECT_EQ(Deaths, 1);

  // An image that took the unit over keeps its handlers when the older one goes.
  TEnemy& Enemy = AddEnemy(*Stage, 300, 100);
  TWeapon& EnemyGun = AddWeapon(Enemy, 25, 0, 20, 4, TDirection::Down);
  auto* Old = Show<TEnemyImage>(Enemy);
  auto* New = Show<TEnemyImage>(Enemy);
  delete Old;
  EXPECT_NE(Fire(EnemyGun), nullptr);
  Enemy.ActionControl().SetPosition(310, 110);
  EXPECT_EQ(New->PosX, 310);
}

TEST_F(UnitImageTest, AUnitFreedFirstLeavesItsImageWithoutAUnit) {
  TEnemy& Enemy = AddEnemy(*Stage, 100, 100);
  TWeapon& Gun = AddWeapon(Enemy, 25, 0, 200, 4, Still);
  auto* Image = Show<TEnemyImage>(Enemy);
  TShootImage* Shot = Fire(Gun);
  Enemy.Kill();
  Stage->SetActive(true);
  Stage->Update(1);  // frees the enemy
  EXPECT_EQ(Image->Unit(), nullptr);
  Image->Explode();
  Image->ShowDamage();
  Frame();

  // The stage goes with its shot; the shot's image still ends when the
  // player's probe meets it, with no one to hit.
  TPlayer& Ship = NewPlayer(100, 300);
  auto* ShipImage = Show<TPlayerImage>(Ship);
  Stage.reset();
  EXPECT_EQ(Shot->Unit(), nullptr);
  Frame();
  EXPECT_TRUE(Shot->MarkedDead());
  EXPECT_EQ(Ship.Health(), 100);
  Player.reset();
  EXPECT_EQ(ShipImage->Unit(), nullptr);
  Frame();
  Engine.Clear();
}

TEST_F(UnitImageTest, ImagesRefuseUnitsTheyCannotShow) {
  TEnemy& Enemy = AddEnemy(*Stage, 0, 0);
  TWeapon& Gun = AddWeapon(Enemy, 1, 0, 0, 0, Still);
  Enemy.ImageIndex = 9;
  EXPECT_THROW(Show<TEnemyImage>(Enemy), EListError);
  Enemy.ImageIndex = EnemyPicture;
  auto* Odd = new TEnemyImage(&Engine);
  Odd->GraphicId = 7;
  EXPECT_EQ(ErrorOf([&] { Odd->SetUnit(&Enemy); }), "Invalid Graphic ID 7");

  // Only fighting units have weapons whose shots an image shows.
  TUnit Plain(nullptr);
  auto* Image = new TUnitImage(&Engine);
  EXPECT_THROW(Image->SetUnit(&Plain), EInvalidCast);
  TShoot Stray(Gun.Barrels(0));
  EXPECT_THROW(Image->ShowShot(&Stray), EInvalidCast);
}

}  // namespace
