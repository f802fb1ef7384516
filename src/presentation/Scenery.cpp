/*
 * Moves the scenery each tick. The sky scrolls down, while the door and the caption first advance
 * their animation, then slide by SlideSpeed times the elapsed ticks toward X = 0 when closing or
 * toward OpenX when opening.
 */
#include "presentation/Scenery.h"

namespace zendrik {

namespace {

constexpr double SlideSpeed = 1.3;  // pixels per tick
constexpr double OpenX = -562;      // where the door and the caption leave the playfield

}  // namespace

void TBackground::Advance(int Elapsed) { Y += 0.5 * Elapsed; }

TDoor::~TDoor() {
  if (OnDestroyed) OnDestroyed(this);
}

void TDoor::Advance(int Elapsed) {
  TImageSprite::Advance(Elapsed);
  if (!Moving) return;
  const double D = SlideSpeed * Elapsed;
  if (Closing) {
    // There is no clamp, so a closing door can end past 0 by up to one step.
    if (X < 0) X += D;
    if (X >= 0 && OnClosed) OnClosed(this);
  } else {
    if (X > OpenX) X -= D;
    if (X <= OpenX) {
      MarkDead();
      if (OnOpened) OnOpened(this);
    }
  }
}

void TLabelImage::Advance(int Elapsed) {
  TImageSprite::Advance(Elapsed);
  if (!Moving) return;
  const double D = SlideSpeed * Elapsed;
  if (Closing) {
    if (X >= 0) {
      MarkDead();
    } else {
      X += D;
    }
  } else if (X > OpenX) {
    X -= D;
  } else {
    MarkDead();
  }
}

}  // namespace zendrik
