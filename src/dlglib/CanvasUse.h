// One use of WidgetSurface's canvas by a widget's drawing: the canvas is
// released on every way out, and its font given back when asked, also when
// drawing fails.
#pragma once

#include <SDL2/SDL.h>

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

// Limits drawing on a surface to a rectangle for one scope.
class TClipTo {
 public:
  TClipTo(TDXSurface& Surface, const TRect& Rect) : surface_(Surface.Handle()) {
    SDL_GetClipRect(surface_, &saved_);
    const SDL_Rect Clip{Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top};
    SDL_SetClipRect(surface_, &Clip);
  }
  ~TClipTo() { SDL_SetClipRect(surface_, &saved_); }
  TClipTo(const TClipTo&) = delete;
  TClipTo& operator=(const TClipTo&) = delete;

 private:
  SDL_Surface* surface_;
  SDL_Rect saved_;
};

}  // namespace zendrik
