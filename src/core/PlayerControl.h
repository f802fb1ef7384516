// The player's control: moves and fires the player's unit once per frame.
// TZKPlayerControl reads six input states and keeps the ship within bounds.
#pragma once

#include "core/Events.h"
#include "core/PlayerInput.h"
#include "support/Object.h"
#include "support/Region.h"

namespace zendrik {

class TCustomUnit;

class TPlayerControl : public TPersistent {
 public:
  explicit TPlayerControl(TCustomUnit* AUnit) : Unit(AUnit) {}
  const char* ClassName() const override { return "TPlayerControl"; }

  TCustomUnit* Unit;  // the player; not owned
  TRect Bounds;       // the playfield
  bool Active = false;

  // Once per frame; Elapsed is the frame's ticks.
  virtual void Update(int Elapsed) = 0;
};

class TZKPlayerControl : public TPlayerControl {
 public:
  explicit TZKPlayerControl(TCustomUnit* AUnit) : TPlayerControl(AUnit) {}
  const char* ClassName() const override { return "TZKPlayerControl"; }

  TInputStates PrevStates;        // seen at the previous update
  TPlayerInput* Input = nullptr;  // not owned; no input reads as nothing held
  // Steering, for the ship's tilt; fired in this order, whether or not the
  // ship could move.
  TNotifyEvent OnLeftReleased;
  TNotifyEvent OnRightReleased;
  TNotifyEvent OnLeftHeld;
  TNotifyEvent OnRightHeld;
  TNotifyEvent OnRightPressed;
  TNotifyEvent OnLeftPressed;

  // One step in each direction held, within the bounds: x within
  // Left + 40 .. Right - 300 and y within Top .. Bottom - 70. Then a new
  // press of Button2 switches between the first two weapons, Button1 held
  // fires (not while dead), and the steering events follow. The ship moves
  // one step per frame whatever Elapsed is.
  void Update(int Elapsed) override;

 private:
  void SwitchWeapon();
  void Fire();
  void Steer(TInputStates States);
};

}  // namespace zendrik
