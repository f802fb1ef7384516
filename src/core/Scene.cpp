/*
 * Runs play for the main window. Update advances the current stage and then the player's control,
 * and calls OnPlayerDead on every update while the player is dead. NextStage walks the level file
 * one stage at a time, and each stage it loads takes over the player.
 */
#include "core/Scene.h"

#include "core/ObjectsFactory.h"
#include "core/Player.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Stage.h"

namespace zendrik {

TScene::TScene(const TRect& ABounds, TPlayerControl* AControl)
    : Control(AControl), Bounds(ABounds) {}

TScene::~TScene() = default;

TCustomUnit* TScene::Player() const { return Control ? Control->Unit : nullptr; }

void TScene::Update(int Elapsed) {
  if (!stage_) return;
  stage_->Update(Elapsed);
  if (Control) Control->Update(Elapsed);
  if (Player() && Player()->IsDead() && OnPlayerDead) OnPlayerDead(this);
}

TStage* TScene::NextStage() {
  TObjectsFactory& Factory = ObjectsFactory();
  // After the last stage of a level it moves to the next level. For example, with StagesCount 3
  // and StageNumber 4, LevelNumber goes up by one and StageNumber becomes 1.
  if (Factory.StagesCount < StageNumber) {
    ++LevelNumber;
    StageNumber = 1;
  }
  if (Factory.LevelsCount < LevelNumber) return nullptr;
  // The old stage is freed before the new one loads.
  stage_.reset();
  stage_ = Factory.LoadStage(LevelNumber, StageNumber);
  if (!stage_) return nullptr;
  if (TCustomUnit* P = Player()) {
    P->SetOwnerStage(stage_.get());
    if (auto* AsPlayer = dynamic_cast<TPlayer*>(P)) AsPlayer->ConnectStage(*stage_);
  }
  ++StageNumber;
  return stage_.get();
}

void TScene::SetActive(bool Active) {
  if (stage_) stage_->SetActive(Active);
  if (Control) Control->Active = Active;
}

void TScene::Reset() {
  LevelNumber = 0;
  StageNumber = 1;
  stage_.reset();
  DropObjectsFactory();
}

}  // namespace zendrik
