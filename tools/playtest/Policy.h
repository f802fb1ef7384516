// Scripted players. A policy sees the field as the screen shows it (the
// sprites' rectangles, and how far each moved since the last frame) and
// answers with the input states the player's control reads, exactly as the
// keyboard would: it never moves the ship itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/PlayerInput.h"

namespace zendrik::playtest {

enum class TPolicyKind { Idle, Turret, Dodger };

// The name on the command line and in the table, and back.
const char* PolicyName(TPolicyKind Kind);
bool ParsePolicy(const std::string& Name, TPolicyKind& Kind);

// One thing on the field, in screen pixels.
struct TFieldObject {
  enum TKind { EnemyShot, Enemy, Boss, Bonus };
  TKind Kind = Enemy;
  double X = 0, Y = 0;    // top-left corner
  double W = 0, H = 0;    // picture size
  double VX = 0, VY = 0;  // pixels moved since the last frame
  bool Trap = false;      // a bonus that hurts
};

// What a policy sees each frame.
struct TFieldView {
  double PlayerX = 0, PlayerY = 0, PlayerW = 60, PlayerH = 60;
  double StepX = 5, StepY = 2;  // one frame of steering
  // Where the control lets the ship's corner go.
  double MinX = 40, MaxX = 500, MinY = 0, MaxY = 530;
  bool CanSteer = true;  // the control is active
  std::vector<TFieldObject> Objects;
};

class TPolicy : public TPlayerInput {
 public:
  // Decides this frame's input; States() returns it until the next call.
  virtual void Think(const TFieldView& View) = 0;
  TInputStates States() const override { return states_; }

 protected:
  TInputStates states_;
};

// Fires in bursts and pauses, so that its own shots leave the field and a
// stage can end: frames of fire, then frames without.
class TBurstFire {
 public:
  static constexpr int FireFrames = 150;
  static constexpr int PauseFrames = 70;
  bool Next();  // whether to hold the trigger this frame

 private:
  int frame_ = 0;
};

std::unique_ptr<TPolicy> MakePolicy(TPolicyKind Kind);

}  // namespace zendrik::playtest
