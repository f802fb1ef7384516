/*
 * Moves and arms the player's unit once per frame. Each held direction steps the unit's action
 * program when the step stays in bounds; then weapons are switched or fired. Last, steering events
 * are raised by comparing with the previous update's states. PrevStates is saved at the end, so
 * each press and release is seen once. When the control is inactive nothing runs and PrevStates
 * keeps its value.
 */
#include "core/PlayerControl.h"

#include <cstdint>

#include "core/Arithmetic.h"
#include "core/Unit.h"
#include "core/Weapon.h"

namespace zendrik {

void TZKPlayerControl::Update(int) {
  if (!Active) return;
  const TInputStates States = Input ? Input->States() : TInputStates();
  if (Unit) {
    // Each bound is tested at the position the steps before it left.
    TActionControl& Program = Unit->ActionControl();
    // Bound tests use the rounded speeds: with Bounds.Left 0, SpeedX 5 and X 42, 42 - 5 = 37 is
    // below 40, so Left is refused.
    const int64_t SpeedX = RoundHalfEven(Unit->SpeedX());
    const int64_t SpeedY = RoundHalfEven(Unit->SpeedY());
    if (States.Contains(TInputState::Up) && Unit->GetY() - SpeedY >= Bounds.Top) {
      Program.StepUp();
    }
    if (States.Contains(TInputState::Down) && Unit->GetY() + SpeedY <= Bounds.Bottom - 70) {
      Program.StepDown();
    }
    if (States.Contains(TInputState::Right) && Unit->GetX() + SpeedX <= Bounds.Right - 300) {
      Program.StepRight();
    }
    if (States.Contains(TInputState::Left) && Unit->GetX() - SpeedX >= Bounds.Left + 40) {
      Program.StepLeft();
    }
    // Only a new press switches, so holding Button2 does not flip weapons every frame.
    if (States.Contains(TInputState::Button2) && !PrevStates.Contains(TInputState::Button2)) {
      SwitchWeapon();
    }
    if (States.Contains(TInputState::Button1) && !Unit->IsDead()) Fire();
  }
  Steer(States);
  PrevStates = States;
}

void TZKPlayerControl::SwitchWeapon() {
  TWeaponList& Weapons = Unit->Weapons();
  if (Weapons.Count() == 0) return;
  TWeapon* Main = Weapons.Typed(0);
  // Toggles from the first weapon to the second when there is one, and from any other weapon back
  // to the first.
  TWeapon* Next = Unit->CurrentWeapon() == Main && Weapons.Count() > 1 ? Weapons.Typed(1) : Main;
  Next->MakeCurrent();
  // An empty second weapon is passed over at once.
  if (Next->Ammo() == 0) Main->MakeCurrent();
}

void TZKPlayerControl::Fire() {
  TWeaponList& Weapons = Unit->Weapons();
  TWeapon* Current = Unit->CurrentWeapon();
  if (!Current) return;
  if (Current->Ammo() == 0) {
    Current = Weapons.Typed(0);
    Current->MakeCurrent();
  }
  Current->Fire();  // refused while its cooldown runs
}

void TZKPlayerControl::Steer(TInputStates States) {
  const auto Signal = [this](const TNotifyEvent& Event) {
    if (Event) Event(this);
  };
  const bool Left = States.Contains(TInputState::Left);
  const bool Right = States.Contains(TInputState::Right);
  const bool WasLeft = PrevStates.Contains(TInputState::Left);
  const bool WasRight = PrevStates.Contains(TInputState::Right);
  if (Left && !WasLeft) Signal(OnLeftPressed);
  if (Right && !WasRight) Signal(OnRightPressed);
  if (WasLeft && !Left) Signal(OnLeftReleased);
  if (WasRight && !Right) Signal(OnRightReleased);
  if (Left && WasLeft) Signal(OnLeftHeld);
  if (Right && WasRight) Signal(OnRightHeld);
}

}  // namespace zendrik
