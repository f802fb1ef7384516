// The five picture lists of the graphic scheme, small and drawn in code, and
// the pieces of the model that unit images show: a stage, fighting units
// with weapons, and the manual clock their cooldowns run on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/Enemy.h"
#include "core/Player.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "platform/DXDraw.h"
#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "presentation/Scheme.h"
#include "support/Clock.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

namespace zendrik::test {

// Sizes of the pictures, one pattern each unless said otherwise.
constexpr int FlashSize = 8;       // 3 patterns
constexpr int ExplosionSize = 40;  // 4 patterns
constexpr int ShotWidth = 4, ShotHeight = 8;
constexpr int EnemyWidth = 33, EnemyHeight = 31;    // an ellipse, transparent corners
constexpr int PlayerSize = 32;                      // 6 patterns: 4 and 5 steer
constexpr int CarrierSize = 16;                     // one item per bonus picture
constexpr int EnemyPicture = 0, PlayerPicture = 1;  // in the units' list
constexpr int CarrierPictures = 7;

class TSchemeLists {
 public:
  static constexpr uint32_t Key = 0x00FF00;  // the transparent colour

  TSchemeLists() {
    Draw.Initialize();
    TDXImageList** Slots[] = {&DamageImageList, &ExplosionImageList, &ShootsImageList,
                              &UnitsImageList, &BonusImageList};
    for (int I = 0; I < 5; ++I) {
      Lists[I] = std::make_unique<TDXImageList>(&Draw);
      *Slots[I] = Lists[I].get();
    }
    Add(*Lists[0], FlashSize, FlashSize, 3, Solid(0xFFFFFF));
    Add(*Lists[1], ExplosionSize, ExplosionSize, 4, Solid(0x0080FF));
    Add(*Lists[2], ShotWidth, ShotHeight, 1, Solid(0x40FFFF));
    Add(*Lists[3], EnemyWidth, EnemyHeight, 1, [](int X, int Y) {
      const double DX = (X - 16.0) / 16.5, DY = (Y - 15.0) / 15.5;
      return DX * DX + DY * DY <= 1 ? 0x2020C0u : Key;
    });
    Add(*Lists[3], PlayerSize, PlayerSize, 6, Solid(0xC0C0C0));
    for (int I = 0; I < CarrierPictures; ++I)
      Add(*Lists[4], CarrierSize, CarrierSize, 1, Solid(0x00C000));
    // The program's one lookup is made from this class at its first use.
    savedClass_ = GraphicSchemeClass;
    GraphicSchemeClass = SchemeClassOf<TGraphicScheme, TZKGraphicScheme>("TZKGraphicScheme");
  }
  ~TSchemeLists() {
    GraphicSchemeClass = savedClass_;
    DamageImageList = ExplosionImageList = ShootsImageList = UnitsImageList = BonusImageList =
        nullptr;
  }

  TDXDraw Draw;
  std::unique_ptr<TDXImageList> Lists[5];

 private:
  static std::function<uint32_t(int, int)> Solid(uint32_t Colour) {
    return [Colour](int, int) { return Colour; };
  }
  // Patterns of Width × Height side by side, each drawn by Colour.
  static void Add(TDXImageList& List, int Width, int Height, int Patterns,
                  const std::function<uint32_t(int, int)>& Colour) {
    auto Picture = std::make_unique<TDXSurface>(Width * Patterns, Height, 32);
    for (int Y = 0; Y < Height; ++Y) {
      for (int X = 0; X < Width * Patterns; ++X) {
        Picture->FillRect({X, Y, X + 1, Y + 1}, Colour(X % Width, Y));
      }
    }
    TPictureCollectionItem* Item = List.Add();
    Item->PatternWidth = Width;
    Item->PatternHeight = Height;
    Item->SetTransparentColor(Key);
    Item->SetPicture(std::move(Picture));
  }

  TGraphicSchemeClass savedClass_;
};

// A weapon of Damage with one barrel at (OffsetX, OffsetY) from its unit,
// whose shots fly SpeedY pixels a tick along Directions.
inline TWeapon& AddWeapon(TCustomUnit& Unit, int Damage, int OffsetX, int OffsetY, double SpeedY,
                          TDirections Directions, uint16_t Rate = 600) {
  auto* Weapon = new TWeapon;
  Weapon->Damage = Damage;
  Weapon->SetRate(Rate);
  Weapon->SetAmmo(1);
  TBarrel& Barrel = Weapon->AddBarrel();
  Barrel.OffsetX = OffsetX;
  Barrel.OffsetY = OffsetY;
  Barrel.ShotSpeedY = SpeedY;
  Barrel.Commands = {{1000, Directions}};
  Unit.Weapons().Add(Weapon);
  return *Weapon;
}

// An enemy at (X, Y) standing still, in no stage yet.
inline TEnemy* NewEnemy(int X, int Y, int Health = 40) {
  auto* Enemy = new TEnemy(nullptr);
  Enemy->ImageIndex = EnemyPicture;
  Enemy->MaxHealth = Health;
  Enemy->SetHealth(Health);
  Enemy->SetSpeedX(0);
  Enemy->SetSpeedY(0);
  Enemy->SetX(X);
  Enemy->SetY(Y);
  return Enemy;
}

// An enemy of the stage, active at once.
inline TEnemy& AddEnemy(TStage& Stage, int X, int Y, int Health = 40) {
  TEnemy* Enemy = NewEnemy(X, Y, Health);
  Stage.AddUnit(Enemy);
  return *Enemy;
}

// The player, in Stage but in none of its lists, at (X, Y).
inline std::unique_ptr<TPlayer> MakePlayer(TStage& Stage, int X, int Y) {
  auto Player = std::make_unique<TPlayer>(nullptr);
  Player->ImageIndex = PlayerPicture;
  Player->Name = "Player";
  Player->MaxLives = 3;
  Player->SetLives(2);
  Player->SetHealth(100);
  Player->SetX(X);
  Player->SetY(Y);
  Player->SetOwnerStage(&Stage);
  return Player;
}

// The manual clock for weapons' cooldowns and stage ticks, and a fixed
// random sequence for enemies' fire.
class TManualTime {
 public:
  TManualTime() : previous_(MainClock()) {
    SetMainClock(Clock);
    RandSeed(1);
  }
  ~TManualTime() { SetMainClock(previous_); }
  // Lets Ms milliseconds pass, ticking every due timer.
  void Run(uint64_t Ms) { MainTimerQueue().RunUntil(Clock, Clock.NowMs() + Ms); }

  TManualClock Clock{1000};

 private:
  const TClock& previous_;
};

}  // namespace zendrik::test
