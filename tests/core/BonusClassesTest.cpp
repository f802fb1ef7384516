/*
 * Tests the seven bonus classes that RegisterBonusClasses adds: one-shot bonuses that apply and
 * end on pick-up, the lasting armour and weapon upgrade, the kill-all bonus that strikes a stage's
 * enemies, and the carriers that dying enemies drop. The fixture's player stands on a stage with
 * 100 health and 2 of 3 lives, and Watch logs each set and end of a bonus into Events. The logged
 * subclasses write to ProbeLog when destroyed, which shows when a bonus is freed. Run lets time
 * pass in milliseconds, as the armour's second counts show.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "core/BonusClasses.h"
#include "core/BonusUnit.h"
#include "core/Enemy.h"
#include "core/Player.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Weapon.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

using TLog = std::vector<std::string>;

// Real bonuses that say when they are freed.
class TLoggedArmor : public TArmorBonus {
 public:
  TLoggedArmor() : TArmorBonus(nullptr) {}
  ~TLoggedArmor() override { ProbeLog().push_back("armour freed"); }
};

class TLoggedHealth : public THealthBonus {
 public:
  TLoggedHealth() : THealthBonus(nullptr) {}
  ~TLoggedHealth() override { ProbeLog().push_back("health bonus freed"); }
};

// Registering only while THealthBonus is missing keeps each class once in the shared list however
// many tests run.
void EnsureBonusClasses() {
  if (!BonusClasses().FindClassByName("THealthBonus")) RegisterBonusClasses(BonusClasses());
}

// The class must be registered first; an unknown name finds no class.
std::unique_ptr<TBonus> Make(const std::string& ClassName) {
  return BonusClasses().FindClassByName(ClassName)->Create(nullptr);
}

class BonusClassesTest : public ModelTest {
 protected:
  TLog Events;  // outlives the player, whose bonuses end when it is freed
  TStage Stage;
  // Members are destroyed in reverse order, so the player goes before its stage and Events last.
  TPlayer Player{&Stage};

  void SetUp() override {
    ModelTest::SetUp();
    EnsureBonusClasses();
    Player.SetHealth(100);
    Player.MaxLives = 3;
    Player.SetLives(2);
    Watch(Player);
  }
  // Replaces any earlier handlers of Unit, so each watched unit logs into the fixture's one Events
  // list.
  void Watch(TCustomUnit& Unit) {
    Unit.OnSetBonus = [this](TObject*, TBonus* B) {
      Events.push_back(std::string("set ") + B->ClassName());
    };
    Unit.OnBonusEnd = [this](TObject*, TBonus* B) {
      Events.push_back(std::string("end ") + B->ClassName());
    };
  }
  // The weapon list takes the new weapon; a maximum of 100 leaves room for the ammunition bonus to
  // add its 10.
  TWeapon* AddWeapon(TCustomUnit& Unit, int Ammo) {
    auto* W = new TWeapon;
    W->SetMaxAmmo(100);
    W->SetAmmo(Ammo);
    Unit.Weapons().Add(W);
    return W;
  }
  TEnemy* ActiveEnemy(const std::string& Name, int Health, int Scores) {
    auto* E = new TEnemy(nullptr);
    E->Name = Name;
    E->SetHealth(Health);
    E->SetScores(Scores);
    Stage.AddUnit(E);
    return E;
  }
  // Releases the pending units, lets them in and moves everything Ticks ticks.
  void ReleaseAndMove(int Ticks) {
    Stage.SetActive(true);
    Run(2000);
    Stage.Update(Ticks);
  }
};

}  // namespace

TEST_F(BonusClassesTest, TheSevenClassesAreRegisteredInOrderWithTheirValues) {
  const std::pair<const char*, int> Expected[] = {
      {"THealthBonus", 20},       {"TAmmoBonus", 10}, {"TDeadBonus", 2}, {"TKillEmAll", -1000},
      {"TUpgradeWeaponBonus", 0}, {"TArmorBonus", 2}, {"TLiveBonus", 0}};
  TBonusClassList Classes;
  RegisterBonusClasses(Classes);
  ASSERT_EQ(Classes.Count(), 7);
  // Expected follows the registration order, and each class must create an object that reports the
  // same class name.
  for (int I = 0; I < 7; ++I) {
    const auto& [Name, Value] = Expected[I];
    EXPECT_EQ(Classes.Items(I).ClassName, Name);
    std::unique_ptr<TBonus> B = Classes.Items(I).Create(nullptr);
    EXPECT_STREQ(B->ClassName(), Name);
    EXPECT_EQ(B->Value, Value) << Name;
  }
}

TEST_F(BonusClassesTest, OneShotBonusesApplyTheirEffectAndEndAtOnce) {
  struct TCase {
    const char* Name;
    int Health, Lives, Ammo;
    int HealthAfter, LivesAfter, AmmoAfter;
  };
  // The dead bonus takes away half, rounded down, so 7 falls to 4 and 1 stays 1; a life is added
  // only below MaxLives, and ammo gains 10 on the second weapon.
  const TCase Cases[] = {
      {"THealthBonus", 100, 1, 5, 120, 1, 5},  // no cap at MaxHealth
      {"TDeadBonus", 7, 1, 5, 4, 1, 5},        // half of 7 truncates to 3
      {"TDeadBonus", 1, 1, 5, 1, 1, 5},       {"TLiveBonus", 50, 1, 5, 50, 2, 5},
      {"TLiveBonus", 50, 3, 5, 50, 3, 5},  // no life beyond MaxLives
      {"TAmmoBonus", 50, 1, 5, 50, 1, 15},
  };
  for (const TCase& C : Cases) {
    Events.clear();
    TPlayer Taker(nullptr);
    Taker.MaxLives = 3;
    Taker.SetLives(C.Lives);
    Taker.SetHealth(C.Health);
    // Two weapons show that the ammunition bonus fills the second only; the first keeps its 40 in
    // every case.
    TWeapon* Main = AddWeapon(Taker, 40);
    TWeapon* Second = AddWeapon(Taker, C.Ammo);
    Watch(Taker);
    Taker.AddBonus(Make(C.Name));
    EXPECT_EQ(Taker.Health(), C.HealthAfter) << C.Name;
    EXPECT_EQ(Taker.Lives(), C.LivesAfter) << C.Name;
    EXPECT_EQ(Second->Ammo(), C.AmmoAfter) << C.Name;
    EXPECT_EQ(Main->Ammo(), 40) << C.Name;
    EXPECT_EQ(Taker.Bonuses().Count(), 0) << C.Name;
    const std::string Class = C.Name;
    // One-shot bonuses are never left listed: each logs its set and end within AddBonus.
    EXPECT_EQ(Events, (TLog{"set " + Class, "end " + Class}));
  }
}

TEST_F(BonusClassesTest, ASecondArmourRestartsTheFirstAndIsThrownAway) {
  Player.AddBonus(Make("TArmorBonus"));
  Run(10000);
  auto* Armor = static_cast<TArmorBonus*>(Player.Bonuses().Typed(0));
  // Ten seconds have been counted, one per second.
  EXPECT_EQ(Armor->ArmorTicks, 10);
  Player.AddBonus(std::make_unique<TLoggedArmor>());
  EXPECT_EQ(ProbeLog(), TLog{"armour freed"});  // before it was ever added
  // Its count went back to 0: the second pick-up restarted the armour already worn.
  EXPECT_EQ(Armor->ArmorTicks, 0);
  EXPECT_EQ(Player.Bonuses().Count(), 1);
  Run(21999);
  EXPECT_TRUE(Player.HasBonus("TArmorBonus"));
  // The thrown-away second armour never logged a set.
  EXPECT_EQ(Events, TLog{"set TArmorBonus"});
  Run(1);  // 22 seconds after the second pick-up
  EXPECT_FALSE(Player.HasBonus("TArmorBonus"));
  EXPECT_EQ(Events, (TLog{"set TArmorBonus", "end TArmorBonus"}));
}

TEST_F(BonusClassesTest, TheArmourPausesWithThePlayersStage) {
  Stage.SetActive(true);
  Player.AddBonus(Make("TArmorBonus"));
  auto* Armor = static_cast<TArmorBonus*>(Player.Bonuses().Typed(0));
  Run(5500);
  Stage.SetActive(false);
  // While the stage is inactive a whole minute passes without a count.
  Run(60000);
  EXPECT_EQ(Armor->ArmorTicks, 5);
  EXPECT_FALSE(Armor->Timer()->Running());
  // Resuming starts a whole second anew.
  Stage.SetActive(true);
  // 5 counted seconds plus 17 more make the 22 that end the armour; the half second run before the
  // pause is lost.
  Run(16999);
  EXPECT_TRUE(Player.HasBonus("TArmorBonus"));
  Run(1);
  EXPECT_FALSE(Player.HasBonus("TArmorBonus"));
}

TEST_F(BonusClassesTest, TheArmourDividesEachShotsDamageByItsValueButNotARam) {
  struct TCase {
    int Damage, Divisor, Taken;
  };
  const TCase Cases[] = {
      {18, 2, 9}, {7, 2, 3},  // integer division truncates
      {1, 2, 1},              // a hit still costs at least 1
      {0, 2, 0},              // a harmless shot stays harmless
      {30, 3, 10},            // the divisor is the bonus's Value
      {30, 0, 30},            // no divisor, no protection
  };
  // A player with a gun supplies the barrel each shot comes from.
  TPlayer Shooter(nullptr);
  auto* Gun = new TWeapon;
  Shooter.Weapons().Add(Gun);
  for (const TCase& C : Cases) {
    TPlayer Armoured(nullptr);
    Armoured.SetHealth(100);
    auto Armor = Make("TArmorBonus");
    Armor->Value = C.Divisor;
    Armoured.AddBonus(std::move(Armor));
    TShoot Shot(&Gun->AddBarrel());
    Shot.Damage = C.Damage;
    Armoured.HitBy(&Shot);
    EXPECT_EQ(Armoured.Health(), 100 - C.Taken) << C.Damage << " / " << C.Divisor;
  }
  // A ram takes the whole health, as the player's image does it.
  Player.MaxLives = 0;
  // Setting health directly, as a ram does, passes by the armour, which divides only HitBy's
  // shots; with no lives left the player dies.
  Player.SetLives(0);
  Player.AddBonus(Make("TArmorBonus"));
  Player.SetHealth(-Player.Health());
  EXPECT_TRUE(Player.IsDead());
}

TEST_F(BonusClassesTest, TheWeaponUpgradeRestoresTheListOrderExactlyWhenItEnds) {
  enum class TEnd { LifeLost, Death };
  for (TEnd End : {TEnd::LifeLost, TEnd::Death}) {
    Events.clear();
    TPlayer Taker(nullptr);
    Taker.MaxLives = 3;
    Taker.SetLives(1);
    Taker.SetHealth(100);
    Watch(Taker);
    TWeapon* W[4];
    for (auto*& Weapon : W) Weapon = AddWeapon(Taker, 10);
    int Shots = 0;
    W[0]->OnShot = [&](TWeapon*, TBarrel*, TShoot*) { ++Shots; };
    const auto Order = [&] {
      std::vector<TWeapon*> Result;
      for (int I = 0; I < Taker.Weapons().Count(); ++I) Result.push_back(Taker.Weapons().Typed(I));
      return Result;
    };

    Taker.AddBonus(Make("TUpgradeWeaponBonus"));
    // The upgrade swaps the first weapon with the third and makes it current.
    EXPECT_EQ(Order(), (std::vector<TWeapon*>{W[2], W[1], W[0], W[3]}));
    EXPECT_EQ(Taker.CurrentWeapon(), W[2]);
    ASSERT_TRUE(W[2]->OnShot);  // the player's image follows the new weapon
    // Firing the new first weapon reaches the counter set on W[0], so the shot handler moved with
    // it.
    W[2]->OnShot(W[2], nullptr, nullptr);
    EXPECT_EQ(Shots, 1);
    if (End == TEnd::LifeLost) {
      Taker.AddBonus(Make("TUpgradeWeaponBonus"));
      // A second upgrade swaps the first place, now W[2], with the fourth weapon, W[3].
      EXPECT_EQ(Order(), (std::vector<TWeapon*>{W[3], W[1], W[0], W[2]}));
      EXPECT_EQ(Taker.CurrentWeapon(), W[3]);
      EXPECT_TRUE(W[3]->OnShot);
      Taker.AddBonus(Make("TUpgradeWeaponBonus"));  // a third is only refused
      EXPECT_EQ(Order(), (std::vector<TWeapon*>{W[3], W[1], W[0], W[2]}));
      // With health set to -5 the only life is lost, and with it the upgrade.
      Taker.SetHealth(-5);
      EXPECT_EQ(Taker.Lives(), 0);
    } else {
      Taker.SetLives(2);  // a life gained: the upgrade stays
      EXPECT_TRUE(Taker.HasBonus("TUpgradeWeaponBonus"));
      Taker.Kill();
    }
    // Either way the original order and current weapon return, every weapon still belongs to
    // Taker, and however many upgrades were taken only one set and one end are logged.
    EXPECT_EQ(Order(), (std::vector<TWeapon*>{W[0], W[1], W[2], W[3]}));
    EXPECT_EQ(Taker.CurrentWeapon(), W[0]);
    for (TWeapon* Weapon : W) EXPECT_EQ(Weapon->Owner(), &Taker);
    EXPECT_EQ(Events, (TLog{"set TUpgradeWeaponBonus", "end TUpgradeWeaponBonus"}));
  }
}

TEST_F(BonusClassesTest, ALastingBonusFreedWhileListedEndsUnderItsOwnClass) {
  for (const char* Class : {"TArmorBonus", "TUpgradeWeaponBonus"}) {
    Events.clear();
    TPlayer Taker(nullptr);
    Watch(Taker);
    TWeapon* W[3];
    for (auto*& Weapon : W) Weapon = AddWeapon(Taker, 10);
    Taker.AddBonus(Make(Class));
    ASSERT_EQ(Taker.Bonuses().Count(), 1) << Class;
    // Deleting the bonus directly takes it off the list and undoes it, with its end logged under
    // its own class, not a base one.
    delete Taker.Bonuses().Typed(0);
    EXPECT_EQ(Taker.Bonuses().Count(), 0) << Class;
    EXPECT_EQ(Events, (TLog{std::string("set ") + Class, std::string("end ") + Class}));
    EXPECT_EQ(Taker.CurrentWeapon(), W[0]) << Class;
  }
}

TEST_F(BonusClassesTest, AnUpgradeWithoutAThirdWeaponChangesNothing) {
  TWeapon* Main = AddWeapon(Player, 10);
  AddWeapon(Player, 10);
  Player.AddBonus(Make("TUpgradeWeaponBonus"));
  EXPECT_EQ(Player.Weapons().Typed(0), Main);
  EXPECT_EQ(Player.CurrentWeapon(), Main);
  // Without a third weapon nothing is swapped, and the bonus ends at once instead of staying
  // listed.
  EXPECT_EQ(Player.Bonuses().Count(), 0);
  EXPECT_EQ(Events, (TLog{"set TUpgradeWeaponBonus", "end TUpgradeWeaponBonus"}));
}

TEST_F(BonusClassesTest, KillEmAllWithoutEnemiesChangesNothing) {
  auto* Carrier = new TBonusUnit(nullptr);
  Stage.AddUnit(Carrier);
  Player.AddBonus(Make("TKillEmAll"));
  // The carrier is not an enemy: it survives, and nothing is credited.
  EXPECT_FALSE(Carrier->IsDead());
  EXPECT_EQ(Player.Frags(), 0);
  EXPECT_EQ(Player.Scores(), 0);
  EXPECT_EQ(Events, (TLog{"set TKillEmAll", "end TKillEmAll"}));
}

TEST_F(BonusClassesTest, KillEmAllDestroysTheStagesEnemiesAndCreditsThePlayer) {
  TEnemy* Dropper = ActiveEnemy("dropper", 10, 50);
  Dropper->SetBonus("THealthBonus");
  TEnemy* Tough = ActiveEnemy("tough", 10, 30);  // survives on its reserve life
  Tough->MaxHealth = 5000;
  Tough->MaxLives = 1;
  Tough->SetLives(1);
  TEnemy* AlreadyDead = ActiveEnemy("dead", 10, 70);
  AlreadyDead->Kill();
  ActiveEnemy("plain", 500, 5);
  Player.SetScores(1000);

  Player.AddBonus(Make("TKillEmAll"));
  EXPECT_TRUE(Dropper->IsDead());
  EXPECT_FALSE(Tough->IsDead());
  EXPECT_EQ(Tough->Health(), 4000);
  EXPECT_EQ(Player.Frags(), 2);
  // Only Dropper and the plain enemy die: 1000 + 50 + 5 makes 1055 and 2 frags; Tough's 30 and the
  // already dead enemy's 70 are not counted.
  EXPECT_EQ(Player.Scores(), 1055);
  EXPECT_EQ(Stage.UnitCount(1), 1);  // the dropped carrier waits, untouched
  EXPECT_EQ(Events, (TLog{"set TKillEmAll", "end TKillEmAll"}));
}

TEST_F(BonusClassesTest, BonusNamesInAnyCaseDropTheirClassOnACarrier) {
  const std::pair<const char*, int> Cases[] = {
      {"THealthBonus", 6},        {"TAmmoBonus", 1},  {"TDeadBonus", 2}, {"TKillEmAll", 3},
      {"TUpgradeWeaponBonus", 5}, {"TArmorBonus", 4}, {"TLiveBonus", 0}};
  for (const auto& [Class, ImageIndex] : Cases) {
    std::string Lower = Class;
    for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    TStage Field;
    auto* Enemy = new TEnemy(nullptr);
    Field.AddUnit(Enemy);
    // The lower-case name still finds its class, so names match in any case.
    Enemy->SetBonus(Lower);
    Enemy->ActionControl().SetPosition(100.5, 200.6);
    Enemy->Kill();
    ASSERT_EQ(Field.Pending.Count(), 1) << Class;
    auto* Carrier = dynamic_cast<TBonusUnit*>(Field.Pending.Items(0));
    ASSERT_TRUE(Carrier) << Class;
    EXPECT_TRUE(Carrier->IsBonusCarrier());
    ASSERT_TRUE(Carrier->CarriedBonus());
    EXPECT_STREQ(Carrier->CarriedBonus()->ClassName(), Class);
    EXPECT_EQ(Carrier->CarriedBonus()->Owner(), nullptr);
    EXPECT_EQ(Carrier->CarriedBonus()->Stage(), &Field);
    // Each class gets its own image index on the carrier, as listed in Cases.
    EXPECT_EQ(Carrier->ImageIndex, ImageIndex) << Class;
    EXPECT_EQ(Carrier->OwnerStage(), &Field);
    EXPECT_EQ(Carrier->TimeToEnabled, 1);
    EXPECT_EQ(Carrier->GetX(), 100);  // the rounded position of the dying unit
    EXPECT_EQ(Carrier->GetY(), 201);
  }

  TStage Field;
  auto* Unknown = new TEnemy(nullptr);
  Field.AddUnit(Unknown);
  Unknown->SetBonus("TNoSuchBonus");
  Unknown->Kill();
  // An unknown bonus name drops nothing.
  EXPECT_EQ(Field.Pending.Count(), 0);
}

TEST_F(BonusClassesTest, TheCarrierAppearsAfterTwoTicksAndFallsStraightDownUntilCollected) {
  TEnemy* Dropper = ActiveEnemy("dropper", 10, 0);
  Dropper->SetBonus("THealthBonus");
  Dropper->ActionControl().SetPosition(300, 100);
  std::vector<TUnit*> Activated;
  Stage.OnAddUnit = [&](TStage*, TUnit* Unit) { Activated.push_back(Unit); };
  Dropper->Kill();
  Stage.FieldRect = {-200, -200, 900, 700};
  Stage.SetActive(true);
  Run(1000);
  // After the first second and one tick the carrier is not let in yet.
  Stage.Update(1);
  EXPECT_TRUE(Activated.empty());
  Run(1000);
  Stage.Update(10);
  ASSERT_EQ(Activated.size(), 1u);
  auto* Carrier = static_cast<TBonusUnit*>(Activated[0]);
  EXPECT_EQ(Carrier->GetX(), 300);
  // The 10 ticks of that update took it from 100 to 120, 2 a tick, straight down.
  EXPECT_EQ(Carrier->GetY(), 120);
  for (int Frame = 0; Frame < 39; ++Frame) Stage.Update(10);  // its command repeats
  EXPECT_EQ(Carrier->GetX(), 300);
  // 39 more updates of 10 ticks add 780: 120 + 780 is 900, below the field's bottom at 700.
  EXPECT_EQ(Carrier->GetY(), 900);
  EXPECT_TRUE(Carrier->LeftField);
  EXPECT_FALSE(Carrier->IsDead());  // its image ends it, not the field

  // The player's image hands the bonus over and ends the carrier.
  Player.AddBonus(Carrier->TakeBonus());
  Carrier->Kill();
  // TakeBonus hands the health bonus over: 100 + 20 is 120, and the carrier is left empty.
  EXPECT_EQ(Player.Health(), 120);
  EXPECT_EQ(Carrier->CarriedBonus(), nullptr);
  Stage.Update(1);
  // After the update frees the dead carrier, UnitCount(0) reads 0.
  EXPECT_EQ(Stage.UnitCount(0), 0);
}

TEST_F(BonusClassesTest, AnUncollectedBonusIsFreedWithItsCarrier) {
  TEnemy* Dropper = ActiveEnemy("dropper", 10, 0);
  Dropper->SetBonus("THealthBonus");
  (new TLoggedHealth)->Drop(*Dropper);
  ASSERT_EQ(Stage.Pending.Count(), 1);
  auto* Carrier = static_cast<TBonusUnit*>(Stage.Pending.Items(0));
  ReleaseAndMove(1);
  Carrier->Kill();  // it left the screen
  // The bonus lives on until the next update frees the dead carrier.
  EXPECT_TRUE(ProbeLog().empty());
  Stage.Update(1);
  EXPECT_EQ(ProbeLog(), TLog{"health bonus freed"});

  // A carrier still waiting when its stage ends, and a bonus with no stage
  // to fall in, go as well.
  ProbeLog().clear();
  {
    TStage Ending;
    auto* Waiting = new TEnemy(nullptr);
    Ending.AddUnit(Waiting);
    Waiting->SetBonus("THealthBonus");
    (new TLoggedHealth)->Drop(*Waiting);
  }
  TEnemy Homeless(nullptr);
  Homeless.SetBonus("THealthBonus");
  (new TLoggedHealth)->Drop(Homeless);
  // One bonus went with the stage that ended while its carrier waited, the other at once, having
  // no stage to fall in.
  EXPECT_EQ(ProbeLog(), (TLog{"health bonus freed", "health bonus freed"}));

  // Its image hears of the carrier's end while the bonus is still aboard.
  ProbeLog().clear();
  auto Alone = std::make_unique<TBonusUnit>(nullptr);
  Alone->SetCarriedBonus(std::make_unique<TLoggedHealth>());
  Alone->OnDestroy = [](TObject*) { ProbeLog().push_back("carrier destroyed"); };
  Alone.reset();
  // The carrier's OnDestroy runs while the bonus is still aboard, so it is logged before the bonus
  // is freed.
  EXPECT_EQ(ProbeLog(), (TLog{"carrier destroyed", "health bonus freed"}));
}
