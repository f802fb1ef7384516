// The stage: one wave of play. It owns its units, releases waiting units
// once a second, moves the active ones every frame, frees killed ones at the
// next update and reports when nothing is left.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Events.h"
#include "core/Link.h"
#include "support/DevTimer.h"
#include "support/List.h"
#include "support/Object.h"
#include "support/Region.h"
#include "support/ReleaseList.h"

namespace zendrik {

class TUnit;

class TStage : public TPersistent {
 public:
  TStage();
  // Frees the timer, then every unit it holds, each list from its last unit.
  ~TStage() override;
  const char* ClassName() const override { return "TStage"; }

  // From another stage: this stage's units are freed, the field is copied
  // and a new enemy copying each of Source's active units is queued.
  void Assign(const TPersistent* Source) override;

  int32_t Number = 0;  // within its level
  TNotifyEvent OnFinished;
  // Killed units, freed at the next update.
  TReleaseList DeadUnits{&TReleaseList::FreeObjectProc, true};
  std::function<void(TStage* Sender, TUnit* AUnit)> OnAddUnit;
  int32_t EnemiesCount = 0;
  TRect FieldRect;  // enemies whose rounded position leaves it are killed
  TNotifyEvent OnActiveChanged;
  // The active units, no duplicates.
  TThreadReleaseList Units;
  // Units waiting for their TimeToEnabled, in the order queued.
  TList Pending;
  // Units released by Tick and not yet activated.
  TList Ready;

  // Repeating, 1000 ms, runs Tick; enabled while the stage is active.
  TDevTimer& Timer() const { return *timer_; }
  bool Active() const { return active_; }
  // Starts or stops the timer and pauses or resumes every active unit.
  void SetActive(bool Value);

  // Queues AUnit (not the player) to wait for its TimeToEnabled. The unit
  // belongs to this stage from then on.
  void AddPending(TUnit* AUnit);
  // Makes AUnit active at once (the player is only attached) and fires OnAddUnit.
  void AddUnit(TUnit* AUnit);
  // The stage lets go of AUnit: it leaves every list and names no stage.
  void RemoveUnit(TUnit* AUnit);
  // Kind 0: active units; 1: pending units; any other: 0.
  int UnitCount(int Kind);
  TUnit* GetUnit(int Index);

  // Once per frame: frees the dead, activates the released, moves the active
  // units, and reports the end when no active or pending unit is left.
  virtual void Update(int Elapsed);
  // Once a second: releases pending units and ends enemies' life times.
  virtual void Tick();

  const TLinkAnchor<TStage>& Anchor() const { return anchor_; }

 private:
  // Takes this stage's units out of the list one by one, last first, and
  // frees them.
  void FreeUnits(TList& List);
  void FreeActiveUnits();
  std::vector<TUnit*> ActiveUnits();
  void Attach(TUnit* AUnit);

  TLinkAnchor<TStage> anchor_{this};
  std::unique_ptr<TDevTimer> timer_;
  bool active_ = false;
};

}  // namespace zendrik
