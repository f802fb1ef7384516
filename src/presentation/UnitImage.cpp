/*
 * Binds model units to image sprites. SetUnit installs hook functors on the events of the unit and
 * its weapons, and those hooks store moves, play damage flashes and explosions, and create shot
 * images. ReleaseUnit removes only the hooks that name this image. Advance applies the last stored
 * position and then probes collisions; the player and enemy handlers turn contacts into calls on
 * the model. Effects are self-killing sprites that play their patterns once, and shot and bonus
 * images end themselves and their unit once they leave the vertical band.
 */
#include "presentation/UnitImage.h"

#include <cmath>

#include "core/Arithmetic.h"
#include "core/Bonus.h"
#include "core/BonusUnit.h"
#include "core/Shoot.h"
#include "core/Weapon.h"
#include "platform/ImageList.h"
#include "presentation/Scheme.h"

namespace zendrik {

namespace {

// Graphic identifiers of the scheme.
constexpr int DamageGraphics = 0, ExplosionGraphics = 1, ShotGraphics = 2, UnitGraphics = 3,
              BonusGraphics = 4;

// The handlers an image installs. Each names its image, so that the image
// recognises its own when it lets go and leaves anyone else's in place.
struct TMoveHook {
  // These are distinct functor types rather than lambdas, so Release can find this image's handler
  // by asking the event for a target of exactly that type.
  TNotifyingImage* Image;
  void operator()(TObject* Sender, double X, double Y) const { Image->UnitMoved(Sender, X, Y); }
};
struct TDeadHook {
  TNotifyingImage* Image;
  void operator()(TObject*) const { Image->Explode(); }
};
struct TDamageHook {
  TNotifyingImage* Image;
  void operator()(TObject*, int, int) const { Image->ShowDamage(); }
};
struct TLivesHook {
  TNotifyingImage* Image;
  void operator()(TObject* Sender, int OldValue, int NewValue) const {
    Image->UnitLivesChanged(Sender, OldValue, NewValue);
  }
};
struct TShotHook {
  TNotifyingImage* Image;
  void operator()(TWeapon*, TBarrel*, TShoot* Shot) const { Image->ShowShot(Shot); }
};

template <class THook, class TEvent>
void Release(TEvent& Event, const TNotifyingImage* Image) {
  // target yields null when the event is empty or holds a callable of another type, so a handler
  // installed by anyone else stays in place.
  const THook* Hook = Event.template target<THook>();
  if (Hook && Hook->Image == Image) Event = nullptr;
}

// An effect that plays Picture's patterns once at FrameSpeed.
TSelfKillingSprite* PlayOnce(TSprite* Parent, TPictureCollectionItem* Picture, double FrameSpeed) {
  auto* Effect = new TSelfKillingSprite(Parent);
  // The effect is not collidable, so it never takes part in probes. With FrameLoop off,
  // TSelfKillingSprite ends it at the last pattern.
  Effect->Collidable = false;
  Effect->Picture = Picture;
  Effect->Width = Picture->Width();
  Effect->Height = Picture->Height();
  Effect->FrameCount = Picture->PatternCount();
  Effect->FrameLoop = false;
  Effect->FrameSpeed = FrameSpeed;
  Effect->FirstFrame = 0;
  return Effect;
}

}  // namespace

// ---- TSelfKillingSprite ----

void TSelfKillingSprite::Advance(int Elapsed) {
  TImageSprite::Advance(Elapsed);
  // A looping animation never ends. A non-looping one ends when its rounded frame position reaches
  // the last pattern; for example, with 5 patterns it ends once FramePos rounds to 4.
  if (FrameLoop || RoundToInt(FramePos) != FrameCount - 1) return;
  if (OnAnimationEnd) OnAnimationEnd(this);
  MarkDead();
}

// ---- TNotifyingImage ----

TNotifyingImage::~TNotifyingImage() { ReleaseUnit(); }

TCustomUnit& TNotifyingImage::CustomUnit() const {
  auto* Fighter = dynamic_cast<TCustomUnit*>(Unit());
  // It throws rather than returning null, so callers can use the reference directly. It also
  // throws when no unit is bound.
  if (!Fighter) throw EInvalidCast();
  return *Fighter;
}

void TNotifyingImage::ReleaseUnit() {
  TUnit* U = Unit();
  // Unit() reports none from here on, while U keeps the pointer needed to remove the hooks.
  unit_ = TLink<TUnit>();
  if (!U) return;
  Release<TMoveHook>(U->OnMove, this);
  Release<TDeadHook>(U->OnDead, this);
  auto* Fighter = dynamic_cast<TCustomUnit*>(U);
  if (!Fighter) return;
  Release<TDamageHook>(Fighter->OnDecreaseHealth, this);
  Release<TLivesHook>(Fighter->OnLivesChanged, this);
  // A weapon upgrade hands the handler on to the weapon it swaps in.
  TWeaponList& Weapons = Fighter->Weapons();
  for (int I = 0; I < Weapons.Count(); ++I) Release<TShotHook>(Weapons.Typed(I)->OnShot, this);
  // A swapped-in current weapon may be missing from the list, so it is checked on its own.
  // Releasing an event a second time does nothing, because the event no longer holds the hook.
  if (TWeapon* Current = Fighter->CurrentWeapon()) Release<TShotHook>(Current->OnShot, this);
}

void TNotifyingImage::SetUnit(TUnit* U) {
  // Binding the same unit again returns early and leaves the hooks and position untouched.
  if (U == Unit()) return;
  ReleaseUnit();
  if (!U) return;
  unit_ = LinkTo<TUnit>(U);
  // Each assignment replaces whatever handler the event already held.
  U->OnMove = TMoveHook{this};
  // Shots and bonus carriers get only the move hook. Any other unit must be a TCustomUnit;
  // otherwise CustomUnit throws here, after the link and the move hook are already set.
  if (!U->IsShot() && !U->IsBonusCarrier()) {
    TCustomUnit& Fighter = CustomUnit();
    TWeaponList& Weapons = Fighter.Weapons();
    for (int I = 0; I < Weapons.Count(); ++I) Weapons.Typed(I)->OnShot = TShotHook{this};
    Fighter.OnDead = TDeadHook{this};
    Fighter.OnDecreaseHealth = TDamageHook{this};
    // Only a player's lives are forwarded to OnUnitLivesChanged.
    if (Fighter.IsPlayer()) Fighter.OnLivesChanged = TLivesHook{this};
  }
  // The picture is looked up by the unit's ImageIndex in the list chosen by GraphicId, so
  // GraphicId must be set before SetUnit is called.
  Picture = GetImage(U->ImageIndex, GraphicId);
  Width = Picture->Width();
  Height = Picture->Height();
  PosX = U->GetX();
  PosY = U->GetY();
  // X and Y take the position at once, so the first frame draws at the unit rather than at 0,0.
  X = PosX;
  Y = PosY;
}

void TNotifyingImage::UnitMoved(TObject*, double X, double Y) {
  // The position is only stored here; the sprite moves at its next Advance.
  PosX = X;
  PosY = Y;
}

void TNotifyingImage::UnitLivesChanged(TObject*, int OldValue, int NewValue) {
  if (OnUnitLivesChanged) OnUnitLivesChanged(this, OldValue, NewValue);
}

void TNotifyingImage::Advance(int Elapsed) {
  TImageSprite::Advance(Elapsed);
  // The position is applied after the base animation and before the probe, so contacts are tested
  // where the unit is now.
  X = PosX;
  Y = PosY;
  CheckCollisions();
}

void TNotifyingImage::ShowDamage() {
  const TUnit* U = Unit();
  if (!U || U->IsShot()) return;
  TSelfKillingSprite* Flash =
      PlayOnce(this, GetImage(CustomUnit().DamageImageIndex, DamageGraphics), 0.2);
  Flash->SetZ(3);
  // HitX and HitY are relative to the image, which matches the coordinates of a child. The
  // collision handlers set them before calling HitBy.
  Flash->X = HitX;
  Flash->Y = HitY;
  if (OnDamaged) OnDamaged(this);
}

void TNotifyingImage::Explode() {
  const TUnit* U = Unit();
  if (!U || U->IsShot() || U->IsBonusCarrier()) return;
  // The image is hidden and made inert but not freed; it stays in the tree, with its hooks, until
  // it is destroyed.
  Collidable = false;
  Visible = false;
  TSelfKillingSprite* Explosion =
      PlayOnce(Parent(), GetImage(CustomUnit().ExplosionImageIndex, ExplosionGraphics), 0.3);
  // Centre on centre, each centre at its corner plus half its size.
  Explosion->X = RoundToInt(X) + Width / 2 - Explosion->Width / 2;
  // For example, an image at Y 100.4 with Height 40 and an explosion 64 high gives 100 + 20 - 32 =
  // 88.
  Explosion->Y = RoundToInt(Y) + Height / 2 - Explosion->Height / 2;
  Explosion->SetZ(4);
  if (OnExploded) OnExploded(this);
}

void TNotifyingImage::ShowShot(TShoot* Shot) {
  const TUnit* U = Unit();
  if (!U || !Shot || U->IsShot()) return;
  // This throws EInvalidCast for a unit that is not a fighter, before any shot image is created.
  const bool ByPlayer = CustomUnit().IsPlayer();
  auto* Image = new TShootImage(Parent());
  Image->FromPlayer = ByPlayer;
  Image->GraphicId = ShotGraphics;
  // The shot image gets only the move hook, because a shot skips the fighter branch of SetUnit.
  Image->SetUnit(Shot);
  // Shots born above the top edge are never shown.
  Image->Visible = Shot->GetY() > 0;
  Image->Collidable = true;
  // Shots collide by their bounds, while enemy ships test pixel by pixel.
  Image->PixelExact = false;
  Image->SetZ(2);
  if (OnFired) OnFired(this);
}

// ---- TMobileUnit ----

void TMobileUnit::Kill() {
  Collidable = false;
  MarkDead();
  // The image ends even when the unit has already been freed and Unit() reports none.
  if (TUnit* U = Unit()) U->Kill();
}

void TMobileUnit::Advance(int Elapsed) {
  // For example, a shot at Y -1 ends before it moves or probes in this frame.
  if (Y > 800 || Y < 0) {
    Kill();
    return;
  }
  TNotifyingImage::Advance(Elapsed);
}

TShootImage::TShootImage(TSprite* Parent) : TMobileUnit(Parent) {
  GraphicId = ShotGraphics;
  SetZ(2);
}

TBonusImage::TBonusImage(TSprite* Parent) : TMobileUnit(Parent) {
  GraphicId = BonusGraphics;
  SetZ(4);
}

// ---- TPlayerImage ----

TPlayerImage::TPlayerImage(TSprite* Parent) : TUnitImage(Parent) {
  GraphicId = UnitGraphics;
  SetZ(2);
  FrameCount = 2;
  FrameLoop = true;
  FrameSpeed = 0.1;
  FirstFrame = 4;
}

void TPlayerImage::SetUnit(TUnit* U) {
  // Changed is taken before the base call, because after that call U would always equal Unit().
  const bool Changed = U != Unit();
  TUnitImage::SetUnit(U);
  if (!Changed || !U || U->IsShot()) return;
  // The base installs the shot hook only on listed weapons, so the current weapon gets it here as
  // well.
  if (TWeapon* Current = CustomUnit().CurrentWeapon()) Current->OnShot = TShotHook{this};
}

void TPlayerImage::HandleCollision(TSprite* Other, bool& Done) {
  // Done is set first, so every contact ends the probe, even one that is ignored.
  Done = true;
  TCustomUnit* Player = Unit() ? &CustomUnit() : nullptr;
  auto* Shot = dynamic_cast<TShootImage*>(Other);
  if (Shot && !Shot->FromPlayer && !Invulnerable) {
    // These are absolute distances between the top-left corners; for example, a shot at X 110 and
    // a player at 100 give HitX 10.
    HitX = std::abs(Other->X - X);
    HitY = std::abs(Other->Y - Y);
    // A shot whose unit is the player itself does not hit, but the shot image ends either way.
    if (Player && Shot->Unit() != Player) Player->HitBy(dynamic_cast<TShoot*>(Shot->Unit()));
    Shot->Kill();
    return;
  }
  auto* Enemy = dynamic_cast<TEnemyImage*>(Other);
  if (Enemy && !Invulnerable) {
    if (auto* Rammed = dynamic_cast<TCustomUnit*>(Enemy->Unit())) Rammed->SetHealth(-1000);
    // Health is negated in 64 bits before Saturate, so negating the lowest int cannot overflow.
    // For example, health 30 is set to -30.
    if (Player) Player->SetHealth(Saturate(-static_cast<int64_t>(Player->Health())));
    return;
  }
  if (auto* Bonus = dynamic_cast<TBonusImage*>(Other)) {
    auto* Carrier = dynamic_cast<TBonusUnit*>(Bonus->Unit());
    // The bonus is taken only when there is both a player and a carrier, but the bonus image ends
    // in every case.
    if (Player && Carrier) Player->AddBonus(Carrier->TakeBonus());
    Bonus->Kill();
  }
}

// ---- TEnemyImage ----

TEnemyImage::TEnemyImage(TSprite* Parent) : TUnitImage(Parent) {
  GraphicId = UnitGraphics;
  SetZ(2);
  PixelExact = true;
}

void TEnemyImage::HandleCollision(TSprite* Other, bool& Done) {
  Done = true;
  auto* Shot = dynamic_cast<TShootImage*>(Other);
  // Non-shots and enemy shots are ignored, though Done has already ended the probe.
  if (!Shot || !Shot->FromPlayer) return;
  HitX = Other->X - X;
  // This is the signed offset of the shot from the enemy's corner, minus 5 on Y. For example, a
  // shot at Y 60 against an enemy at 50 gives HitY 5.
  HitY = Other->Y - Y - 5;
  if (Unit() && Shot->Unit() != Unit()) CustomUnit().HitBy(dynamic_cast<TShoot*>(Shot->Unit()));
  Shot->Kill();
}

}  // namespace zendrik
