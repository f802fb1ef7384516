/*
 * Carries a unit's position, stage link, death and destruction, and for fighting units its health,
 * lives, score, weapons and active bonuses. Damage flows from HitBy (which the active bonuses may
 * change or cancel) through SetHealth into DecreaseHealth. That either spends a life and carries
 * the rest of the damage over, or calls Kill. Kill runs DoDead (bonus drop, bonus notice) and
 * queues any non-player unit in its stage's DeadUnits. Destruction fires OnDestroy once, before
 * the bonuses and weapons are taken apart.
 */
#include "core/Unit.h"

#include "core/Arithmetic.h"
#include "core/Bonus.h"
#include "core/Registry.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "support/Random.h"
#include "support/StrUtils.h"

namespace zendrik {

TUnit::TUnit(TStage* AOwnerStage)
    : actionControl_(*this), ownerStage_(LinkTo(AOwnerStage)) {}

TUnit::~TUnit() {
  // In a TCustomUnit the derived destructor has already notified, and destroyNotified_ makes this
  // call do nothing.
  NotifySafely(this, [this] { NotifyDestroy(); });
  if (TStage* Stage = OwnerStage()) Stage->RemoveUnit(this);
}

void TUnit::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TUnit*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // SetX takes the rounded GetX, so the copy loses any sub-pixel part of the position.
  SetX(Other->GetX());
  SetY(Other->GetY());
  speedX_ = Other->speedX_;
  speedY_ = Other->speedY_;
  TimeLive = Other->TimeLive;
  TimeToEnabled = Other->TimeToEnabled;
  actionControl_.Assign(&Other->actionControl_);
  Name = Other->Name;
}

void TUnit::SetOwnerStage(TStage* Value) {
  TStage* Old = OwnerStage();
  if (Value == Old) return;
  // The player never enters a stage's lists; other units are removed from the old stage and queued
  // as pending in the new one.
  const bool Listed = !IsPlayer();
  if (Listed && Old) Old->RemoveUnit(this);
  ownerStage_ = LinkTo(Value);
  if (Listed && Value) Value->AddPending(this);
  StageChanged();
}

void TUnit::AttachStage(TStage* Stage) {
  if (Stage == OwnerStage()) return;
  ownerStage_ = LinkTo(Stage);
  StageChanged();
}

int TUnit::GetX() const { return RoundHalfEven(actionControl_.X()); }

int TUnit::GetY() const { return RoundHalfEven(actionControl_.Y()); }

void TUnit::Kill() {
  // Makes Kill idempotent, so a unit enters DeadUnits at most once.
  if (isDead_) return;
  isDead_ = true;
  DoDead();
  if (IsPlayer()) return;
  if (TStage* Stage = OwnerStage()) Stage->DeadUnits.Add(this);
}

void TUnit::Move(int Elapsed) { actionControl_.Step(Elapsed); }

void TUnit::NotifyDestroy() {
  if (destroyNotified_) return;
  destroyNotified_ = true;
  if (OnDestroy) OnDestroy(this);
}

void TUnit::DoTimeLiveEnd() {
  if (OnTimeLiveEnd) OnTimeLiveEnd(this);
}

void TUnit::DoDead() {
  if (OnDead) OnDead(this);
}

TCustomUnit::TCustomUnit(TStage* AOwnerStage)
    : TUnit(AOwnerStage),
      weapons_(std::make_unique<TWeaponList>(this)),
      bonuses_(std::make_unique<TBonusList>(this, [this](TBonus* B) { DoBonusEnd(B); })) {}

TCustomUnit::~TCustomUnit() {
  // Fired here while the weapons and bonuses still exist; TUnit's destructor then finds it already
  // done.
  NotifySafely(this, [this] { NotifyDestroy(); });
  // Taking a bonus out of the list ends it (OnBonusEnd); the list does not own it.
  while (bonuses_->Count() > 0) {
    // The pointer is read before Delete, because afterwards the last index no longer reaches it.
    TBonus* Last = bonuses_->Typed(bonuses_->Count() - 1);
    NotifySafely(this, [this] { bonuses_->Delete(bonuses_->Count() - 1); });
    delete Last;
  }
  while (weapons_->Count() > 0) weapons_->DeleteAndRelease(weapons_->Count() - 1);
  bonuses_.reset();
  weapons_.reset();
}

void TCustomUnit::Assign(const TPersistent* Source) {
  if (const auto* Other = dynamic_cast<const TCustomUnit*>(Source)) {
    // Reloads from the source's kind before TUnit::Assign, so the copied position, speeds and name
    // win over the record's values.
    if (UnitKindLoader()) UnitKindLoader()(*this, Other->KindName);
  }
  TUnit::Assign(Source);
}

TWeapon* TCustomUnit::CurrentWeapon() const { return weapons_->CurrentWeapon(); }

void TCustomUnit::SetHealth(int Value) {
  if (Value == health_) return;
  if (Value < health_) {
    // The difference is taken in 64 bits, so for example health 2147483647 set to -1 cannot
    // overflow before Saturate.
    DecreaseHealth(Saturate(static_cast<int64_t>(health_) - Value));
  } else {
    IncreaseHealth(Saturate(static_cast<int64_t>(Value) - health_));
  }
  // Fired once, after the whole change, including any lives spent along the way.
  DoHealthChanged();
}

void TCustomUnit::IncreaseHealth(int Delta) {
  health_ = Saturate(static_cast<int64_t>(health_) + Delta);
  if (OnIncreaseHealth) OnIncreaseHealth(this, health_, Delta);
}

void TCustomUnit::DecreaseHealth(int Delta) {
  health_ = Saturate(static_cast<int64_t>(health_) - Delta);
  // The reported health may be zero or negative; a unit that is already dead reports nothing.
  if (!IsDead() && OnDecreaseHealth) OnDecreaseHealth(this, health_, Delta);
  if (health_ > 0) return;
  if (lives_ < 1) {
    Kill();
    return;
  }
  // A life is spent; the damage beyond it is carried into the next life.
  const int OldLives = lives_--;
  // Example: MaxHealth 100, health 10, 2 lives, damage 30. Health goes to -20, lives to 1,
  // Overflow is 20, and the new life ends at 80. An overflow of MaxHealth or more spends another
  // life in the recursion, whose lives event fires before this one.
  const int Overflow = Saturate(-static_cast<int64_t>(health_));
  health_ = MaxHealth;
  DecreaseHealth(Overflow);
  DoLivesChanged(OldLives, OldLives - 1);
}

void TCustomUnit::SetBonus(const std::string& Value) {
  if (!SameText(Value, bonus_)) bonus_ = Value;
}

void TCustomUnit::SetLives(int Value) {
  // Values above MaxLives are dropped silently; with MaxLives 0 only zero or fewer lives are
  // accepted.
  if (Value == lives_ || Value > MaxLives) return;
  const int Old = lives_;
  lives_ = Value;
  DoLivesChanged(Old, Value);
}

void TCustomUnit::SetScores(int Value) {
  if (Value == scores_) return;
  scores_ = Value;
  DoScoresChanged();
}

void TCustomUnit::SetFrags(int Value) {
  if (Value == frags_) return;
  frags_ = Value;
  DoFragsChanged();
}

void TCustomUnit::HitBy(const TShoot* Shot) {
  if (!Shot) return;
  int Damage = Shot->Damage;
  bool Apply = true;
  // The active bonuses may change Damage or clear Apply to cancel the hit.
  bonuses_->NotifyHit(Damage, Apply);
  if (!Apply) return;
  const int64_t After = static_cast<int64_t>(health_) - Damage;
  // A unit that is already dead is not credited twice.
  TCustomUnit* Shooter = Shot->Shooter();
  // Credited only when the hit leaves no health and no life to spend. It happens before SetHealth
  // kills the unit, while IsDead is still false; the shooter gains this unit's scores and one
  // frag.
  if (Shooter && !IsDead() && After < 1 && lives_ < 1) {
    Shooter->SetScores(Saturate(static_cast<int64_t>(Shooter->Scores()) + scores_));
    Shooter->SetFrags(Saturate(static_cast<int64_t>(Shooter->Frags()) + 1));
  }
  SetHealth(Saturate(After));
}

void TCustomUnit::FireAll() {
  for (int I = 0; I < weapons_->Count(); ++I) weapons_->Typed(I)->Fire();
}

bool TCustomUnit::HasBonus(const std::string& ClassName) const {
  for (int I = 0; I < bonuses_->Count(); ++I) {
    if (ClassName == bonuses_->Typed(I)->ClassName()) return true;
  }
  return false;
}

void TCustomUnit::AddBonus(std::unique_ptr<TBonus> ABonus) {
  if (!ABonus) return;
  bool Accept = true;
  bonuses_->NotifyBonusAdded(ABonus.get(), Accept);
  if (!Accept) return;
  // Ownership passes only once accepted; a refused bonus is freed with ABonus on return.
  TBonus* Taken = ABonus.release();
  bonuses_->Add(Taken);
  if (OnSetBonus) OnSetBonus(this, Taken);
  Taken->Activate();  // a one-shot bonus frees itself here
}

void TCustomUnit::Move(int Elapsed) {
  if (IsPlayer()) return;
  TUnit::Move(Elapsed);
  // The draw is compared with the per-mille FireProbability; each draw also moves the random state
  // that GameStateDigest hashes.
  if (Random(1001) <= FireProbability) FireAll();
}

void TCustomUnit::StageChanged() {
  // Each active bonus follows the unit to its new stage.
  for (int I = 0; I < bonuses_->Count(); ++I) bonuses_->Typed(I)->SetStage(OwnerStage());
}

void TCustomUnit::SetActive(bool Active) { bonuses_->NotifyActive(Active); }

void TCustomUnit::DoDead() {
  TUnit::DoDead();
  if (const auto* Class = BonusClasses().FindClassByName(bonus_)) {
    // Drop hands the new bonus on to its falling carrier.
    if (std::unique_ptr<TBonus> Dropped = Class->Create(nullptr)) Dropped.release()->Drop(*this);
  }
  // The bonuses hear of the death after any drop has been made.
  bonuses_->NotifyDied();
}

void TCustomUnit::DoBonusEnd(TBonus* ABonus) {
  if (OnBonusEnd) OnBonusEnd(this, ABonus);
}

void TCustomUnit::DoScoresChanged() {
  if (OnScoresChanged) OnScoresChanged(this, scores_);
}

void TCustomUnit::DoLivesChanged(int OldValue, int NewValue) {
  // The bonuses are told before the OnLivesChanged handler.
  bonuses_->NotifyLivesChanged(OldValue, NewValue);
  if (OnLivesChanged) OnLivesChanged(this, OldValue, NewValue);
}

void TCustomUnit::DoHealthChanged() {
  if (OnHealthChanged) OnHealthChanged(this);
}

void TCustomUnit::DoFragsChanged() {
  if (OnFragsChanged) OnFragsChanged(this);
}

}  // namespace zendrik
