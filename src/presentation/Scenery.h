// The scenery of the play screen: the endless sky, the cockpit frame, the
// door that slides over the playfield between stages, and the caption that
// slides with it.
#pragma once

#include <functional>

#include "presentation/ImageSprite.h"
#include "presentation/TextImage.h"

namespace zendrik {

// The sky: with Wrap it scrolls down endlessly, half a pixel per tick.
class TBackground : public TBackgroundSprite {
 public:
  using TBackgroundSprite::TBackgroundSprite;
  const char* ClassName() const override { return "TBackground"; }

  void Advance(int Elapsed) override;
};

// The cockpit frame picture.
class TGameBase : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  const char* ClassName() const override { return "TGameBase"; }
  // The frame's solid side: the sky beneath it need not be drawn.
  TRect CoverRect() override { return SolidRect(); }
};

// Slides right from X = -562 until closed at X >= 0, or left from where it
// stands until open at X <= -562, 1.3 pixels per tick while Moving. The
// events fire from inside the move pass, so a handler that rebuilds the tree
// hands that work to the engine's RunAfterPass.
class TDoor : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  // Fires OnDestroyed first.
  ~TDoor() override;
  const char* ClassName() const override { return "TDoor"; }

  bool Closing = false;
  bool Moving = false;
  // Fires in every frame in which the door stands closed while still Moving
  // and Closing.
  std::function<void(TObject* Sender)> OnClosed;
  // Fires in every frame in which the door stands open while still Moving;
  // the open door is marked dead.
  std::function<void(TObject* Sender)> OnOpened;
  std::function<void(TObject* Sender)> OnDestroyed;

  void Advance(int Elapsed) override;
};

// The caption: slides like the door, and is marked dead once it has slid
// past where the door stops.
class TLabelImage : public TTextImage {
 public:
  using TTextImage::TTextImage;
  const char* ClassName() const override { return "TLabelImage"; }

  bool Closing = false;
  bool Moving = false;

  void Advance(int Elapsed) override;
};

}  // namespace zendrik
