// An image sprite that writes a line of text over its picture.
#pragma once

#include <cstdint>
#include <string>

#include "presentation/ImageSprite.h"

namespace zendrik {

class TTextImage : public TImageSprite {
 public:
  using TImageSprite::TImageSprite;
  const char* ClassName() const override { return "TTextImage"; }

  std::string Text;
  int FontSize = 8;
  std::string FontName = "Sans";
  uint32_t FontColor = 0;  // $BBGGRR

  // The picture, then the text on a clear background with its top-left
  // corner at the sprite's own rounded X, Y.
  void Render() override;
};

}  // namespace zendrik
