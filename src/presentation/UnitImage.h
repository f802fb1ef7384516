// The images of the game's units. Each unit of the model is shown by one
// image sprite that binds itself to the unit through handlers on the unit's
// events: it follows the unit's position, shows its damage and its end as
// short animations that remove themselves, creates the images of its shots,
// and, when it probes the tree, turns contacts into calls on the model (hit by
// a shot, rammed, bonus picked up).
//
// An image lets go of its unit when it is freed: the handlers it installed on
// the unit and the unit's weapons are removed (others' handlers stay). A unit
// freed first leaves its image with no unit, never a dangling one.
#pragma once

#include <cstdint>

#include "core/Events.h"
#include "core/Link.h"
#include "core/Unit.h"
#include "presentation/ImageSprite.h"
#include "support/Exceptions.h"

namespace zendrik {

class TShoot;

// An object used as a class it does not belong to.
class EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
  const char* ClassName() const override { return "EInvalidCast"; }
};

// An animation that plays once and removes itself: it is marked dead in the
// frame it reaches its last frame and freed at the start of the next.
class TSelfKillingSprite : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  const char* ClassName() const override { return "TSelfKillingSprite"; }

  TNotifyEvent OnAnimationEnd;

  void Advance(int Elapsed) override;
};

class TNotifyingImage : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  // Removes the handlers it installed on its unit and the unit's weapons.
  ~TNotifyingImage() override;
  const char* ClassName() const override { return "TNotifyingImage"; }

  // The unit shown; none before SetUnit and once the unit is freed.
  TUnit* Unit() const { return unit_.Get(); }
  int32_t GraphicId = 0;  // the list of the scheme the pictures come from
  TNotifyEvent OnDamaged;
  TNotifyEvent OnFired;
  TNotifyEvent OnExploded;
  // The unit's last reported position, taken over at the next Advance.
  double PosX = 0, PosY = 0;
  // Where the last hit landed, relative to the image.
  double HitX = 0, HitY = 0;
  TSetValuesEvent OnUnitLivesChanged;

  // Binds the image to U: its handlers go on U's events (and, for a fighting
  // unit, on its weapons), the picture becomes U's and the image moves to U.
  // Lets go of the unit shown before; none only lets go.
  virtual void SetUnit(TUnit* U);
  // The unit died: the image hides and turns inert, and an explosion
  // centred on it plays in its place. Not for shots and carriers.
  virtual void Explode();
  // The unit lost health: a flash plays at the last hit, as a child so that
  // it moves with the image. Not for shots.
  virtual void ShowDamage();
  // A weapon of the unit fired Shot: a shot image joins the tree beside this
  // one. The unit must be a fighting unit (EInvalidCast otherwise).
  virtual void ShowShot(TShoot* Shot);
  virtual void UnitMoved(TObject* Sender, double X, double Y);
  virtual void UnitLivesChanged(TObject* Sender, int OldValue, int NewValue);

  // Animates, takes the unit's last position and probes the tree from it.
  void Advance(int Elapsed) override;

 protected:
  // The unit as a fighting unit; EInvalidCast for any other unit or none.
  TCustomUnit& CustomUnit() const;

 private:
  void ReleaseUnit();

  TLink<TUnit> unit_;
};

// Shots and bonus carriers: images that end their unit.
class TMobileUnit : public TNotifyingImage {
 public:
  using TNotifyingImage::TNotifyingImage;
  const char* ClassName() const override { return "TMobileUnit"; }

  // Ends the image (marked dead, inert at once) and kills its unit.
  virtual void Kill();
  // Outside the band 0..800 of Y the image ends instead of moving on.
  void Advance(int Elapsed) override;
};

// Each image is born with the settings it is shown with: the list of its
// pictures and its depth, and for the ships their collision test.

class TShootImage : public TMobileUnit {
 public:
  // Shots' pictures, Z 2.
  explicit TShootImage(TSprite* Parent);
  const char* ClassName() const override { return "TShootImage"; }

  bool FromPlayer = false;  // fired by the player's ship
};

class TBonusImage : public TMobileUnit {
 public:
  // Carriers' pictures, Z 4.
  explicit TBonusImage(TSprite* Parent);
  const char* ClassName() const override { return "TBonusImage"; }
};

// Images of the fighting units.
class TUnitImage : public TNotifyingImage {
 public:
  using TNotifyingImage::TNotifyingImage;
  const char* ClassName() const override { return "TUnitImage"; }
};

class TPlayerImage : public TUnitImage {
 public:
  // Ships' pictures, Z 2; the two steering frames from pattern 4 on, looping.
  explicit TPlayerImage(TSprite* Parent);
  const char* ClassName() const override { return "TPlayerImage"; }

  bool Invulnerable = false;  // enemy shots and rams are ignored

  // As for every image; the current weapon's shots are shown too.
  void SetUnit(TUnit* U) override;
  // The first contact ends the probe: an enemy shot hits the player, an
  // enemy rammed is destroyed at the cost of a life, a carrier's bonus is
  // taken. The player's own shots only end the probe.
  void HandleCollision(TSprite* Other, bool& Done) override;
};

class TEnemyImage : public TUnitImage {
 public:
  // Ships' pictures, Z 2, pixel-exact.
  explicit TEnemyImage(TSprite* Parent);
  const char* ClassName() const override { return "TEnemyImage"; }

  // The first contact ends the probe; a shot of the player's hits the enemy.
  void HandleCollision(TSprite* Other, bool& Done) override;
};

}  // namespace zendrik
