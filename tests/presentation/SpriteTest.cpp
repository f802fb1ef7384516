#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpriteFixtures.h"
#include "TestHelpers.h"
#include "platform/Surface.h"
#include "presentation/DXSpriteEngine.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

using TLog = std::vector<std::string>;

std::vector<std::string> Names(const std::vector<TSprite*>* List) {
  std::vector<std::string> Result;
  if (List) {
    for (TSprite* S : *List) Result.push_back(TLogSprite::NameOf(S));
  }
  return Result;
}

class SpriteTest : public ::testing::Test {
 protected:
  SpriteTest() : Surface(100, 100) { Engine.SetSurface(&Surface); }

  TLogSprite* Add(TSprite* Parent, const std::string& Name, int X = 0, int Y = 0, int Size = 10) {
    return new TLogSprite(Parent, Name, Log, X, Y, Size);
  }

  TLog Log;
  TDXSurface Surface;
  TSpriteEngine Engine;
};

}  // namespace

TEST_F(SpriteTest, TreeLinksCountsAndFreesItsSprites) {
  EXPECT_EQ(Engine.Engine(), nullptr);
  EXPECT_EQ(Engine.Width, 100);
  TLogSprite* A = Add(&Engine, "a", 5, 7);
  TLogSprite* B = Add(A, "b", 1, 2);
  EXPECT_EQ(A->Engine(), &Engine);
  EXPECT_EQ(B->Engine(), &Engine);
  EXPECT_EQ(B->WorldX(), 6);
  EXPECT_EQ(B->WorldY(), 9);
  EXPECT_EQ(Engine.SpriteCount(), 2);

  // The child lists exist only while there are children.
  EXPECT_EQ(B->Children(), nullptr);
  EXPECT_EQ(B->DrawOrder(), nullptr);
  EXPECT_EQ(ErrorOf([&] { B->Items(3); }), "Index of the list exceeds the range. (3)");
  EXPECT_EQ(A->Items(0), B);
  EXPECT_THROW(A->Items(1), EListError);

  delete B;
  EXPECT_EQ(A->Children(), nullptr);
  EXPECT_EQ(Engine.SpriteCount(), 1);
  Add(A, "c");
  Add(A, "d");
  Engine.Clear();
  EXPECT_EQ(Engine.SpriteCount(), 0);
  EXPECT_EQ(Engine.Count(), 0);
}

TEST_F(SpriteTest, EqualDepthsDrawTheNewestUnderneath) {
  Add(&Engine, "old");
  Add(&Engine, "new");
  TLogSprite* Top = Add(&Engine, "top");
  Top->SetZ(1);
  TLogSprite* Low = Add(&Engine, "low");
  Low->SetZ(-1);
  EXPECT_EQ(Names(Engine.DrawOrder()), (TLog{"low", "new", "old", "top"}));
  EXPECT_EQ(Names(Engine.Children()), (TLog{"old", "new", "top", "low"}));

  // Setting the depth it already has changes nothing; a real change sorts it
  // in again beneath the siblings of its new depth.
  Top->SetZ(1);
  EXPECT_EQ(Names(Engine.DrawOrder()), (TLog{"low", "new", "old", "top"}));
  Low->SetZ(0);
  EXPECT_EQ(Names(Engine.DrawOrder()), (TLog{"low", "new", "old", "top"}));
  Top->SetZ(0);
  EXPECT_EQ(Names(Engine.DrawOrder()), (TLog{"top", "low", "new", "old"}));

  Engine.DrawAll();
  EXPECT_EQ(Log, (TLog{"render top", "render low", "render new", "render old"}));
}

TEST_F(SpriteTest, DrawShowsParentsBeneathChildrenAndSkipsHiddenOrOffSurfaceSprites) {
  TLogSprite* Parent = Add(&Engine, "parent");
  Parent->SetZ(5);
  Add(Parent, "child")->SetZ(-5);
  Add(&Engine, "hidden")->Visible = false;
  Add(Add(&Engine, "off", -10, 0), "inside", 10, 0);  // right edge on the surface's left
  Add(&Engine, "corner", 99, 99);
  Engine.DrawAll();
  EXPECT_EQ(Log, (TLog{"render corner", "render inside", "render parent", "render child"}));
  EXPECT_EQ(Engine.DrawnCount(), 4);

  // Without a surface rectangle nothing is on the surface.
  Log.clear();
  TSpriteEngine Bare;
  Add(&Bare, "x");
  Bare.DrawAll();
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Bare.DrawnCount(), 0);
}

TEST_F(SpriteTest, MoveSkipsStillSubtreesAndNewSpritesWaitForTheNextFrame) {
  TLogSprite* A = Add(&Engine, "a");
  Add(A, "a1");
  TLogSprite* Still = Add(&Engine, "still");
  Still->Movable = false;
  Add(Still, "still1");
  A->OnAdvance = [&](int) {
    if (Engine.Count() == 2) Add(&Engine, "late");
  };
  Engine.Move(3);
  EXPECT_EQ(Log, (TLog{"advance a", "advance a1"}));
  Log.clear();
  Engine.Move(1);
  EXPECT_EQ(Log, (TLog{"advance a", "advance a1", "advance late"}));
}

TEST_F(SpriteTest, MarkDeadQueuesOnceAndFreeingAParentDequeuesItsChild) {
  TLogSprite* Parent = Add(&Engine, "parent");
  TLogSprite* Child = Add(Parent, "child");
  TLogSprite* Other = Add(&Engine, "other");
  Child->MarkDead();
  Child->MarkDead();
  Other->MarkDead();
  EXPECT_EQ(Names(&Engine.DeadSprites()), (TLog{"child", "other"}));

  // Marked sprites stay in the tree, moved and drawn, until freed.
  Engine.Move(1);
  Engine.DrawAll();
  EXPECT_EQ(Engine.DrawnCount(), 3);

  delete Parent;
  EXPECT_EQ(Names(&Engine.DeadSprites()), (TLog{"other"}));
  Engine.FreeDeadSprites();
  EXPECT_TRUE(Engine.DeadSprites().empty());
  EXPECT_EQ(Engine.SpriteCount(), 0);

  // A root has no engine to queue it.
  TSpriteEngine Root;
  Root.MarkDead();
  EXPECT_FALSE(Root.MarkedDead());
}

// The probe runs either on its own or, with the index, inside the move pass.
class ProbeTest : public SpriteTest, public ::testing::WithParamInterface<bool> {
 protected:
  int Probe(TLogSprite* Probe) {
    if (!GetParam()) return Probe->CheckCollisions();
    Probe->ProbeInAdvance = true;
    Engine.Move(1);
    Probe->ProbeInAdvance = false;
    return Probe->LastHits;
  }
  std::vector<std::string> Hits() const {
    std::vector<std::string> Result;
    for (const std::string& Line : Log) {
      if (Line.rfind("hit ", 0) == 0) Result.push_back(Line);
    }
    return Result;
  }
};

INSTANTIATE_TEST_SUITE_P(Walk, ProbeTest, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Indexed" : "Plain"; });

TEST_P(ProbeTest, ContactsFollowTheTreeAndNonCollidableSpritesHideTheirSubtrees) {
  TLogSprite* P = Add(&Engine, "p", 50, 50);
  TLogSprite* A = Add(&Engine, "a", 0, 0, 200);
  Add(A, "a1", 52, 52, 2);
  TLogSprite* Off = Add(&Engine, "off", 0, 0, 200);
  Off->Collidable = false;
  Add(Off, "off1", 52, 52);
  Add(&Engine, "far", 80, 80);
  TLogSprite* Last = Add(&Engine, "edge", 60, 55);  // left edge on the probe's right edge
  Add(Last, "edge1", -5, 0);
  Add(P, "own", 0, 0);
  EXPECT_EQ(Probe(P), 4);
  EXPECT_EQ(Hits(), (TLog{"hit p own", "hit p a", "hit p a1", "hit p edge1"}));
  EXPECT_EQ(Engine.ProbeSprite(), P);
  EXPECT_EQ(Engine.ProbeRect(), (TRect{50, 50, 60, 60}));
}

TEST_P(ProbeTest, AProbeStopsAtItsFirstAcceptedContact) {
  TLogSprite* P = Add(&Engine, "p", 50, 50);
  Add(&Engine, "first", 55, 55);
  Add(&Engine, "second", 55, 55);
  P->OnHit = [](TLogSprite*, bool& Done) { Done = true; };
  EXPECT_EQ(Probe(P), 1);
  EXPECT_EQ(Hits(), (TLog{"hit p first"}));
  EXPECT_TRUE(Engine.ProbeDone());

  // A probe that loses its collidability or dies ends the same way.
  for (int Way = 0; Way < 2; ++Way) {
    Log.clear();
    P->OnHit = [Way, P](TLogSprite*, bool&) {
      if (Way == 0) {
        P->Collidable = false;
      } else {
        P->MarkDead();
      }
    };
    EXPECT_EQ(Probe(P), 1);
    EXPECT_EQ(Hits(), (TLog{"hit p first"}));
    P->Collidable = true;
  }
  // Dead, it probes no more.
  EXPECT_EQ(P->CheckCollisions(), 0);
}

TEST_P(ProbeTest, BothSpritesMustAcceptAContact) {
  struct TPicky : TLogSprite {
    TPicky(TSprite* Parent, const std::string& Name, TLog& Log, const std::string& Refused)
        : TLogSprite(Parent, Name, Log, 50, 50), Refused(Refused) {}
    bool AcceptsCollision(TSprite* Other) override { return NameOf(Other) != Refused; }
    std::string Refused;
  };
  auto* P = new TPicky(&Engine, "p", Log, "x");
  Add(&Engine, "x", 50, 50);
  new TPicky(&Engine, "y", Log, "p");
  Add(&Engine, "z", 50, 50);
  EXPECT_EQ(Probe(P), 1);
  EXPECT_EQ(Hits(), (TLog{"hit p z"}));
}

TEST_P(ProbeTest, SpritesMovedByOthersAreMetWhereTheyAreNow) {
  Engine.SpatialIndex = GetParam();
  // Target and runner have moved in their own advances before anyone else moves them.
  TLogSprite* Target = Add(&Engine, "target", 0, 0);
  TLogSprite* Runner = Add(&Engine, "runner", 300, 0);
  TLogSprite* First = Add(&Engine, "first", 0, 0);
  TLogSprite* Mover = Add(&Engine, "mover", 200, 200);
  TLogSprite* Second = Add(&Engine, "second", 50, 50);
  TLogSprite* Third = Add(&Engine, "third", 5, 5);
  for (TLogSprite* Probe : {First, Second, Third}) Probe->ProbeInAdvance = true;
  // The first probe pushes the target away; an advance then moves the runner
  // to where the target was.
  First->OnHit = [Target](TLogSprite* Other, bool&) {
    if (Other == Target) Target->X = Target->Y = 50;
  };
  Mover->OnAdvance = [Runner](int) { Runner->X = 0; };
  Engine.Move(1);
  EXPECT_EQ(Hits(), (TLog{"hit first target", "hit first third", "hit second target",
                          "hit third runner", "hit third first"}));
}

TEST_P(ProbeTest, SpritesCreatedUnderASpriteTheWalkHasCountedAreNotMet) {
  Engine.SpatialIndex = GetParam();
  TLogSprite* P = Add(&Engine, "p");
  TLogSprite* First = Add(&Engine, "first");
  P->ProbeInAdvance = true;
  // Children made at a contact with their parent are met next; one made
  // later, at a contact with a child of the same parent, is not: the walk
  // has counted that parent's children.
  TLogSprite *Made = nullptr, *Kid = nullptr;
  P->OnHit = [&](TLogSprite* Other, bool&) {
    if (Other == First) Made = Add(First, "made");
    if (Other == Made) Kid = Add(Made, "kid");
    if (Other == Kid) Add(Made, "late");
  };
  Engine.Move(1);
  EXPECT_EQ(Hits(), (TLog{"hit p first", "hit p made", "hit p kid"}));
}

// A probe inside a contact takes over the engine's probe state: the rest of
// the outer walk runs with its rectangle, and goes into the subtrees it had
// entered before that probe even when they were hidden since.
TEST_P(ProbeTest, AProbeInsideAContactLeavesItsRectangleToTheRestOfTheWalk) {
  Engine.SpatialIndex = GetParam();
  TLogSprite* P = Add(&Engine, "p");
  TLogSprite* Holder = Add(&Engine, "holder", 100, 100);
  TLogSprite* Near = Add(Holder, "near", -100, -100);
  Add(Holder, "far", -88, -100);  // within the inner probe's rectangle only
  TLogSprite* Inner = Add(&Engine, "inner", 5, 0);
  P->ProbeInAdvance = true;
  P->OnHit = [&](TLogSprite* Other, bool&) {
    if (Other != Near) return;
    Holder->Collidable = false;
    Inner->CheckCollisions();
  };
  Engine.Move(1);
  EXPECT_EQ(Hits(), (TLog{"hit p near", "hit inner p", "hit p far", "hit p inner"}));
  EXPECT_EQ(Engine.ProbeRect(), (TRect{5, 0, 15, 10}));
}

TEST_F(SpriteTest, FreeingInsideAPassFailsAndDeferredWorkRunsWhenThePassEnds) {
  TLogSprite* A = Add(&Engine, "a");
  Add(A, "a1");
  TLog Steps;
  A->OnAdvance = [&](int) {
    EXPECT_TRUE(Engine.InPass());
    EXPECT_THROW(Engine.Clear(), ESpriteError);
    EXPECT_THROW(Engine.FreeDeadSprites(), ESpriteError);
    EXPECT_THROW(Engine.SetSurface(nullptr), ESpriteError);
    // The whole tree is rebuilt, but only once the pass is over.
    Engine.RunAfterPass([&] {
      Steps.push_back("rebuild");
      Engine.FreeDeadSprites();
      Engine.Clear();
      Add(&Engine, "fresh");
    });
    Steps.push_back("asked");
  };
  Engine.Move(1);
  EXPECT_EQ(Steps, (TLog{"asked", "rebuild"}));
  EXPECT_EQ(Log, (TLog{"advance a", "advance a1"}));
  EXPECT_EQ(Names(Engine.Children()), (TLog{"fresh"}));
  EXPECT_FALSE(Engine.InPass());

  // Outside a pass the work runs at once.
  Engine.RunAfterPass([&] { Steps.push_back("now"); });
  EXPECT_EQ(Steps.back(), "now");
}

TEST_F(SpriteTest, WorkLeftByAFailedPassRunsAfterTheNextOne) {
  TLogSprite* A = Add(&Engine, "a");
  bool Fail = true, Ran = false;
  A->OnAdvance = [&](int) {
    if (!Fail) return;
    Engine.RunAfterPass([&] { Ran = true; });
    throw ESpriteError("boom");
  };
  EXPECT_THROW(Engine.Move(1), ESpriteError);
  EXPECT_FALSE(Ran);
  EXPECT_FALSE(Engine.InPass());
  Fail = false;
  Engine.DrawAll();
  EXPECT_TRUE(Ran);
}

TEST(DXSpriteEngineTest, FollowsTheDisplay) {
  TDXSpriteEngine Component;
  auto Draw = std::make_unique<TDXDraw>();
  Component.SetDXDraw(Draw.get());
  EXPECT_EQ(Component.Engine().Surface(), nullptr);
  TLog Log;
  new TLogSprite(&Component.Engine(), "s", Log);
  Component.DrawSprites();  // not initialised: nothing drawn
  EXPECT_TRUE(Log.empty());

  Draw->Initialize();
  EXPECT_EQ(Component.Engine().Surface(), Draw->Surface());
  EXPECT_EQ(Component.Engine().SurfaceRect(), (TRect{0, 0, 800, 600}));
  EXPECT_EQ(Component.Engine().Width, 800);
  Component.DrawSprites();
  EXPECT_EQ(Log, (TLog{"render s"}));

  Draw->Finalize();
  EXPECT_EQ(Component.Engine().Surface(), nullptr);
  Draw->Initialize();

  // A component bound to an initialised display takes its surface at once.
  TDXSpriteEngine Late;
  Late.SetDXDraw(Draw.get());
  EXPECT_EQ(Late.Engine().Surface(), Draw->Surface());

  Draw.reset();
  EXPECT_EQ(Component.DXDraw(), nullptr);
  EXPECT_EQ(Late.DXDraw(), nullptr);
  EXPECT_EQ(Component.Engine().Surface(), nullptr);
}
