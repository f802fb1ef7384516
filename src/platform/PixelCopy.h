// Plain copies between two surfaces of one 32-bit format, as SDL's blit
// without colour key or blending makes them, through the C library's copy:
// SDL's own copy streams the destination out to memory, where the next
// draw over it and the present must fetch it back.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zendrik {

// Whether pixels go from Source to Dest as they are, by plain copies: one
// format of 32 bits a pixel, neither surface needing a lock.
bool CopiesPlainly(const SDL_Surface* Source, const SDL_Surface* Dest);

// Copies From (clipped to Source) with its top-left corner at X, Y of Dest,
// within Dest's clip rectangle. For surfaces that CopiesPlainly.
void CopyPixels(const SDL_Surface* Source, SDL_Rect From, SDL_Surface* Dest, int X, int Y);

// Copies Count pixels between rows of two surfaces. Most runs of the
// pictures' visible pixels are short (a shot is a few pixels wide): those
// are two fixed-size moves that may overlap, cheaper than a call.
inline void CopyRun(uint32_t* To, const uint32_t* From, size_t Count) {
  if (Count > 16) {
    std::memcpy(To, From, Count * sizeof(uint32_t));
  } else if (Count >= 8) {
    std::memcpy(To, From, 32);
    std::memcpy(To + Count - 8, From + Count - 8, 32);
  } else if (Count >= 4) {
    std::memcpy(To, From, 16);
    std::memcpy(To + Count - 4, From + Count - 4, 16);
  } else if (Count >= 2) {
    std::memcpy(To, From, 8);
    std::memcpy(To + Count - 2, From + Count - 2, 8);
  } else if (Count == 1) {
    *To = *From;
  }
}

inline const uint32_t* RowOf(const SDL_Surface* Surface, int Y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(Surface->pixels) +
                                           static_cast<ptrdiff_t>(Y) * Surface->pitch);
}

inline uint32_t* RowOf(SDL_Surface* Surface, int Y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(Surface->pixels) +
                                     static_cast<ptrdiff_t>(Y) * Surface->pitch);
}

}  // namespace zendrik
