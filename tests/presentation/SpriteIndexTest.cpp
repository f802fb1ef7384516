// The probe index must give exactly the contacts of the plain walk, in the
// same order, while sprites move, probe, create sprites, die and change
// their collidability in the middle of probes, and while advances and
// handlers move, resize, create and kill other sprites, or probe themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "presentation/Sprite.h"

using namespace zendrik;

namespace {

class TFuzzSprite;

// Everything one run shares: the random source whose draws follow the
// sequence of calls (so two runs agree only while their calls agree), and
// the record of every call.
struct TWorld {
  explicit TWorld(unsigned Seed) : Rng(Seed) {}
  int Uniform(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Rng); }
  bool Chance(int Percent) { return Uniform(0, 99) < Percent; }

  std::mt19937 Rng;
  std::vector<std::string> Log;
  int NextId = 0;
  TSpriteEngine* Engine = nullptr;
  std::vector<TFuzzSprite*> Sprites;  // every sprite alive, oldest first
  int Nesting = 0;                    // probes running inside handlers
};

class TFuzzSprite : public TSprite {
 public:
  TFuzzSprite(TSprite* Parent, TWorld& World) : TSprite(Parent), world_(World) {
    Id = World.NextId++;
    X = World.Uniform(-150, 950);
    Y = World.Uniform(-150, 750);
    Width = World.Uniform(-2, 60);  // a few empty and inverted rectangles too
    Height = World.Uniform(-2, 60);
    Collidable = World.Chance(85);
    Movable = World.Chance(95);
    Probes = World.Chance(60);
    VX = World.Uniform(-8, 8);
    VY = World.Uniform(-8, 8);
    World.Log.push_back("new " + std::to_string(Id) + " in " +
                        (Parent == World.Engine ? "root" : std::to_string(IdOf(Parent))));
    World.Sprites.push_back(this);
  }
  ~TFuzzSprite() override { std::erase(world_.Sprites, this); }

  int Id;
  bool Probes;
  int VX, VY;

  static int IdOf(TSprite* S) { return static_cast<TFuzzSprite*>(S)->Id; }

  void Advance(int Elapsed) override {
    X += VX * Elapsed;
    Y += VY * Elapsed;
    // A parent may carry its children along.
    if (Count() > 0 && world_.Chance(20)) Items(0)->X += 3;
    if (world_.Chance(3))
      new TFuzzSprite(world_.Chance(50) ? static_cast<TSprite*>(this) : world_.Engine, world_);
    // Others are moved, resized and killed from here too, even the whole tree.
    if (world_.Chance(15)) Meddle(*Someone());
    if (world_.Chance(1)) world_.Engine->Y += world_.Uniform(-3, 3);
    if (Probes) Probe();
  }

  bool AcceptsCollision(TSprite* Other) override {
    world_.Log.push_back("accept " + std::to_string(Id) + " " + std::to_string(IdOf(Other)));
    return (Id * 31 + IdOf(Other) * 7) % 5 != 0;
  }

  void HandleCollision(TSprite* Other, bool& Done) override {
    world_.Log.push_back("hit " + std::to_string(Id) + " " + std::to_string(IdOf(Other)));
    // Sprites created here are placed on the one they stand for.
    auto Over = [&](TSprite* Parent, TSprite* Target) {
      auto* S = new TFuzzSprite(Parent, world_);
      S->X = Target->WorldX() - Parent->WorldX();
      S->Y = Target->WorldY() - Parent->WorldY();
    };
    TSprite* OtherParent = Other->Parent();
    switch (world_.Uniform(0, 14)) {
      case 0:
        Done = true;
        break;
      case 1:
        Other->Collidable = false;
        break;
      case 2:
        Collidable = false;
        break;
      case 3:
        MarkDead();
        break;
      case 4:
        Other->MarkDead();
        break;
      case 5:
        Over(Other, Other);
        break;
      case 6:
        Over(this, Other);
        break;
      case 7:
        Over(OtherParent, Other);
        break;
      case 8:
        if (OtherParent != world_.Engine) OtherParent->Collidable = !OtherParent->Collidable;
        break;
      case 9:  // pushed away, with its subtree
        Other->X += world_.Uniform(-60, 60);
        Other->Y += world_.Uniform(-60, 60);
        break;
      case 10:  // someone else brought onto the probe, to be met later in the walk or not
        if (TFuzzSprite* S = Someone(); S != this) {
          S->X = WorldX() - S->Parent()->WorldX();
          S->Y = WorldY() - S->Parent()->WorldY();
        }
        break;
      case 11:
        Meddle(*Other);
        break;
      case 12:
        if (OtherParent != world_.Engine) Meddle(*OtherParent);
        break;
      case 13:  // a probe inside the probe
        if (world_.Nesting == 0) {
          ++world_.Nesting;
          static_cast<TFuzzSprite*>(Other)->Probe();
          --world_.Nesting;
        }
        break;
      default:
        break;
    }
  }

 private:
  TFuzzSprite* Someone() {
    return world_.Sprites[static_cast<size_t>(
        world_.Uniform(0, static_cast<int>(world_.Sprites.size()) - 1))];
  }
  // Moves, resizes or kills S.
  void Meddle(TSprite& S) {
    switch (world_.Uniform(0, 3)) {
      case 0:
        S.X += world_.Uniform(-200, 200);
        S.Y += world_.Uniform(-200, 200);
        break;
      case 1:
        S.Width = world_.Uniform(-2, 120);
        S.Height = world_.Uniform(-2, 120);
        break;
      case 2:
        S.MarkDead();
        break;
      default:
        S.X = world_.Uniform(-150, 950);
        break;
    }
  }
  void Probe() {
    const int Hits = CheckCollisions();
    world_.Log.push_back("probe " + std::to_string(Id) + " " + std::to_string(Hits));
  }

  TWorld& world_;
};

// Runs a random world for some frames and returns its record.
std::vector<std::string> RunWorld(unsigned Seed, bool Indexed) {
  TWorld World(Seed);
  TDXSurface Surface(800, 600);
  TSpriteEngine Engine;
  Engine.SetSurface(&Surface);
  Engine.SpatialIndex = Indexed;
  World.Engine = &Engine;
  for (int I = 0; I < 250; ++I) {
    auto* S = new TFuzzSprite(&Engine, World);
    if (World.Chance(30)) {
      for (int J = World.Uniform(1, 3); J > 0; --J) {
        auto* C = new TFuzzSprite(S, World);
        C->X = World.Uniform(-20, 40);
        C->Y = World.Uniform(-20, 40);
        if (World.Chance(30)) new TFuzzSprite(C, World);
      }
    }
  }
  for (int Frame = 0; Frame < 30; ++Frame) {
    Engine.FreeDeadSprites();
    Engine.Move(1 + Frame % 2);
    // Between frames the game adds sprites and revives some.
    for (int I = World.Uniform(0, 10); I > 0; --I) new TFuzzSprite(&Engine, World);
    if (Engine.Count() > 0) Engine.Items(World.Uniform(0, Engine.Count() - 1))->Collidable = true;
    World.Log.push_back("frame " + std::to_string(Engine.SpriteCount()));
  }
  return World.Log;
}

}  // namespace

TEST(SpriteIndexTest, IndexedProbesMatchTheWalkContactForContact) {
  for (unsigned Seed : {1u, 2u, 3u}) {
    const std::vector<std::string> Plain = RunWorld(Seed, false);
    const std::vector<std::string> Indexed = RunWorld(Seed, true);
    size_t Hits = 0;
    for (const std::string& Line : Plain) Hits += Line.rfind("hit ", 0) == 0;
    // The world is busy enough to mean something.
    EXPECT_GT(Hits, 300u) << Seed;
    for (size_t I = 0; I < std::min(Plain.size(), Indexed.size()); ++I) {
      ASSERT_EQ(Plain[I], Indexed[I]) << "seed " << Seed << " entry " << I;
    }
    ASSERT_EQ(Plain.size(), Indexed.size()) << Seed;
  }
}
