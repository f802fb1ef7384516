// A widget that shows a pattern of an image-list picture with its text
// centred over it.
#pragma once

#include "dlglib/Widget.h"
#include "platform/ImageList.h"

namespace zendrik {

class TDXWImageObject : public TDXWObject {
 public:
  using TDXWObject::TDXWObject;
  const char* ClassName() const override { return "TDXWImageObject"; }

  // Not owned.
  TPictureCollectionItem* Image() const { return image_; }
  // Takes the item and its size (the pattern size where patterns are set);
  // an empty item leaves the size at 0 × 0.
  virtual void SetImage(TPictureCollectionItem* Item);
  // The pattern Draw shows: 1 while pressed, else 0.
  virtual int GetPatternIndex() { return Down ? 1 : 0; }

  // The pattern, then Text centred in the bounds and clipped to them; the
  // vertical centring uses the height of "A" so that captions of different
  // letters sit on one line.
  void Draw() override;

 private:
  TPictureCollectionItem* image_ = nullptr;
};

}  // namespace zendrik
