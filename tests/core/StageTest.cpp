/*
 * Tests TStage, the owner of a level's units. Units wait in Pending until their TimeToEnabled
 * seconds run out on the stage timer, move to Ready, and become active at the next Update. Killed
 * units wait in DeadUnits and are freed at the following Update, and the stage calls OnFinished
 * when nothing is left. The fixture makes enemies whose OnDestroy and the stage's OnAddUnit record
 * names, so each test compares name lists. Run(N), from ModelTest, advances the clock by N
 * milliseconds, as the 999 + 1 step to the first release shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "core/Enemy.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Weapon.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

using TNames = std::vector<std::string>;

class StageTest : public ModelTest {
 protected:
  // Members are destroyed in reverse order, so this list still exists while Stage's destructor
  // frees units and their OnDestroy handlers append to it.
  TNames Destroyed;  // outlives the stage, which frees its units
  // Held by pointer so that a test can reset it and check what freeing the stage does.
  std::unique_ptr<TStage> Stage = std::make_unique<TStage>();
  TNames Activated;

  void SetUp() override {
    ModelTest::SetUp();
    // Records the order in which units become active; the player is recorded here too, though it
    // is never listed.
    Stage->OnAddUnit = [this](TStage*, TUnit* Unit) { Activated.push_back(Unit->Name); };
  }
  // Makes an enemy with no owner whose destruction is logged by name; the caller hands it to the
  // stage, which frees it.
  TEnemy* Enemy(const std::string& Name, int TimeToEnabled = 0) {
    auto* E = new TEnemy(nullptr);
    E->Name = Name;
    E->TimeToEnabled = TimeToEnabled;
    E->OnDestroy = [this](TObject* Sender) {
      Destroyed.push_back(static_cast<TUnit*>(Sender)->Name);
    };
    return E;
  }
  // Queues the enemy as pending; it waits TimeToEnabled whole seconds once the stage is active.
  TEnemy* Pending(const std::string& Name, int TimeToEnabled = 0) {
    TEnemy* E = Enemy(Name, TimeToEnabled);
    Stage->AddPending(E);
    return E;
  }
  // Adds the enemy straight to the active units, skipping the pending and ready steps.
  TEnemy* Active(const std::string& Name) {
    TEnemy* E = Enemy(Name);
    Stage->AddUnit(E);
    return E;
  }
  TNames PendingNames() const {
    TNames Names;
    for (TObject* Item : Stage->Pending) Names.push_back(static_cast<TUnit*>(Item)->Name);
    return Names;
  }
  TNames ReadyNames() const {
    TNames Names;
    for (TObject* Item : Stage->Ready) Names.push_back(static_cast<TUnit*>(Item)->Name);
    return Names;
  }
  // UnitCount(0) counts the active units read by GetUnit; in these tests UnitCount(1) equals the
  // pending count and other kinds give 0.
  TNames ActiveNames() {
    TNames Names;
    for (int I = 0; I < Stage->UnitCount(0); ++I) Names.push_back(Stage->GetUnit(I)->Name);
    return Names;
  }
};

}  // namespace

// Trace: B at 0 is released at the first full second, while A and D drop from 1 to 0 and C from 3
// to 2. At two seconds A and D are released and C drops to 1.
TEST_F(StageTest, PendingUnitsAreReleasedSecondBySecond) {
  TEnemy* A = Pending("A", 1);
  Pending("B", 0);
  TEnemy* C = Pending("C", 3);
  Pending("D", 1);
  EXPECT_EQ(A->OwnerStage(), Stage.get());
  Stage->SetActive(true);
  Run(999);
  EXPECT_EQ(ReadyNames(), TNames{});
  Run(1);
  EXPECT_EQ(ReadyNames(), TNames{"B"});
  EXPECT_EQ(A->TimeToEnabled, 0);
  EXPECT_EQ(C->TimeToEnabled, 2);
  Run(1000);
  EXPECT_EQ(ReadyNames(), (TNames{"B", "A", "D"}));
  EXPECT_EQ(PendingNames(), TNames{"C"});
  EXPECT_EQ(C->TimeToEnabled, 1);
  EXPECT_EQ(Stage->UnitCount(1), 1);

  // The next update activates them, the last released first.
  Stage->Update(1);
  // Activation takes ready units from the end of the list, so the release order B, A, D is
  // reversed.
  EXPECT_EQ(Activated, (TNames{"D", "A", "B"}));
  EXPECT_EQ(ActiveNames(), (TNames{"D", "A", "B"}));
  EXPECT_EQ(ReadyNames(), TNames{});
  EXPECT_EQ(Stage->UnitCount(0), 3);
  EXPECT_EQ(Stage->UnitCount(7), 0);
}

// While inactive, Update neither counts down nor finishes. Once active with nothing pending, ready
// or alive, each Update calls OnFinished again, and the stage timer stops.
TEST_F(StageTest, AStageWithNothingLeftFinishesAtEveryUpdateUntilDeactivated) {
  int Finished = 0;
  Stage->OnFinished = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Stage.get());
    ++Finished;
  };
  Stage->Update(1);
  EXPECT_EQ(Finished, 0);
  Stage->SetActive(true);
  Stage->Update(1);
  EXPECT_FALSE(Stage->Timer().Enabled());
  Stage->Update(1);
  EXPECT_EQ(Finished, 2);
  Stage->SetActive(false);
  Stage->Update(1);
  EXPECT_EQ(Finished, 2);

  // A unit that never becomes enabled keeps the stage from finishing.
  Pending("never", -1);
  Stage->SetActive(true);
  // Five seconds go by without the -1 reaching release, and a pending unit blocks OnFinished.
  Run(5000);
  Stage->Update(1);
  EXPECT_EQ(Finished, 2);
  EXPECT_EQ(PendingNames(), TNames{"never"});
}

// SetActive is never called, so the timer and Update have no effect.
TEST_F(StageTest, APausedStageNeitherMovesReleasesFreesNorFinishes) {
  TEnemy* Mover = Active("mover");
  Mover->ActionControl().Commands = {{100, TDirection::Down}};
  Active("dead")->Kill();
  Pending("waiting");
  int Finished = 0;
  Stage->OnFinished = [&](TObject*) { ++Finished; };
  Run(3000);
  Stage->Update(5);
  // The Down command would change Y if the stage moved its units.
  EXPECT_EQ(Mover->GetY(), 0);
  EXPECT_EQ(PendingNames(), TNames{"waiting"});
  EXPECT_EQ(Stage->DeadUnits.Count(), 1);
  EXPECT_TRUE(Destroyed.empty());
  EXPECT_EQ(Finished, 0);
}

// With the field 100 high, moving down from Y 99 leaves it, which kills the unit but keeps it
// listed until the next Update.
TEST_F(StageTest, AKilledUnitIsFreedAtTheNextUpdate) {
  TEnemy* Leaving = Active("leaving");
  Stage->FieldRect = {0, 0, 100, 100};
  Leaving->ActionControl().SetPosition(50, 99);
  Leaving->ActionControl().Commands = {{100, TDirection::Down}};
  Stage->SetActive(true);
  Stage->Update(1);
  EXPECT_TRUE(Leaving->IsDead());
  EXPECT_EQ(ActiveNames(), TNames{"leaving"});
  EXPECT_TRUE(Destroyed.empty());
  Pending("killed while waiting", 5)->Kill();
  Stage->Update(1);
  // The unit killed while pending is also freed, and the dead are freed last killed first.
  EXPECT_EQ(Destroyed, (TNames{"killed while waiting", "leaving"}));  // last killed first
  EXPECT_EQ(Stage->UnitCount(0), 0);
  EXPECT_EQ(Stage->UnitCount(1), 0);
}

// A TimeLive of 0 ends at the first second, and the handler fires again at every later second;
// Later's 2 ends at the second second; the default -1 never ends.
TEST_F(StageTest, AnEnemyWhoseLifeTimeRunsOutTakesItsExitPathEverySecond) {
  Stage->FieldRect = {-200, -200, 900, 700};
  std::vector<int> Ends;
  auto Watch = [&](TEnemy* E, int Index) {
    E->ActionControl().Commands = {
        {100, TDirection::Down}, {100, TDirection::Left}, {5000, TDirection::Up}};
    E->ActionControl().LoopCount = 2;
    E->ActionControl().Autolooped = true;
    E->OnTimeLiveEnd = [&Ends, Index](TObject*) { Ends.push_back(Index); };
  };
  TEnemy* Now = Active("now");
  Now->TimeLive = 0;
  Watch(Now, 0);
  TEnemy* Later = Active("later");
  Later->TimeLive = 2;
  Watch(Later, 1);
  Watch(Active("forever"), 2);  // TimeLive -1
  Active("not an enemy")->TimeLive = 0;
  Stage->SetActive(true);
  Stage->Update(50);
  Run(1000);
  EXPECT_EQ(Ends, std::vector<int>{0});
  const TActionControl& Exit = Now->ActionControl();
  // The exit path jumps to the command at LoopPos (Up), spends one loop and restarts that
  // command's elapsed time.
  EXPECT_EQ(Exit.LoopPos, 2);
  EXPECT_EQ(Exit.CurIndex, 2);
  EXPECT_EQ(Exit.LoopCount, 1);
  EXPECT_EQ(Exit.Elapsed, 0);
  Stage->Update(10);
  EXPECT_EQ(Now->GetY(), 100 - 20);  // 50 ticks down, then 10 up, at speed 2
  Run(1000);
  EXPECT_EQ(Ends, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Later->TimeLive, 0);
}

// A repeated SetActive(true) is not a change. Only bonuses of active units are told about the
// pause and resume, never those of pending units.
TEST_F(StageTest, SetActivePausesAndResumesTheActiveUnits) {
  TEnemy* Unit = Active("with bonus");
  Unit->AddBonus(std::make_unique<TProbeBonus>(nullptr, "armour"));
  Pending("waiting")->AddBonus(std::make_unique<TProbeBonus>(nullptr, "not asked"));
  int Changes = 0;
  Stage->OnActiveChanged = [&](TObject*) { ++Changes; };
  ProbeLog().clear();
  Stage->SetActive(true);
  Stage->SetActive(true);
  Stage->SetActive(false);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(ProbeLog(), (TNames{"armour active", "armour paused"}));
  EXPECT_FALSE(Stage->Timer().Enabled());
}

// The player is a local object: the stage records itself as its owner and calls OnAddUnit, but
// never lists it, frees it or counts it, and clears the player's OwnerStage when destroyed. A null
// AddUnit does nothing.
TEST_F(StageTest, ThePlayerIsAttachedButNeverListed) {
  TTestPlayer Player;
  Player.Name = "Player";
  Stage->AddPending(&Player);
  Stage->AddUnit(&Player);
  Stage->AddUnit(nullptr);
  EXPECT_EQ(Player.OwnerStage(), Stage.get());
  EXPECT_EQ(Activated, TNames{"Player"});
  EXPECT_EQ(Stage->UnitCount(0), 0);
  EXPECT_EQ(Stage->UnitCount(1), 0);
  Stage.reset();
  EXPECT_EQ(Player.OwnerStage(), nullptr);
}

// Assign first frees the stage's own units (pending before active), then queues copies of the
// source's active units as pending. It also copies the field rectangle and timer interval.
TEST_F(StageTest, AssignQueuesCopiesOfTheSourcesActiveUnits) {
  TStage Source;
  Source.FieldRect = {-200, -200, 900, 700};
  Source.Timer().SetInterval(500);
  auto* First = new TEnemy(&Source);
  First->Name = "first";
  First->ActionControl().SetPosition(120, -40);
  Source.AddUnit(First);
  auto* Second = new TEnemy(&Source);
  Second->Name = "second";
  Source.AddUnit(Second);
  Pending("own pending");
  Active("own active");
  Stage->Assign(&Source);

  EXPECT_EQ(Destroyed, (TNames{"own pending", "own active"}));
  EXPECT_EQ(PendingNames(), (TNames{"first", "second"}));
  auto* Copy = static_cast<TUnit*>(Stage->Pending.First());
  EXPECT_TRUE(Copy->IsEnemy());
  EXPECT_NE(Copy, First);
  EXPECT_EQ(Copy->OwnerStage(), Stage.get());
  EXPECT_EQ(Copy->GetX(), 120);
  EXPECT_EQ(Stage->FieldRect, Source.FieldRect);
  EXPECT_EQ(Stage->Timer().Interval(), 500);
  EXPECT_EQ(Stage->UnitCount(0), 0);
}

// Destroyed is compared as a multiset: each name once, including the unit that is both pending and
// dead.
TEST_F(StageTest, FreeingTheStageFreesEveryUnitOnce) {
  Active("active");
  Active("dead")->Kill();
  Pending("pending", 5);
  Pending("killed while pending", 5)->Kill();  // also waits among the dead
  Pending("ready");
  Stage->SetActive(true);
  Run(1000);
  ASSERT_EQ(ReadyNames(), TNames{"ready"});
  ASSERT_EQ(PendingNames(), (TNames{"pending", "killed while pending"}));
  Stage.reset();
  EXPECT_EQ(
      std::multiset<std::string>(Destroyed.begin(), Destroyed.end()),
      (std::multiset<std::string>{"active", "dead", "pending", "killed while pending", "ready"}));
}

// A stage run as the game runs it: enemies arrive, fly their programs, fire,
// take their exit path over the field edge, and the stage reports its end.
TEST_F(StageTest, AWaveOfEnemiesFliesFiresLeavesAndFinishes) {
  // Enemies arrive at 0, 1 and 2 seconds, loop the Left/Right pair twice, then fly Up over the
  // field's top edge. A TimeLive of 3 sends each onto that exit path. FireProbability 1000 fires
  // at every draw, and rate 60 limits each gun to one shot a second.
  Stage->FieldRect = {-200, -200, 900, 700};
  std::set<TUnit*> Fired, LeftOverTheEdge;
  int Shots = 0;
  for (int I = 0; I < 3; ++I) {
    TEnemy* E = Pending("enemy " + std::to_string(I), I);
    E->ActionControl().SetPosition(150 + 200 * I, 50);
    E->ActionControl().Commands = {{50, TDirection::Down},
                                   {20, TDirection::Left},
                                   {20, TDirection::Right},
                                   {1000, TDirection::Up}};
    E->ActionControl().LoopPos = 1;
    E->ActionControl().LoopCount = 2;
    E->ActionControl().Autolooped = true;
    E->TimeLive = 3;
    E->FireProbability = 1000;
    auto* Gun = new TWeapon;
    E->Weapons().Add(Gun);
    Gun->SetAmmo(1);
    Gun->SetRate(60);
    Gun->Damage = 10;
    TBarrel& Barrel = Gun->AddBarrel();
    Barrel.ShotSpeedY = 5;
    Barrel.Commands = {{1000, TDirection::Down}};
    Gun->OnShot = [&Fired, &Shots, E](TWeapon*, TBarrel*, TShoot*) {
      Fired.insert(E);
      ++Shots;
    };
    E->OnDead = [&LeftOverTheEdge](TObject* Sender) {
      auto* Dead = static_cast<TUnit*>(Sender);
      if (Dead->LeftField && Dead->GetY() < -200) LeftOverTheEdge.insert(Dead);
    };
  }
  // What the projectiles' images do: end them when they leave the screen.
  Stage->OnAddUnit = [this](TStage*, TUnit* Unit) {
    Activated.push_back(Unit->Name);
    if (!Unit->IsShot()) return;
    Unit->OnMove = [Unit](TObject*, double X, double Y) {
      // Without this a shot would fly until the field edge; here it ends at the 800 by 600 screen.
      if (X < 0 || X >= 800 || Y < 0 || Y >= 600) Unit->Kill();
    };
  };
  int Finished = 0;
  Stage->OnFinished = [&](TObject*) {
    ++Finished;
    Stage->SetActive(false);
  };
  Stage->SetActive(true);
  int Frames = 0;
  // Each frame is 10 ms of clock time and one Update tick; 3000 frames caps the run at 30 seconds.
  for (; Frames < 3000 && Finished == 0; ++Frames) {
    Run(10);
    Stage->Update(1);
  }
  EXPECT_EQ(Finished, 1);
  EXPECT_GT(Frames, 600);  // they stayed in play for seconds, not frames
  EXPECT_EQ(Fired.size(), 3u);
  EXPECT_EQ(LeftOverTheEdge.size(), 3u);
  EXPECT_GE(Shots, 9);  // once a second while in play
  // Only enemies log destruction, since shots are not made by Enemy().
  EXPECT_EQ(Destroyed.size(), 3u);
  // Each shot is added to the stage through OnAddUnit, so it is recorded beside the three enemies.
  EXPECT_EQ(Activated.size(), 3u + static_cast<size_t>(Shots));
  EXPECT_EQ(Stage->UnitCount(0), 0);
}
