#include "core/Stage.h"

#include "core/Enemy.h"
#include "core/Unit.h"

namespace zendrik {

namespace {
// OnDestroy goes out before the destructors run, so that listeners still see
// the whole unit (its class queries included).
void FreeUnit(TUnit* Unit) {
  NotifySafely(Unit, [Unit] { Unit->NotifyDestroy(); });
  delete Unit;
}

// Holds the lock of the active-unit list for one scope.
class TUnitsLock {
 public:
  explicit TUnitsLock(TThreadReleaseList& Units) : units_(Units), list_(Units.LockList()) {}
  TUnitsLock(const TUnitsLock&) = delete;
  TUnitsLock& operator=(const TUnitsLock&) = delete;
  ~TUnitsLock() { units_.UnlockList(); }
  TReleaseList& operator*() const { return *list_; }
  TReleaseList* operator->() const { return list_; }

 private:
  TThreadReleaseList& units_;
  TReleaseList* list_;
};
}  // namespace

TStage::TStage() : timer_(std::make_unique<TDevTimer>()) {
  timer_->SetEnabled(false);
  timer_->SetInterval(1000);
  timer_->SetOnTimer([this](TObject*) { Tick(); });
}

TStage::~TStage() {
  timer_.reset();
  FreeUnits(DeadUnits);
  FreeUnits(Pending);
  FreeUnits(Ready);
  FreeActiveUnits();
}

void TStage::FreeUnits(TList& List) {
  while (List.Count() > 0) {
    auto* Unit = static_cast<TUnit*>(List.Last());
    List.Delete(List.Count() - 1);
    FreeUnit(Unit);
  }
}

void TStage::FreeActiveUnits() {
  for (;;) {
    TUnit* Unit;
    {
      TUnitsLock List(Units);
      if (List->Count() == 0) return;
      Unit = static_cast<TUnit*>(List->Last());
      List->Delete(List->Count() - 1);
    }
    FreeUnit(Unit);
  }
}

std::vector<TUnit*> TStage::ActiveUnits() {
  // A copy taken under the lock: moving a unit may fire projectiles, which
  // join the list, and the list's lock does not nest.
  TUnitsLock List(Units);
  std::vector<TUnit*> Result;
  Result.reserve(static_cast<size_t>(List->Count()));
  for (TObject* Item : *List) Result.push_back(static_cast<TUnit*>(Item));
  return Result;
}

void TStage::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TStage*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  if (Other == this) return;
  timer_->SetEnabled(false);
  FreeUnits(Pending);
  FreeUnits(Ready);
  FreeActiveUnits();
  FieldRect = Other->FieldRect;
  for (TUnit* Unit : const_cast<TStage*>(Other)->ActiveUnits()) {
    auto Copy = std::make_unique<TEnemy>(this);
    Copy->Assign(Unit);
    AddPending(Copy.release());
  }
  timer_->SetInterval(Other->timer_->Interval());
}

void TStage::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  timer_->SetEnabled(Value);
  for (TUnit* Unit : ActiveUnits()) Unit->SetActive(Value);
  if (OnActiveChanged) OnActiveChanged(this);
}

void TStage::Attach(TUnit* AUnit) {
  TStage* Old = AUnit->OwnerStage();
  if (Old == this) return;
  // A unit is listed only by the stage it names, so freeing or moving it
  // never leaves an entry behind.
  if (Old) Old->RemoveUnit(AUnit);
  AUnit->AttachStage(this);
}

void TStage::AddPending(TUnit* AUnit) {
  if (!AUnit || AUnit->IsPlayer()) return;
  Attach(AUnit);
  if (Pending.IndexOf(AUnit) < 0) Pending.Add(AUnit);
}

void TStage::AddUnit(TUnit* AUnit) {
  if (!AUnit) return;
  Attach(AUnit);
  if (!AUnit->IsPlayer()) Units.Add(AUnit);
  if (OnAddUnit) OnAddUnit(this, AUnit);
}

void TStage::RemoveUnit(TUnit* AUnit) {
  if (!AUnit) return;
  if (AUnit->OwnerStage() == this) AUnit->DetachStage();
  {
    TUnitsLock List(Units);
    List->Remove(AUnit);
  }
  Pending.Remove(AUnit);
  Ready.Remove(AUnit);
  DeadUnits.Remove(AUnit);
}

int TStage::UnitCount(int Kind) {
  switch (Kind) {
    case 0: {
      TUnitsLock List(Units);
      return List->Count();
    }
    case 1:
      return Pending.Count();
    default:
      return 0;
  }
}

TUnit* TStage::GetUnit(int Index) {
  TUnitsLock List(Units);
  return static_cast<TUnit*>(List->Items(Index));
}

void TStage::Update(int Elapsed) {
  if (!active_) return;
  // Their destructors take them out of the active list.
  FreeUnits(DeadUnits);
  // Units released by the same tick become active in reverse order.
  while (Ready.Count() > 0) {
    auto* Unit = static_cast<TUnit*>(Ready.Last());
    Ready.Delete(Ready.Count() - 1);
    AddUnit(Unit);
  }
  // Projectiles fired now join the list and first move in the next frame.
  for (TUnit* Unit : ActiveUnits()) Unit->Move(Elapsed);
  if (UnitCount(0) == 0 && Pending.Count() == 0) {
    timer_->SetEnabled(false);
    if (OnFinished) OnFinished(this);
  }
}

void TStage::Tick() {
  for (int I = 0; I < Pending.Count();) {
    auto* Unit = static_cast<TUnit*>(Pending.Items(I));
    if (Unit->TimeToEnabled == 0) {
      Pending.Delete(I);  // the next unit moves into this place
      Ready.Add(Unit);
      continue;
    }
    if (Unit->TimeToEnabled > 0) --Unit->TimeToEnabled;
    ++I;
  }
  for (TUnit* Unit : ActiveUnits()) {
    if (!Unit->IsEnemy()) continue;
    if (Unit->TimeLive > 0) --Unit->TimeLive;
    if (Unit->TimeLive != 0) continue;
    // The life time is over: the enemy takes its exit path, its last command.
    TActionControl& Program = Unit->ActionControl();
    Program.LoopPos = static_cast<int32_t>(Program.Commands.size()) - 1;
    Program.CurIndex = Program.LoopPos;
    Program.Elapsed = 0;
    Program.LoopCount = 1;
    Unit->DoTimeLiveEnd();
  }
}

}  // namespace zendrik
