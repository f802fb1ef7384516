// Units: every object of play. TUnit holds the movement program, the
// position, the speeds and the stage times; TCustomUnit adds what can fight
// and be destroyed: health, lives, score, weapons and active bonuses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/ActionControl.h"
#include "core/Events.h"
#include "core/Link.h"
#include "support/Object.h"

namespace zendrik {

class TBonus;
class TBonusList;
class TShoot;
class TStage;
class TWeapon;
class TWeaponList;

using TPosEvent = std::function<void(TObject* Sender, double X, double Y)>;
using TLiveEvent = std::function<void(TObject* Sender, int NewValue, int Delta)>;
using TSetValuesEvent = std::function<void(TObject* Sender, int OldValue, int NewValue)>;
using TBonusEvent = std::function<void(TObject* Sender, TBonus* ABonus)>;
using TScoresEvent = std::function<void(TObject* Sender, int Scores)>;
// Per mille, 0..1000.
using TPercent = uint16_t;

class TUnit : public TPersistent {
 public:
  // Keeps AOwnerStage without entering any of its lists.
  explicit TUnit(TStage* AOwnerStage);
  // Fires OnDestroy first, so that the unit's image lets go of it, then
  // leaves the stage.
  ~TUnit() override;
  const char* ClassName() const override { return "TUnit"; }

  // From another unit: the rounded position, speeds, stage times, movement
  // program and name.
  void Assign(const TPersistent* Source) override;

  bool LeftField = false;  // its rounded position once lay outside the stage's field
  std::string Name;
  std::string KindName;       // the Units.dat record it was loaded from
  int32_t TimeToEnabled = 0;  // stage ticks to wait before it becomes active
  int32_t TimeLive = -1;      // stage ticks of life of an active enemy; -1 unlimited
  int32_t ImageIndex = 0;
  TPosEvent OnMove;
  TNotifyEvent OnDead;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnTimeLiveEnd;

  bool IsDead() const { return GetIsDead(); }
  TActionControl& ActionControl() { return actionControl_; }
  const TActionControl& ActionControl() const { return actionControl_; }

  TStage* OwnerStage() const { return ownerStage_.Get(); }
  // The player only records the stage; any other unit leaves its old stage
  // and waits in the new stage's pending list.
  void SetOwnerStage(TStage* Value);

  double SpeedX() const { return speedX_; }
  void SetSpeedX(double Value) { speedX_ = Value; }
  double SpeedY() const { return speedY_; }
  void SetSpeedY(double Value) { speedY_ = Value; }

  // The position rounded to the nearest whole pixel, halves to even.
  int GetX() const;
  int GetY() const;
  void SetX(int Value) { actionControl_.SetX(Value); }
  void SetY(int Value) { actionControl_.SetY(Value); }

  // Once only: marks the unit dead, fires its death, and hands any unit but
  // the player to its stage, which frees it at the next update.
  void Kill();
  virtual void Move(int Elapsed);

  virtual void StageChanged() {}
  void NotifyDestroy();
  virtual void SetActive(bool) {}
  virtual void DoTimeLiveEnd();
  virtual bool GetIsDead() const { return isDead_; }
  virtual bool IsPlayer() const { return false; }
  virtual bool IsShot() const { return false; }
  virtual bool IsEnemy() const { return false; }
  virtual bool IsBonusCarrier() const { return false; }

  // Links to the unit read null once it is freed: its image may outlive it.
  const TLinkAnchor<TUnit>& Anchor() const { return anchor_; }

 protected:
  virtual void DoDead();

 private:
  friend class TStage;
  // The stage's own bookkeeping: record or forget the stage without the
  // queueing that SetOwnerStage does.
  void AttachStage(TStage* Stage);
  void DetachStage() { ownerStage_ = TLink<TStage>(); }

  TLinkAnchor<TUnit> anchor_{this};
  bool isDead_ = false;
  bool destroyNotified_ = false;
  TActionControl actionControl_;  // the unit's own, held in place
  TLink<TStage> ownerStage_;
  double speedX_ = 0;
  double speedY_ = 0;
};

class TCustomUnit : public TUnit {
 public:
  explicit TCustomUnit(TStage* AOwnerStage);
  // OnDestroy first; then the active bonuses and the weapons, last first.
  ~TCustomUnit() override;
  const char* ClassName() const override { return "TCustomUnit"; }

  // From another fighting unit: first reloads this unit from the record of
  // Source's kind, then copies as TUnit does.
  void Assign(const TPersistent* Source) override;

  TLiveEvent OnIncreaseHealth;
  TLiveEvent OnDecreaseHealth;  // the health after the damage, and the damage
  TNotifyEvent OnHealthChanged;
  TBonusEvent OnSetBonus;
  TScoresEvent OnScoresChanged;
  int32_t ExplosionImageIndex = 0;
  int32_t DamageImageIndex = 0;
  TPercent FireProbability = 0;  // chance per frame that an enemy fires all weapons
  int32_t MaxHealth = 100;       // health restored when a life is spent
  int32_t ExtraValue = 0;
  TSetValuesEvent OnLivesChanged;
  TNotifyEvent OnFragsChanged;
  int32_t MaxLives = 0;  // the most lives the Lives setter accepts
  TBonusEvent OnBonusEnd;

  TWeaponList& Weapons() const { return *weapons_; }
  TBonusList& Bonuses() const { return *bonuses_; }
  TWeapon* CurrentWeapon() const;

  int Health() const { return health_; }
  void SetHealth(int Value);
  // The class name of the bonus left behind at death; empty for none.
  const std::string& Bonus() const { return bonus_; }
  void SetBonus(const std::string& Value);
  int Lives() const { return lives_; }
  void SetLives(int Value);
  int Scores() const { return scores_; }
  void SetScores(int Value);
  int Frags() const { return frags_; }
  void SetFrags(int Value);

  // A projectile has hit this unit; a lethal hit credits the shooter first.
  void HitBy(const TShoot* Shot);
  void FireAll();
  // Whether an active bonus has exactly this class name.
  bool HasBonus(const std::string& ClassName) const;
  // Takes ABonus unless an active bonus refuses it.
  virtual void AddBonus(std::unique_ptr<TBonus> ABonus);

  // Enemies move along their program and may fire; the player is moved by
  // its control.
  void Move(int Elapsed) override;
  void StageChanged() override;
  void SetActive(bool Active) override;

  virtual void DecreaseHealth(int Delta);
  virtual void IncreaseHealth(int Delta);

 protected:
  void DoDead() override;
  virtual void DoBonusEnd(TBonus* ABonus);
  virtual void DoScoresChanged();
  virtual void DoLivesChanged(int OldValue, int NewValue);
  virtual void DoHealthChanged();
  virtual void DoFragsChanged();

 private:
  std::unique_ptr<TWeaponList> weapons_;
  std::unique_ptr<TBonusList> bonuses_;
  int32_t health_ = 0;
  std::string bonus_;
  int32_t lives_ = 0;
  int32_t scores_ = 0;
  int32_t frags_ = 0;
};

}  // namespace zendrik
