/*
 * Builds, once per pattern, a list of the horizontal runs of pixels that are not the colour key,
 * row by row, and then uses those runs for keyed drawing and overlap tests. The constructor
 * records each row's runs relative to the pattern's left edge and fills rowStart_ with a final
 * sentinel, so row r is the span [rowStart_[r], rowStart_[r + 1]). It also derives the ink bounds
 * and the solid edge band. Draw and Touches only read that index afterwards.
 */
#include "platform/InkRuns.h"

#include <algorithm>

#include "platform/PixelCopy.h"

namespace zendrik {

TInkRuns::TInkRuns(const SDL_Surface* Source, const TRect& Pattern, uint32_t Key)
    : pattern_(Pattern) {
  // Starts inverted, right and bottom as left and top, so the first run's min and max replace it.
  // If no pixel is visible it stays inverted, which the bounds_ test at the end detects.
  TRect Ink{Pattern.Right, Pattern.Bottom, Pattern.Left, Pattern.Top};
  rowStart_.reserve(static_cast<size_t>(Pattern.Bottom - Pattern.Top) + 1);
  for (int Y = Pattern.Top; Y < Pattern.Bottom; ++Y) {
    rowStart_.push_back(runs_.size());
    const uint32_t* Row = RowOf(Source, Y);
    for (int X = Pattern.Left; X < Pattern.Right;) {
      // Only the colour bits are compared, so a pixel differing from Key only in its top byte
      // still counts as see-through.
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
  const int Width = Pattern.Right - Pattern.Left, Height = Pattern.Bottom - Pattern.Top;
  // Where the band along each edge ends: every row's run from that edge
  // reaches at least so far.
  int LeftEnd = Width, RightStart = 0;
  for (size_t Row = 0; Row + 1 < rowStart_.size(); ++Row) {
    const size_t First = rowStart_[Row], End = rowStart_[Row + 1];
    // Once a row lacks a run from column 0 this becomes 0 and stays 0, because min keeps it there;
    // RightStart works the same way with Width. Example: width 10, every row starting with a run
    // of at least 4 and ending with a run from 7: LeftEnd 4, RightStart 7.
    LeftEnd = First < End && runs_[First].Start == 0 ? std::min(LeftEnd, runs_[First].Length) : 0;
    RightStart = First < End && runs_[End - 1].Start + runs_[End - 1].Length == Width
                     ? std::max(RightStart, runs_[End - 1].Start)
                     : Width;
  }
  // A pattern with no rows leaves LeftEnd at Width and RightStart at 0, hence the Height tests. In
  // the example the left band (4 wide) beats the right (3) and wins ties.
  if (Height > 0 && LeftEnd >= Width - RightStart && LeftEnd > 0) {
    solidBand_ = {0, 0, LeftEnd, Height};
  } else if (Height > 0 && RightStart < Width) {
    solidBand_ = {RightStart, 0, Width, Height};
  }
  bounds_ = Ink.Left < Ink.Right ? Ink : TRect{Pattern.Left, Pattern.Top, Pattern.Left, Pattern.Top};
}

void TInkRuns::Draw(const SDL_Surface* Source, SDL_Surface* Dest, int X, int Y) const {
  const SDL_Rect& Clip = Dest->clip_rect;
  const int Rows = pattern_.Bottom - pattern_.Top;
  // Rows outside the ink bounds or the clip rectangle are skipped, in pattern rows relative to Y.
  const int First = std::max(bounds_.Top - pattern_.Top, Clip.y - Y);
  const int Last = std::min(bounds_.Bottom - pattern_.Top, Clip.y + Clip.h - Y);
  const int ClipLeft = Clip.x - X, ClipRight = Clip.x + Clip.w - X;  // in pattern columns
  for (int Row = std::max(First, 0); Row < std::min(Last, Rows); ++Row) {
    const uint32_t* From = RowOf(Source, pattern_.Top + Row) + pattern_.Left;
    uint32_t* To = RowOf(Dest, Y + Row);
    for (size_t Run = rowStart_[static_cast<size_t>(Row)];
         Run < rowStart_[static_cast<size_t>(Row) + 1]; ++Run) {
      // Clips each run to the destination's clip columns. Example: X = -3 with clip x 0 gives
      // ClipLeft 3, so a run of 5 from column 0 copies only its columns 3 and 4, to destination
      // columns 0 and 1.
      const int Start = std::max(runs_[Run].Start, ClipLeft);
      const int End = std::min(runs_[Run].Start + runs_[Run].Length, ClipRight);
      if (Start < End) CopyRun(To + X + Start, From + Start, static_cast<size_t>(End - Start));
    }
  }
}

bool TInkRuns::Touches(int X, int Y, const TInkRuns& Other, int OtherX, int OtherY) const {
  // 64-bit differences keep far-apart positions from overflowing int.
  const int64_t Shift = static_cast<int64_t>(OtherY) - Y;  // this row of Other's row 0
  const int64_t ShiftX = static_cast<int64_t>(OtherX) - X;
  const int64_t Rows = pattern_.Bottom - pattern_.Top;
  const int64_t OtherRows = Other.pattern_.Bottom - Other.pattern_.Top;
  for (int64_t Row = std::max<int64_t>(0, Shift); Row < std::min(Rows, Shift + OtherRows); ++Row) {
    const auto Own = static_cast<size_t>(Row), Their = static_cast<size_t>(Row - Shift);
    size_t I = rowStart_[Own], J = Other.rowStart_[Their];
    const size_t EndI = rowStart_[Own + 1], EndJ = Other.rowStart_[Their + 1];
    // Both rows' runs are sorted and disjoint, so a merge walk suffices: advance whichever run
    // ends first. Example: A [2, 5) and B [5, 8) do not overlap, since 5 < 5 fails, and A
    // advances.
    while (I < EndI && J < EndJ) {
      const int64_t A = runs_[I].Start, AEnd = A + runs_[I].Length;
      const int64_t B = Other.runs_[J].Start + ShiftX, BEnd = B + Other.runs_[J].Length;
      if (A < BEnd && B < AEnd) return true;
      if (AEnd <= BEnd) {
        ++I;
      } else {
        ++J;
      }
    }
  }
  return false;
}

}  // namespace zendrik
