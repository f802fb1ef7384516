// One whole frame of the sprite engine as the game runs it: free the dead,
// top the playfield up again (the model's new shots and enemies), move the
// tree while every collidable image probes, and draw it to the back buffer.
// The mix is mostly small fast shots, some pixel-exact enemies that are shot
// down and explode, the player, the sky and the cockpit frame.
//
// The engine is measured twice: with plain sprites that stand in for the
// game's images, and with the game's own images showing units of a stage of
// the model, where the frame also runs the stage's step.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/Enemy.h"
#include "core/Player.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "platform/DXDraw.h"
#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "presentation/Scenery.h"
#include "presentation/Scheme.h"
#include "presentation/UnitImage.h"

using namespace zendrik;

namespace {

constexpr uint32_t Key = 0x00FF00;

// The pictures, in the lists the graphic scheme maps its identifiers to.
struct TArt {
  TArt() : List(&Draw), Damages(&Draw), Explosions(&Draw), Shots(&Draw), Units(&Draw) {
    Draw.Initialize();
    Shot = Add(Shots, 6, 14, 6, 14, [](int X, int Y, int) {
      const double DX = (X - 2.5) / 3, DY = (Y - 6.5) / 7;
      return DX * DX + DY * DY <= 1 ? 0x40FFFFu : Key;
    });
    Enemy = Add(Units, 160, 40, 40, 40, [](int X, int Y, int Pattern) {
      const double R = 14 + Pattern * 2, DX = X - 19.5, DY = Y - 19.5;
      return DX * DX + DY * DY <= R * R ? 0x2020C0u : Key;
    });
    Player = Add(Units, 48, 48, 48, 48,
                 [](int X, int Y, int) { return std::abs(X - 24) * 2 <= Y ? 0xC0C0C0u : Key; });
    Explosion = Add(Explosions, 384, 48, 48, 48, [](int X, int Y, int Pattern) {
      const double R = 3 + Pattern * 3, DX = X - 23.5, DY = Y - 23.5;
      return DX * DX + DY * DY <= R * R ? 0x0080FFu : Key;
    });
    Flash = Add(Damages, 24, 8, 8, 8, [](int X, int Y, int) {
      return (X - 3.5) * (X - 3.5) + (Y - 3.5) * (Y - 3.5) <= 12 ? 0xFFFFFFu : Key;
    });
    Sky = Add(List, 64, 64, 64, 64,
              [](int X, int Y, int) { return (X * 7 + Y * 13) % 97 == 0 ? 0xFFFFFFu : 0x200808u; });
    Frame = Add(List, 800, 600, 800, 600,
                [](int X, int Y, int) { return X < 20 || X >= 780 || Y >= 560 ? 0x505050u : Key; });
  }

  // Colour(x, y, pattern) in pattern coordinates.
  static TPictureCollectionItem* Add(TDXImageList& List, int Width, int Height, int PatternWidth,
                                     int PatternHeight, uint32_t (*Colour)(int, int, int)) {
    auto Picture = std::make_unique<TDXSurface>(Width, Height, 32);
    for (int Y = 0; Y < Height; ++Y) {
      for (int X = 0; X < Width; ++X) {
        const int Pattern = X / PatternWidth;
        Picture->FillRect({X, Y, X + 1, Y + 1},
                          Colour(X % PatternWidth, Y % PatternHeight, Pattern));
      }
    }
    TPictureCollectionItem* Item = List.Add();
    Item->PatternWidth = PatternWidth;
    Item->PatternHeight = PatternHeight;
    Item->SetTransparentColor(Key);
    Item->SetPicture(std::move(Picture));
    return Item;
  }

  TDXDraw Draw;
  TDXImageList List, Damages, Explosions, Shots, Units;
  TPictureCollectionItem *Shot, *Enemy, *Player, *Explosion, *Flash, *Sky, *Frame;
};

// Every image of a unit probes the tree once per frame from its new place.
// Alive counts the images of its kind that are not dead yet.
class TUnitSprite : public TImageSprite {
 public:
  TUnitSprite(TSprite* Parent, TPictureCollectionItem* Item, double VX, double VY, int& Alive)
      : TImageSprite(Parent), VX(VX), VY(VY), alive_(Alive) {
    ++alive_;
    Picture = Item;
    Width = Item->Width();
    Height = Item->Height();
    FrameCount = Item->PatternCount();
    FrameLoop = true;
    FrameSpeed = 0.1;
    SetZ(2);
  }
  void Advance(int Elapsed) override {
    TImageSprite::Advance(Elapsed);
    X += VX * Elapsed;
    Y += VY * Elapsed;
    if (Y < -20 || Y > 800) {
      Kill();
      return;
    }
    CheckCollisions();
  }
  void Kill() {
    if (!MarkedDead()) --alive_;
    Collidable = false;
    MarkDead();
  }
  double VX, VY;

 private:
  int& alive_;
};

class TShotSprite : public TUnitSprite {
 public:
  TShotSprite(TSprite* Parent, TPictureCollectionItem* Item, bool FromPlayer, int& Alive)
      : TUnitSprite(Parent, Item, 0, FromPlayer ? -6 : 3, Alive), FromPlayer(FromPlayer) {}
  bool FromPlayer;
};

class TEffectSprite : public TImageSprite {
 public:
  TEffectSprite(TSprite* Parent, TPictureCollectionItem* Item) : TImageSprite(Parent) {
    Picture = Item;
    Width = Item->Width();
    Height = Item->Height();
    FrameCount = Item->PatternCount();
    FrameSpeed = 0.3;
    Collidable = false;
    SetZ(4);
  }
  void Advance(int Elapsed) override {
    TImageSprite::Advance(Elapsed);
    if (FrameSpeed == 0) MarkDead();
  }
};

class TEnemySprite : public TUnitSprite {
 public:
  TEnemySprite(TSprite* Parent, TPictureCollectionItem* Item, TPictureCollectionItem* Boom,
               int& Alive)
      : TUnitSprite(Parent, Item, 0, 0.4, Alive), boom_(Boom) {
    PixelExact = true;
  }
  void HandleCollision(TSprite* Other, bool& Done) override {
    auto* Shot = dynamic_cast<TShotSprite*>(Other);
    if (Shot && Shot->FromPlayer) {
      Shot->Kill();
      if (--Health == 0) {
        Visible = false;
        Kill();
        auto* Boom = new TEffectSprite(Parent(), boom_);
        Boom->X = X - 4;
        Boom->Y = Y - 4;
      }
    }
    Done = true;
  }
  int Health = 3;

 private:
  TPictureCollectionItem* boom_;
};

class TPlayerSprite : public TUnitSprite {
 public:
  using TUnitSprite::TUnitSprite;
  void HandleCollision(TSprite* Other, bool& Done) override {
    auto* Shot = dynamic_cast<TShotSprite*>(Other);
    if (Shot && !Shot->FromPlayer) Shot->Kill();
    Done = true;
  }
};

// The playfield with Count unit images, kept at that count from frame to
// frame: nine in ten are shots, one in ten an enemy.
class TField {
 public:
  TField(TArt& Art, int Count, bool Indexed) : art_(Art), count_(Count), rng_(42) {
    Engine.SetSurface(Art.Draw.Surface());
    Engine.SpatialIndex = Indexed;
    auto* Sky = new TBackground(&Engine);
    Sky->Picture = Art.Sky;
    Sky->SetGridSize(1, 1);
    Sky->Wrap = true;
    auto* Frame = new TGameBase(&Engine);
    Frame->Picture = Art.Frame;
    Frame->Width = 800;
    Frame->Height = 600;
    Frame->SetZ(5);
    auto* Player = new TPlayerSprite(&Engine, Art.Player, 0, 0, players_);
    Player->X = 376;
    Player->Y = 500;
    TopUp();
  }

  void TopUp() {
    std::uniform_real_distribution<double> Across(0, 780), Down(0, 560);
    while (enemies_ < count_ / 10) {
      auto* E = new TEnemySprite(&Engine, art_.Enemy, art_.Explosion, enemies_);
      E->X = Across(rng_);
      E->Y = Down(rng_) * 0.6;
    }
    while (shots_ < count_ - count_ / 10) {
      const bool FromPlayer = rng_() % 2 == 0;
      auto* S = new TShotSprite(&Engine, art_.Shot, FromPlayer, shots_);
      S->X = Across(rng_);
      S->Y = Down(rng_);
    }
  }

  void Frame() {
    Engine.FreeDeadSprites();
    TopUp();
    Engine.Move(1);
    Engine.DrawAll();
  }

  TSpriteEngine Engine;

 private:
  TArt& art_;
  int count_;
  std::mt19937 rng_;
  int enemies_ = 0, shots_ = 0, players_ = 0;
};

// The same playfield shown by the game's images: enemies and the player of a
// stage, each with its image, and shots fired by their barrels, whose images
// the shooters' images create. The frame runs the stage's step between the
// move and the draw, as the main window does; the stage moves the units, the
// images follow them and probe, and the model answers the hits.
class TGameField {
 public:
  TGameField(TArt& Art, int Count) : count_(Count), rng_(42) {
    DamageImageList = &Art.Damages;
    ExplosionImageList = &Art.Explosions;
    ShootsImageList = &Art.Shots;
    UnitsImageList = &Art.Units;
    engine_.SetSurface(Art.Draw.Surface());
    auto* Sky = new TBackground(&engine_);
    Sky->Picture = Art.Sky;
    Sky->SetGridSize(1, 1);
    Sky->Wrap = true;
    auto* Frame = new TGameBase(&engine_);
    Frame->Picture = Art.Frame;
    Frame->Width = 800;
    Frame->Height = 600;
    Frame->SetZ(5);
    stage_.FieldRect = {-200, -200, 900, 700};
    stage_.OnAddUnit = [this](TStage*, TUnit* Unit) { UnitAdded(Unit); };
    stage_.SetActive(true);
    player_.ImageIndex = 1;
    player_.SetHealth(1000000000);  // lives through any run
    player_.SetX(376);
    player_.SetY(500);
    player_.SetOwnerStage(&stage_);
    AddGun(player_, TDirection::Up, 6);
    auto* Ship = new TPlayerImage(&engine_);
    Ship->FirstFrame = 0;  // one picture, no steering frames
    Ship->FrameCount = 1;
    Ship->SetUnit(&player_);
    TopUp();
  }

  void TopUp() {
    std::uniform_real_distribution<double> Across(0, 780), Down(0, 560);
    while (enemies_ < count_ / 10) {
      auto* Enemy = new TEnemy(nullptr);
      Enemy->SetHealth(3);
      Enemy->ActionControl().Commands = {{1000000, TDirection::Down}};
      Enemy->SetSpeedY(0.4);
      Enemy->SetX(static_cast<int>(Across(rng_)));
      Enemy->SetY(static_cast<int>(Down(rng_) * 0.6));
      AddGun(*Enemy, TDirection::Down, 3);
      stage_.AddUnit(Enemy);
      enemyUnits_.push_back(Enemy);
    }
    while (shots_ < count_ - count_ / 10) {
      TCustomUnit* Shooter = &player_;
      if (rng_() % 2 == 1 && !enemyUnits_.empty()) {
        TCustomUnit* Enemy = enemyUnits_[rng_() % enemyUnits_.size()];
        if (!Enemy->IsDead()) Shooter = Enemy;
      }
      Shooter->CurrentWeapon()->Barrels(0)->Fire();
      lastShot_->ActionControl().SetPosition(Across(rng_), Down(rng_));
    }
  }

  void Frame() {
    engine_.FreeDeadSprites();
    TopUp();
    engine_.Move(1);
    stage_.Update(1);
    engine_.DrawAll();
  }

  int SpriteCount() const { return engine_.SpriteCount(); }

 private:
  static void AddGun(TCustomUnit& Unit, TDirection Direction, double Speed) {
    auto* Gun = new TWeapon;
    Gun->Damage = 1;
    Gun->SetAmmo(1);
    TBarrel& Barrel = Gun->AddBarrel();
    Barrel.ShotSpeedY = Speed;
    Barrel.Commands = {{1000000, Direction}};
    Unit.Weapons().Add(Gun);
  }

  // Counts the units until the stage frees them, as the shell would give
  // each its image.
  void UnitAdded(TUnit* Unit) {
    if (Unit->IsShot()) {
      ++shots_;
      lastShot_ = Unit;
      Unit->OnDestroy = [this](TObject*) { --shots_; };
      return;
    }
    ++enemies_;
    auto* Image = new TEnemyImage(&engine_);
    Image->SetUnit(Unit);
    Unit->OnDestroy = [this](TObject* Sender) {
      --enemies_;
      std::erase(enemyUnits_, static_cast<TCustomUnit*>(Sender));
    };
  }

  // The counts go before the stage, whose units report their end to them.
  int count_;
  std::mt19937 rng_;
  int enemies_ = 0, shots_ = 0;
  std::vector<TCustomUnit*> enemyUnits_;
  TUnit* lastShot_ = nullptr;
  TStage stage_;
  TPlayer player_{nullptr};
  TSpriteEngine engine_;  // emptied before the units go
};

TArt& Art() {
  static TArt Instance;
  return Instance;
}

void EngineFrame(benchmark::State& State, bool Indexed) {
  TField Field(Art(), static_cast<int>(State.range(0)), Indexed);
  // Let the field settle into its steady mix of shots, hits and explosions.
  for (int I = 0; I < 20; ++I) Field.Frame();
  for (auto _ : State) Field.Frame();
  State.counters["sprites"] = Field.Engine.SpriteCount();
}

void BM_EngineFrame(benchmark::State& State) { EngineFrame(State, true); }
void BM_EngineFrameWithoutIndex(benchmark::State& State) { EngineFrame(State, false); }

void BM_GameImagesFrame(benchmark::State& State) {
  GraphicSchemeClass = SchemeClassOf<TGraphicScheme, TZKGraphicScheme>("TZKGraphicScheme");
  TGameField Field(Art(), static_cast<int>(State.range(0)));
  for (int I = 0; I < 20; ++I) Field.Frame();
  for (auto _ : State) Field.Frame();
  State.counters["sprites"] = Field.SpriteCount();
}

}  // namespace

BENCHMARK(BM_EngineFrame)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameWithoutIndex)
    ->Arg(50)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameImagesFrame)
    ->Arg(50)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // Headless: the back buffer is all the frame needs.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
