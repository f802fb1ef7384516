#include "platform/InkRuns.h"

#include <algorithm>
#include <cstring>

namespace zendrik {

namespace {

const uint32_t* RowOf(const SDL_Surface* Surface, int Y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(Surface->pixels) +
                                           static_cast<ptrdiff_t>(Y) * Surface->pitch);
}

}  // namespace

TInkRuns::TInkRuns(const SDL_Surface* Source, const TRect& Pattern, uint32_t Key)
    : pattern_(Pattern) {
  TRect Ink{Pattern.Right, Pattern.Bottom, Pattern.Left, Pattern.Top};
  rowStart_.reserve(static_cast<size_t>(Pattern.Bottom - Pattern.Top) + 1);
  for (int Y = Pattern.Top; Y < Pattern.Bottom; ++Y) {
    rowStart_.push_back(runs_.size());
    const uint32_t* Row = RowOf(Source, Y);
    for (int X = Pattern.Left; X < Pattern.Right;) {
      if ((Row[X] & 0xFFFFFF) == Key) {
        ++X;
        continue;
      }
      const int Start = X;
      while (X < Pattern.Right && (Row[X] & 0xFFFFFF) != Key) ++X;
      runs_.push_back({Start - Pattern.Left, X - Start});
      Ink = {std::min(Ink.Left, Start), std::min(Ink.Top, Y), std::max(Ink.Right, X),
             std::max(Ink.Bottom, Y + 1)};
    }
  }
  rowStart_.push_back(runs_.size());
  bounds_ = Ink.Left < Ink.Right ? Ink : TRect{Pattern.Left, Pattern.Top, Pattern.Left, Pattern.Top};
}

bool TInkRuns::Copies(const SDL_Surface* Source, const SDL_Surface* Dest) {
  return Source->format->format == Dest->format->format && Source->format->BytesPerPixel == 4 &&
         !SDL_MUSTLOCK(Source) && !SDL_MUSTLOCK(Dest);
}

void TInkRuns::Draw(const SDL_Surface* Source, SDL_Surface* Dest, int X, int Y) const {
  const SDL_Rect& Clip = Dest->clip_rect;
  const int Rows = pattern_.Bottom - pattern_.Top;
  const int First = std::max(bounds_.Top - pattern_.Top, Clip.y - Y);
  const int Last = std::min(bounds_.Bottom - pattern_.Top, Clip.y + Clip.h - Y);
  const int ClipLeft = Clip.x - X, ClipRight = Clip.x + Clip.w - X;  // in pattern columns
  for (int Row = std::max(First, 0); Row < std::min(Last, Rows); ++Row) {
    const uint32_t* From = RowOf(Source, pattern_.Top + Row) + pattern_.Left;
    auto* To = const_cast<uint32_t*>(RowOf(Dest, Y + Row));
    for (size_t Run = rowStart_[static_cast<size_t>(Row)];
         Run < rowStart_[static_cast<size_t>(Row) + 1]; ++Run) {
      const int Start = std::max(runs_[Run].Start, ClipLeft);
      const int End = std::min(runs_[Run].Start + runs_[Run].Length, ClipRight);
      if (Start < End) {
        std::memcpy(To + X + Start, From + Start,
                    static_cast<size_t>(End - Start) * sizeof(uint32_t));
      }
    }
  }
}

}  // namespace zendrik
