/*
 * Tests TCustomUnit and TEnemy behaviour: health below zero spends lives and carries the rest of
 * the damage forward, with each step announced. Setters act only on a change. HitBy applies shot
 * damage through active bonuses and credits the shooter before OnDead on a lethal hit. Other tests
 * cover death and bonus order, the random fire draw, Assign through UnitKindLoader, and moving a
 * unit between stages. The fixture's Prepare sets health and lives, then clears the event logs so
 * only the step under test is recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "core/Enemy.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "support/Exceptions.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

using TPairs = std::vector<std::pair<int, int>>;

class UnitTest : public ModelTest {
 protected:
  // A unit outside any stage, so kills leave no DeadUnits entry to free.
  TCustomUnit Unit{nullptr};
  TPairs Decreases, LivesChanges;

  void SetUp() override {
    ModelTest::SetUp();
    Unit.OnDecreaseHealth = [this](TObject*, int NewValue, int Delta) {
      Decreases.emplace_back(NewValue, Delta);
    };
    Unit.OnLivesChanged = [this](TObject*, int Old, int New) {
      LivesChanges.emplace_back(Old, New);
    };
  }
  void Prepare(int Health, int Lives) {
    // MaxLives must be set before SetLives, which ignores values above it.
    Unit.MaxLives = 3;
    Unit.SetHealth(Health);
    Unit.SetLives(Lives);
    Decreases.clear();
    LivesChanges.clear();
  }
};

// Counts firings instead of making projectiles.
class TCountingWeapon : public TWeapon {
 public:
  // Counts calls of Fire so the enemy's fire decision can be measured.
  int Fired = 0;
  void Fire() override { ++Fired; }
};

// A shot of a weapon carried by Shooter, doing Damage.
struct TShotOf {
  TWeapon* Weapon;
  std::unique_ptr<TShoot> Shot;
  // The weapon belongs to the shooter's list, which frees it. The shot comes from one of its
  // barrels, which lets HitBy find the shooter to credit.
  TShotOf(TCustomUnit& Shooter, int Damage) : Weapon(new TWeapon) {
    Shooter.Weapons().Add(Weapon);
    Shot = std::make_unique<TShoot>(&Weapon->AddBarrel());
    Shot->Damage = Damage;
  }
};

// The class registry outlives each test, so the factory is added only once; bonuses it makes are
// tagged "dropped".
void RegisterProbeBonus() {
  if (!BonusClasses().FindClassByName("TProbeBonus")) {
    BonusClasses().Add("TProbeBonus", [](TBonusList* Owner) {
      return std::make_unique<TProbeBonus>(Owner, "dropped");
    });
  }
}

}  // namespace

// Trace: 10 - 130 = -120 spends a life (2 to 1). The fresh 100 minus the carried 120 gives -20,
// which spends the last life, and 100 - 20 = 80. Each Delta is the damage still to apply, and the
// lives changes arrive innermost first.
TEST_F(UnitTest, DamageBeyondHealthIsCarriedIntoTheNextLives) {
  Prepare(10, 2);
  Unit.DecreaseHealth(130);
  EXPECT_EQ(Decreases, (TPairs{{-120, 130}, {-20, 120}, {80, 20}}));
  EXPECT_EQ(LivesChanges, (TPairs{{1, 0}, {2, 1}}));
  EXPECT_EQ(Unit.Health(), 80);
  EXPECT_EQ(Unit.Lives(), 0);
  EXPECT_FALSE(Unit.IsDead());
}

TEST_F(UnitTest, DamageAtTheEdgeOfHealthAndLives) {
  struct TCase {
    int Health, Lives, Damage;
    int HealthAfter, LivesAfter;
    bool Dead;
    TPairs Decreases;
  };
  // The unit is dead only when health reaches 0 or less with no lives left: 0/0 dies, while 50/1
  // spends a life and refills.
  const TCase Cases[] = {
      {50, 0, 49, 1, 0, false, {{1, 49}}},
      {50, 0, 50, 0, 0, true, {{0, 50}}},
      // A life spent exactly: the carried damage of 0 is still announced.
      {50, 1, 50, 100, 0, false, {{0, 50}, {100, 0}}},
      {10, 1, 500, -390, 0, true, {{-490, 500}, {-390, 490}}},
  };
  for (const TCase& C : Cases) {
    TCustomUnit Target(nullptr);
    Target.MaxLives = 3;
    Target.SetHealth(C.Health);
    Target.SetLives(C.Lives);
    TPairs Seen;
    Target.OnDecreaseHealth = [&](TObject*, int NewValue, int Delta) {
      Seen.emplace_back(NewValue, Delta);
    };
    // Damage is given as a new health value, which takes the same carry-over path as
    // DecreaseHealth.
    Target.SetHealth(C.Health - C.Damage);
    SCOPED_TRACE(testing::Message() << C.Health << "/" << C.Lives << " - " << C.Damage);
    EXPECT_EQ(Target.Health(), C.HealthAfter);
    EXPECT_EQ(Target.Lives(), C.LivesAfter);
    EXPECT_EQ(Target.IsDead(), C.Dead);
    EXPECT_EQ(Seen, C.Decreases);
  }
}

TEST_F(UnitTest, HealthChangesAreAnnouncedOnlyWhenTheyHappen) {
  Prepare(100, 0);
  int Changed = 0;
  TPairs Increases;
  Unit.OnHealthChanged = [&](TObject*) { ++Changed; };
  Unit.OnIncreaseHealth = [&](TObject*, int NewValue, int Delta) {
    Increases.emplace_back(NewValue, Delta);
  };
  Unit.SetHealth(100);
  EXPECT_EQ(Changed, 0);
  // OnIncreaseHealth receives the new value and the rise, 130 and 30; OnDecreaseHealth stays
  // silent.
  Unit.SetHealth(130);  // no cap at MaxHealth
  EXPECT_EQ(Unit.Health(), 130);
  EXPECT_EQ(Increases, (TPairs{{130, 30}}));
  EXPECT_EQ(Changed, 1);
  EXPECT_TRUE(Decreases.empty());
}

TEST_F(UnitTest, SettersActOnlyOnAChange) {
  int Scores = 0, Frags = 0;
  Unit.OnScoresChanged = [&](TObject*, int Value) { Scores = Value; };
  Unit.OnFragsChanged = [&](TObject*) { ++Frags; };
  Unit.SetScores(0);
  Unit.SetFrags(0);
  EXPECT_EQ(Frags, 0);
  Unit.SetScores(250);
  Unit.SetFrags(1);
  EXPECT_EQ(Scores, 250);
  EXPECT_EQ(Frags, 1);

  // An enemy's MaxLives is 0: lives above it are ignored without error.
  TEnemy Enemy(nullptr);
  Enemy.SetLives(2);
  EXPECT_EQ(Enemy.Lives(), 0);
  Unit.MaxLives = 3;
  Unit.SetLives(3);
  // 4 is above MaxLives 3 and is dropped, so only the change from 0 to 3 is announced.
  Unit.SetLives(4);
  EXPECT_EQ(Unit.Lives(), 3);
  EXPECT_EQ(LivesChanges, (TPairs{{0, 3}}));

  Unit.SetBonus("TLiveBonus");
  // Names are compared without regard to case, so this is no change and the first spelling stays.
  Unit.SetBonus("tlivebonus");
  EXPECT_EQ(Unit.Bonus(), "TLiveBonus");
}

// The shooter receives the victim's Scores (150) and one frag before OnDead runs.
TEST_F(UnitTest, ALethalHitCreditsTheShooterBeforeTheDamage) {
  TCustomUnit Shooter(nullptr);
  TShotOf Shot(Shooter, 40);
  Prepare(40, 0);
  Unit.SetScores(150);
  std::pair<int, int> CreditAtDeath;
  Unit.OnDead = [&](TObject*) { CreditAtDeath = {Shooter.Scores(), Shooter.Frags()}; };
  Unit.HitBy(Shot.Shot.get());
  EXPECT_TRUE(Unit.IsDead());
  EXPECT_EQ(CreditAtDeath, std::make_pair(150, 1));

  // Hitting the dead unit again credits nobody.
  Unit.HitBy(Shot.Shot.get());
  EXPECT_EQ(Shooter.Scores(), 150);
  EXPECT_EQ(Shooter.Frags(), 1);
}

TEST_F(UnitTest, HitsThatSpareTheLastLifeCreditNothing) {
  TCustomUnit Shooter(nullptr);
  TShotOf Shot(Shooter, 40);
  Unit.SetScores(150);
  // 41 health survives 40 damage; 40 with a life left spends that life instead of dying. Neither
  // hit credits the shooter.
  Prepare(41, 0);
  Unit.HitBy(Shot.Shot.get());
  Prepare(40, 1);
  Unit.HitBy(Shot.Shot.get());
  EXPECT_EQ(Unit.Lives(), 0);
  EXPECT_EQ(Shooter.Scores(), 0);
  EXPECT_EQ(Shooter.Frags(), 0);
  // A null shot changes nothing; health is still the 100 refilled by the spent life.
  Unit.HitBy(nullptr);
  EXPECT_EQ(Unit.Health(), 100);
}

// A divisor of 2 turns the 40 damage into 20 (100 to 80); CancelHits then refuses the whole hit.
TEST_F(UnitTest, ActiveBonusesMayLowerOrRefuseAHit) {
  TCustomUnit Shooter(nullptr);
  TShotOf Shot(Shooter, 40);
  Prepare(100, 0);
  auto Halving = std::make_unique<TProbeBonus>();
  Halving->DamageDivisor = 2;
  TProbeBonus* Probe = Halving.get();
  Unit.AddBonus(std::move(Halving));
  Unit.HitBy(Shot.Shot.get());
  EXPECT_EQ(Unit.Health(), 80);
  Probe->CancelHits = true;
  Unit.HitBy(Shot.Shot.get());
  EXPECT_EQ(Unit.Health(), 80);
}

// A second Kill is ignored. An enemy waits in DeadUnits for the stage to free it, while the killed
// player is not put there.
TEST_F(UnitTest, AKilledUnitDiesOnceAndWaitsInItsStage) {
  TStage Stage;
  auto* Enemy = new TEnemy(&Stage);
  Stage.AddUnit(Enemy);
  int Deaths = 0;
  Enemy->OnDead = [&](TObject*) { ++Deaths; };
  Enemy->Kill();
  Enemy->Kill();
  EXPECT_EQ(Deaths, 1);
  EXPECT_EQ(Stage.DeadUnits.Count(), 1);

  TTestPlayer Player;
  Stage.AddUnit(&Player);
  Player.Kill();
  EXPECT_TRUE(Player.IsDead());
  EXPECT_EQ(Stage.DeadUnits.Count(), 1);
}

// Kill fires OnDead, then makes the bonus named by SetBonus through the registry and tells it
// where it dropped, then frees it. Only after that are held bonuses told of the death. An
// unregistered name drops nothing.
TEST_F(UnitTest, ADyingUnitDropsItsBonusThenTellsItsActiveBonuses) {
  RegisterProbeBonus();
  Unit.Name = "boss";
  Unit.SetBonus("tprobebonus");  // class names match in any letter case
  Unit.AddBonus(std::make_unique<TProbeBonus>(nullptr, "held"));
  Unit.OnDead = [](TObject*) { ProbeLog().push_back("OnDead"); };
  ProbeLog().clear();
  Unit.Kill();
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"OnDead", "dropped dropped at boss",
                                                  "dropped freed", "held unit died"}));

  TCustomUnit Plain(nullptr);
  Plain.SetBonus("TNoSuchBonus");
  ProbeLog().clear();
  Plain.Kill();
  EXPECT_TRUE(ProbeLog().empty());
}

// Held bonuses hear of a newcomer before OnSetBonus fires for it, and a refused bonus is freed
// without any event. A one-shot bonus ends and is freed inside its own activation. On destruction
// OnDestroy comes before the remaining bonuses end.
TEST_F(UnitTest, TakingABonusAndFreeingTheUnit) {
  std::vector<std::string>& Log = ProbeLog();
  {
    TCustomUnit Taker(nullptr);
    Taker.OnSetBonus = [&](TObject*, TBonus* B) {
      Log.push_back("OnSetBonus " + static_cast<TProbeBonus*>(B)->Tag);
    };
    Taker.OnBonusEnd = [&](TObject*, TBonus* B) {
      Log.push_back("OnBonusEnd " + static_cast<TProbeBonus*>(B)->Tag);
    };
    Taker.OnDestroy = [&](TObject*) { Log.push_back("OnDestroy"); };
    Taker.Weapons().Add(new TWeapon);  // freed with the unit

    auto Lasting = std::make_unique<TProbeBonus>(nullptr, "lasting");
    Lasting->RefuseNewcomers = true;
    TProbeBonus* Held = Lasting.get();
    Taker.AddBonus(std::move(Lasting));
    Taker.AddBonus(std::make_unique<TProbeBonus>(nullptr, "refused"));
    EXPECT_TRUE(Taker.HasBonus("TProbeBonus"));
    EXPECT_FALSE(Taker.HasBonus("tprobebonus"));  // exact class names only

    Held->RefuseNewcomers = false;
    auto OneShot = std::make_unique<TProbeBonus>(nullptr, "one-shot");
    OneShot->OneShot = true;
    Taker.AddBonus(std::move(OneShot));
    EXPECT_EQ(Taker.Bonuses().Count(), 1);
    Log.push_back("freeing the unit");
  }
  EXPECT_EQ(Log, (std::vector<std::string>{
                     "OnSetBonus lasting", "lasting activated", "lasting bonus added",
                     "refused freed",  // refused before it is added
                     "lasting bonus added", "OnSetBonus one-shot", "one-shot activated",
                     "OnBonusEnd one-shot", "one-shot freed",  // ends inside Activate
                     "freeing the unit", "OnDestroy", "OnBonusEnd lasting", "lasting freed"}));
}

// Reseeding makes Move draw the same numbers as the expected loop, one Random(1001) a frame,
// firing when the draw is at most FireProbability. So 0 still fires on a draw of 0, and 1000 fires
// every frame.
TEST_F(UnitTest, EnemiesFireWhenTheDrawIsWithinFireProbability) {
  for (int Probability : {0, 1, 500, 1000}) {
    RandSeed(99);
    int Expected = 0;
    for (int Frame = 0; Frame < 3000; ++Frame) Expected += Random(1001) <= Probability;
    TEnemy Enemy(nullptr);
    auto* Weapon = new TCountingWeapon;
    Enemy.Weapons().Add(Weapon);
    Enemy.FireProbability = static_cast<TPercent>(Probability);
    RandSeed(99);
    for (int Frame = 0; Frame < 3000; ++Frame) Enemy.Move(1);
    EXPECT_EQ(Weapon->Fired, Expected) << Probability;
    if (Probability == 1000) {
      EXPECT_EQ(Expected, 3000);
    } else if (Probability == 0) {
      EXPECT_GT(Expected, 0);  // about once in 1001 frames
    }
  }
}

// Neither the command program nor FireProbability acts on the player in Move.
TEST_F(UnitTest, ThePlayerIsNotMovedByItsProgramNorFiresOnItsOwn) {
  TTestPlayer Player;
  auto* Weapon = new TCountingWeapon;
  Player.Weapons().Add(Weapon);
  Player.FireProbability = 1000;
  Player.SetSpeedX(1);
  Player.ActionControl().Commands = {{100, TDirection::Right}};
  Player.Move(10);
  EXPECT_EQ(Player.GetX(), 0);
  EXPECT_EQ(Weapon->Fired, 0);
}

// The kind is reloaded first (MaxHealth 77), then Name, position, commands, speed and times are
// copied over it. CurIndex keeps the target's 5. The loader is reset so later tests do not use it.
TEST_F(UnitTest, AssignReloadsTheKindThenCopiesPositionProgramAndTimes) {
  std::vector<std::string> Loaded;
  UnitKindLoader() = [&](TCustomUnit& Target, const std::string& KindName) {
    Loaded.push_back(KindName);
    Target.MaxHealth = 77;
    Target.Name = "from record";
  };
  TEnemy Source(nullptr);
  Source.KindName = "fighter";
  Source.Name = "f1";
  Source.ActionControl().SetPosition(10.5, 20.25);
  Source.ActionControl().Commands = {{30, TDirection::Down}};
  Source.ActionControl().CurIndex = 0;
  Source.SetSpeedY(1.5);
  Source.TimeLive = 30;
  Source.TimeToEnabled = 2;
  TEnemy Copy(nullptr);
  Copy.ActionControl().CurIndex = 5;
  Copy.Assign(&Source);
  UnitKindLoader() = nullptr;

  EXPECT_EQ(Loaded, std::vector<std::string>{"fighter"});
  EXPECT_EQ(Copy.MaxHealth, 77);
  EXPECT_EQ(Copy.Name, "f1");
  EXPECT_EQ(Copy.ActionControl().X(), 10.5);
  EXPECT_EQ(Copy.ActionControl().Y(), 20.25);
  EXPECT_EQ(Copy.ActionControl().Commands, Source.ActionControl().Commands);
  EXPECT_EQ(Copy.ActionControl().CurIndex, 5);
  EXPECT_EQ(Copy.SpeedY(), 1.5);
  EXPECT_EQ(Copy.TimeLive, 30);
  EXPECT_EQ(Copy.TimeToEnabled, 2);

  TStage NotAUnit;
  try {
    // Assign from a source that is not a unit throws EConvertError naming both classes.
    Copy.Assign(&NotAUnit);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Cannot assign a TStage to a TEnemy");
  }
}

TEST_F(UnitTest, ChangingTheStageRequeuesTheUnitThere) {
  auto Old = std::make_unique<TStage>();
  TStage New;
  auto* Enemy = new TEnemy(nullptr);
  Old->AddPending(Enemy);
  EXPECT_EQ(Enemy->OwnerStage(), Old.get());
  // Moving an enemy takes it off the old stage's pending list and queues it last on the new one's.
  Enemy->SetOwnerStage(&New);
  EXPECT_EQ(Old->Pending.Count(), 0);
  EXPECT_EQ(New.Pending.IndexOf(Enemy), 0);

  // The player only names its stage, and names none once the stage is gone.
  TTestPlayer Player;
  Player.SetOwnerStage(Old.get());
  EXPECT_EQ(Old->Pending.Count(), 0);
  Old.reset();
  EXPECT_EQ(Player.OwnerStage(), nullptr);
}
