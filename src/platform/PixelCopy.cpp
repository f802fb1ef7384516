/*
 * Copies a rectangle of 32-bit pixels row by row with memcpy, for surface pairs that CopiesPlainly
 * accepts.
 */
#include "platform/PixelCopy.h"

#include <algorithm>
#include <cstring>

namespace zendrik {

// The memcpy copy needs identical formats, four bytes per pixel, and surfaces that need no
// locking.
bool CopiesPlainly(const SDL_Surface* Source, const SDL_Surface* Dest) {
  return Source->format->format == Dest->format->format && Source->format->BytesPerPixel == 4 &&
         !SDL_MUSTLOCK(Source) && !SDL_MUSTLOCK(Dest);
}

void CopyPixels(const SDL_Surface* Source, SDL_Rect From, SDL_Surface* Dest, int X, int Y) {
  // In 64 bits: a rectangle far out may reach past the int range.
  const int64_t Left = std::max<int64_t>({From.x, 0, int64_t{Dest->clip_rect.x} - X + From.x});
  const int64_t Top = std::max<int64_t>({From.y, 0, int64_t{Dest->clip_rect.y} - Y + From.y});
  const int64_t Right =
      std::min<int64_t>({int64_t{From.x} + From.w, Source->w,
                         int64_t{Dest->clip_rect.x} + Dest->clip_rect.w - X + From.x});
  const int64_t Bottom =
      std::min<int64_t>({int64_t{From.y} + From.h, Source->h,
                         int64_t{Dest->clip_rect.y} + Dest->clip_rect.h - Y + From.y});
  if (Left >= Right || Top >= Bottom) return;
  const auto Bytes = static_cast<size_t>(Right - Left) * sizeof(uint32_t);
  const int ToX = static_cast<int>(X + Left - From.x);
  for (auto Row = static_cast<int>(Top); Row < Bottom; ++Row) {
    std::memcpy(RowOf(Dest, static_cast<int>(Y + Row - From.y)) + ToX, RowOf(Source, Row) + Left,
                Bytes);
  }
}

}  // namespace zendrik
