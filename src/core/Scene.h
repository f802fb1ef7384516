// The model's one entry for the main window during play: the player control
// (and through it the player), the current stage and the position in the
// level file.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Events.h"
#include "support/Object.h"
#include "support/Region.h"

namespace zendrik {

class TCustomUnit;
class TPlayerControl;
class TStage;

class TScene : public TPersistent {
 public:
  TScene(const TRect& ABounds, TPlayerControl* AControl);
  ~TScene() override;
  const char* ClassName() const override { return "TScene"; }

  TPlayerControl* Control;  // not owned
  int32_t LevelNumber = 0;
  TRect Bounds;               // kept for the shell; the model does not use it
  int32_t StageNumber = 1;    // the next stage to load within the level
  TNotifyEvent OnPlayerDead;  // every frame while the player is dead

  TStage* Stage() const { return stage_.get(); }
  TCustomUnit* Player() const;

  // Advances the stage, then the player's control; reports a dead player.
  virtual void Update(int Elapsed);
  // The next stage in file order, or none when all levels are done (the
  // current stage is then kept). Reading errors leave the scene without one.
  TStage* NextStage();
  void SetActive(bool Active);
  // Back to level 0, stage 1: frees the stage and the object factory, so
  // the next game reads the level file from its beginning.
  void Reset();

 private:
  std::unique_ptr<TStage> stage_;
};

}  // namespace zendrik
