/*
 * Tests the player ship and the control that turns held inputs into moves, shots, weapon switches
 * and steering events. PlayerControlTest wires a TZKPlayerControl to a TPlayer and a scripted
 * input. It gives the player a main weapon with 100 shots and a second with 5, each limited to one
 * firing per 100 ms. It then drives one Update per Frame call. The callbacks record which steering
 * events fired and how often the player moved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "core/Player.h"
#include "core/PlayerControl.h"
#include "core/Stage.h"
#include "core/Weapon.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

using TLog = std::vector<std::string>;
using enum TInputState;

// The input states a test holds down, frame by frame.
class TScriptedInput : public TPlayerInput {
 public:
  // Set by the test before each frame and returned unchanged to the control.
  TInputStates Held;
  TInputStates States() const override { return Held; }
};

class PlayerTest : public ModelTest {};

class PlayerControlTest : public ModelTest {
 protected:
  // No owning stage.
  TPlayer Player{nullptr};
  TScriptedInput Input;
  // Declared after Player so it can take Player's address when built.
  TZKPlayerControl Control{&Player};
  TWeapon* Main = nullptr;
  TWeapon* Second = nullptr;
  TLog Steering;
  int Moves = 0;

  // The start is 280, 427, with steps of 5 across and 2 down. Weapons are added in order, so Main
  // is weapon 0 and starts as current.
  void SetUp() override {
    ModelTest::SetUp();
    Player.SetSpeedX(5);
    Player.SetSpeedY(2);
    Player.SetX(280);
    Player.SetY(427);
    Main = AddWeapon(100);
    Second = AddWeapon(5);
    Control.Input = &Input;
    Control.Bounds = {0, 0, 800, 600};
    Control.Active = true;
    // Makes one handler per event name. Each handler checks that the control itself is the sender.
    const auto Log = [this](const char* Name) {
      return [this, Name](TObject* Sender) {
        EXPECT_EQ(Sender, &Control);
        Steering.push_back(Name);
      };
    };
    Control.OnLeftPressed = Log("left pressed");
    Control.OnRightPressed = Log("right pressed");
    Control.OnLeftReleased = Log("left released");
    Control.OnRightReleased = Log("right released");
    Control.OnLeftHeld = Log("left held");
    Control.OnRightHeld = Log("right held");
    // Counts every OnMove, including steps that end where they began.
    Player.OnMove = [this](TObject*, double, double) { ++Moves; };
  }
  TWeapon* AddWeapon(int Ammo) {
    auto* W = new TWeapon;
    W->SetRate(600);  // one firing in 100 ms
    W->AmmoPerShot = 1;
    W->SetAmmo(Ammo);
    Player.Weapons().Add(W);
    return W;
  }
  // Sets what is held, then runs a single Update of the control.
  void Frame(TInputStates Held) {
    Input.Held = Held;
    Control.Update(1);
  }
};

}  // namespace

TEST_F(PlayerTest, TheDefaultPlayerIsSetUpInOrderWithTheWeaponGiven) {
  TWeapon* Given = nullptr;
  std::unique_ptr<TCustomUnit> Unit = CreateDefaultPlayer([&] {
    auto W = std::make_unique<TWeapon>();
    Given = W.get();
    return W;
  });
  ASSERT_TRUE(Unit->IsPlayer());
  EXPECT_STREQ(Unit->ClassName(), "TPlayer");
  EXPECT_EQ(Unit->OwnerStage(), nullptr);
  EXPECT_EQ(Unit->Name, "Player");
  EXPECT_EQ(Unit->GetX(), 280);
  EXPECT_EQ(Unit->GetY(), 427);
  EXPECT_EQ(Unit->SpeedX(), 5);
  EXPECT_EQ(Unit->SpeedY(), 2);
  EXPECT_EQ(Unit->Health(), 100);
  EXPECT_EQ(Unit->MaxLives, 3);
  EXPECT_EQ(Unit->Lives(), 3);
  EXPECT_EQ(Unit->ImageIndex, 0);
  ASSERT_EQ(Unit->Weapons().Count(), 1);
  EXPECT_EQ(Unit->Weapons().Typed(0), Given);
  EXPECT_EQ(Unit->CurrentWeapon(), Given);
  // The given weapon is owned by the new unit.
  EXPECT_EQ(Given->Owner(), Unit.get());

  // A plain TPlayer steps 3 across; CreateDefaultPlayer sets 5.
  EXPECT_EQ(TPlayer(nullptr).SpeedX(), 3);
}

// The player hooks its bonuses to the stage's OnActiveChanged, so they pause and resume with the
// stage. ConnectStage moves that hook to the new stage, and destroying the player removes it, but
// a handler that replaced the player's own is left alone.
TEST_F(PlayerTest, BonusesPauseWithTheConnectedStageUntilThePlayerIsFreed) {
  TStage Stage;
  auto Player = std::make_unique<TPlayer>(&Stage);
  Player->AddBonus(std::make_unique<TProbeBonus>(nullptr, "b"));
  ProbeLog().clear();
  Stage.SetActive(true);
  Stage.SetActive(false);
  EXPECT_EQ(ProbeLog(), (TLog{"b active", "b paused"}));

  // Connected to a new stage, the player lets go of the old one.
  TStage Next;
  Player->SetOwnerStage(&Next);
  Player->ConnectStage(Next);
  EXPECT_FALSE(Stage.OnActiveChanged);
  ProbeLog().clear();
  Next.SetActive(true);
  EXPECT_EQ(ProbeLog(), TLog{"b active"});

  Player.reset();
  EXPECT_FALSE(Next.OnActiveChanged);
  Next.SetActive(false);  // no one to tell

  // A handler someone else installed meanwhile stays.
  int Heard = 0;
  Player = std::make_unique<TPlayer>(&Stage);
  Stage.OnActiveChanged = [&](TObject*) { ++Heard; };
  Player.reset();
  Stage.SetActive(true);
  EXPECT_EQ(Heard, 1);
}

TEST_F(PlayerControlTest, TheShipStaysWithinItsBounds) {
  struct TCase {
    int X, Y;
    TInputStates Held;
    int XAfter, YAfter;
  };
  // A step that would cross a limit is dropped whole rather than clamped. For example, 45 steps to
  // 40 exactly, but 40 would go to 35 and stays put.
  const TCase Cases[] = {
      {40, 300, {Left}, 40, 300},  // 35 < 40
      {45, 300, {Left}, 40, 300},
      {500, 300, {Right}, 500, 300},  // 505 > 500
      {495, 300, {Right}, 500, 300},
      {200, 530, {Down}, 200, 530},  // 532 > 530
      {200, 528, {Down}, 200, 530},
      {200, 1, {Up}, 200, 1},  // -1 < 0
      {200, 2, {Up}, 200, 0},
      {200, 1, {Up, Down}, 200, 3},  // the down step tests from where it is
  };
  for (const TCase& C : Cases) {
    Player.SetX(C.X);
    Player.SetY(C.Y);
    Frame(C.Held);
    EXPECT_EQ(Player.GetX(), C.XAfter) << C.X << "," << C.Y;
    EXPECT_EQ(Player.GetY(), C.YAfter) << C.X << "," << C.Y;
  }
}

TEST_F(PlayerControlTest, UpAndDownTogetherMakeBothSteps) {
  // Up and Down both step by 2, 427 - 2 + 2, and each step fires OnMove.
  Frame({Up, Down});
  EXPECT_EQ(Player.GetY(), 427);
  EXPECT_EQ(Moves, 2);
}

TEST_F(PlayerControlTest, Button2SwitchesOncePerPressAndPassesOverAnEmptySecondWeapon) {
  // Button2 switches only on the frame it goes down; holding it changes nothing until it is
  // released and pressed again.
  Frame({Button2});
  EXPECT_EQ(Player.CurrentWeapon(), Second);
  Frame({Button2});  // held: no change
  Frame({Button2});
  EXPECT_EQ(Player.CurrentWeapon(), Second);
  Frame({});
  Frame({Button2});
  EXPECT_EQ(Player.CurrentWeapon(), Main);

  // With no ammo the second weapon is passed over, so the press leaves Main current.
  Second->SetAmmo(0);
  Frame({});
  Frame({Button2});
  EXPECT_EQ(Player.CurrentWeapon(), Main);
}

TEST_F(PlayerControlTest, Button1FiresAsOftenAsTheCooldownAllows) {
  Frame({Button1});
  EXPECT_EQ(Main->Ammo(), 99);
  Frame({Button1});  // held, but cooling down
  EXPECT_EQ(Main->Ammo(), 99);
  // Run(100) matches the one-per-100 ms rate set in AddWeapon, so the next held frame fires again.
  Run(100);
  Frame({Button1});
  EXPECT_EQ(Main->Ammo(), 98);

  // An emptied second weapon gives way to the main one.
  Frame({Button2});
  Second->SetAmmo(0);
  Run(100);
  Frame({Button1});
  EXPECT_EQ(Player.CurrentWeapon(), Main);
  EXPECT_EQ(Main->Ammo(), 97);
}

TEST_F(PlayerControlTest, ADeadShipStillSteersButDoesNotFire) {
  Player.Kill();
  // Right still moves the ship 280 to 285, but no shot is taken from Main.
  Frame({Button1, Right});
  EXPECT_EQ(Main->Ammo(), 100);
  EXPECT_EQ(Player.GetX(), 285);
}

TEST_F(PlayerControlTest, SteeringEventsFireInOrderWhetherOrNotTheShipMoves) {
  // Events are reported from the input alone, left before right. Pressed comes on the first frame,
  // held on later ones, and released on the frame a key is let go, even though the ship cannot
  // step left here.
  Player.SetX(40);  // at the left edge: no step to the left
  const struct {
    TInputStates Held;
    TLog Events;
  } Frames[] = {
      {{Left, Right}, {"left pressed", "right pressed"}},
      {{Left, Right}, {"left held", "right held"}},
      {{Right}, {"left released", "right held"}},
      {{Left}, {"left pressed", "right released"}},
      {{}, {"left released"}},
      {{}, {}},
  };
  for (const auto& F : Frames) {
    Steering.clear();
    Frame(F.Held);
    EXPECT_EQ(Steering, F.Events);
  }
}

TEST_F(PlayerControlTest, AnInactiveControlDoesNothing) {
  // Input held while inactive is not remembered as held.
  Control.Active = false;
  Frame({Left, Button1, Button2});
  EXPECT_EQ(Player.GetX(), 280);
  EXPECT_EQ(Main->Ammo(), 100);
  EXPECT_EQ(Player.CurrentWeapon(), Main);
  EXPECT_TRUE(Steering.empty());
  // What was held while inactive is a new press once active.
  Control.Active = true;
  Frame({Left});
  EXPECT_EQ(Steering, TLog{"left pressed"});
}
