// A line of text without picture.
#pragma once

#include "dlglib/Widget.h"

namespace zendrik {

class TDXWLabel : public TDXWObject {
 public:
  using TDXWObject::TDXWObject;
  const char* ClassName() const override { return "TDXWLabel"; }

  // Text with its top-left corner at (Left, Top), not clipped: a label does
  // not use its size. The label's font stays on the canvas afterwards; every
  // other drawing step sets the font it needs.
  void Draw() override;
};

}  // namespace zendrik
