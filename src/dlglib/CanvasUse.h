// One use of WidgetSurface's canvas by a widget's drawing: the canvas is
// released on every way out, and its font given back when asked, also when
// drawing fails.
#pragma once

#include "dlglib/Widget.h"
#include "platform/Canvas.h"

namespace zendrik {

class TCanvasUse {
 public:
  TCanvasUse(TDXSurface& Surface, bool RestoreFont)
      : Canvas(Surface.Canvas()), saved_(Canvas.Font), restore_(RestoreFont) {}
  ~TCanvasUse() {
    Canvas.Release();
    if (restore_) Canvas.Font = saved_;
  }
  TCanvasUse(const TCanvasUse&) = delete;
  TCanvasUse& operator=(const TCanvasUse&) = delete;

  TCanvas& Canvas;

 private:
  TFont saved_;
  bool restore_;
};

}  // namespace zendrik
