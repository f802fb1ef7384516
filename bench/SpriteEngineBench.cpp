// One whole frame of the sprite engine as the game runs it: free the dead,
// top the playfield up again (the model's new shots and enemies), move the
// tree while every collidable image probes, and draw it to the back buffer.
// The mix is mostly small fast shots, some pixel-exact enemies that are shot
// down and explode, the player, the sky and the cockpit frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/DXDraw.h"
#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "presentation/Scenery.h"

using namespace zendrik;

namespace {

constexpr uint32_t Key = 0x00FF00;

struct TArt {
  TArt() : List(&Draw) {
    Draw.Initialize();
    Shot = Add(6, 14, 6, 14, [](int X, int Y, int) {
      const double DX = (X - 2.5) / 3, DY = (Y - 6.5) / 7;
      return DX * DX + DY * DY <= 1 ? 0x40FFFFu : Key;
    });
    Enemy = Add(160, 40, 40, 40, [](int X, int Y, int Pattern) {
      const double R = 14 + Pattern * 2, DX = X - 19.5, DY = Y - 19.5;
      return DX * DX + DY * DY <= R * R ? 0x2020C0u : Key;
    });
    Player = Add(48, 48, 48, 48,
                 [](int X, int Y, int) { return std::abs(X - 24) * 2 <= Y ? 0xC0C0C0u : Key; });
    Explosion = Add(384, 48, 48, 48, [](int X, int Y, int Pattern) {
      const double R = 3 + Pattern * 3, DX = X - 23.5, DY = Y - 23.5;
      return DX * DX + DY * DY <= R * R ? 0x0080FFu : Key;
    });
    Sky = Add(64, 64, 64, 64,
              [](int X, int Y, int) { return (X * 7 + Y * 13) % 97 == 0 ? 0xFFFFFFu : 0x200808u; });
    Frame = Add(800, 600, 800, 600,
                [](int X, int Y, int) { return X < 20 || X >= 780 || Y >= 560 ? 0x505050u : Key; });
  }

  // Colour(x, y, pattern) in pattern coordinates.
  TPictureCollectionItem* Add(int Width, int Height, int PatternWidth, int PatternHeight,
                              uint32_t (*Colour)(int, int, int)) {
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
  TDXImageList List;
  TPictureCollectionItem *Shot, *Enemy, *Player, *Explosion, *Sky, *Frame;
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

}  // namespace

BENCHMARK(BM_EngineFrame)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameWithoutIndex)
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
