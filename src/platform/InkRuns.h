// The visible pixels of one picture pattern as runs along its rows: what a
// transparent draw copies, found once instead of testing every pixel
// against the transparent colour on every frame. A frame around a
// see-through window costs its frame; an opaque picture is one run a row.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "support/Region.h"

namespace zendrik {

class TInkRuns {
 public:
  // The runs of Pattern in Source (32 bits a pixel): the pixels whose
  // colour bits are not Key.
  TInkRuns(const SDL_Surface* Source, const TRect& Pattern, uint32_t Key);

  // The smallest rectangle holding every visible pixel (in the source);
  // empty when there is none.
  const TRect& Bounds() const { return bounds_; }
  // The wider of the two bands of whole rows' height at the pattern's left
  // and right edges where every pixel is visible, from the pattern's
  // top-left corner; empty when neither edge has one.
  const TRect& SolidBand() const { return solidBand_; }

  // For surfaces that CopiesPlainly (otherwise SDL's blit does the
  // conversion): copies the visible pixels of Source with the pattern's top-left corner
  // at X, Y of Dest, within Dest's clip rectangle: what SDL's blit with
  // the colour key gives, byte for byte, for a source whose unused byte is
  // 0 (SDL's keyed blit writes only the colour bits).
  void Draw(const SDL_Surface* Source, SDL_Surface* Dest, int X, int Y) const;

  // Whether a visible pixel of this pattern, its top-left corner at X, Y,
  // lies on a visible pixel of Other's, its corner at OtherX, OtherY: the
  // runs of the rows they share are compared, not their pixels.
  bool Touches(int X, int Y, const TInkRuns& Other, int OtherX, int OtherY) const;

 private:
  struct TRun {
    int32_t Start;  // from the pattern's left edge
    int32_t Length;
  };
  TRect pattern_;
  TRect bounds_;
  TRect solidBand_;
  std::vector<TRun> runs_;
  std::vector<size_t> rowStart_;  // runs of pattern row r: [rowStart_[r], rowStart_[r + 1])
};

}  // namespace zendrik
