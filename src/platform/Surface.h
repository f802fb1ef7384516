// A drawing surface in system memory: the back buffer and the surfaces that
// hold image patterns. Its pixels can be locked for the pixel-exact
// collision test.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>

#include "support/Object.h"
#include "support/Region.h"

namespace zendrik {

class TCanvas;

// What a lock gives: the first pixel row of the locked rectangle, the bytes
// from one row to the next, and the bits per pixel (8, 16, 24 or 32).
struct TLockInfo {
  uint8_t* Bits = nullptr;
  int Pitch = 0;
  int BitCount = 0;
};

// Colours of the game are 24-bit $BBGGRR values.
inline uint8_t RedOf(uint32_t Color) { return static_cast<uint8_t>(Color); }
inline uint8_t GreenOf(uint32_t Color) { return static_cast<uint8_t>(Color >> 8); }
inline uint8_t BlueOf(uint32_t Color) { return static_cast<uint8_t>(Color >> 16); }
inline uint32_t RGBColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  return Red | (Green << 8) | (static_cast<uint32_t>(Blue) << 16);
}

class TDXSurface : public TObject {
 public:
  // An empty surface of the given size and depth: 8 (paletted), 16, 24 or 32.
  TDXSurface(int Width, int Height, int BitCount = 32);
  // Takes ownership of Surface.
  explicit TDXSurface(SDL_Surface* Surface);
  // Draws on Surface, which stays its owner's (a window's surface).
  static std::unique_ptr<TDXSurface> Borrowing(SDL_Surface* Surface);
  // Goes on with Surface, of the same size and format and owned from now
  // on, in place of the one it had; its users keep this object.
  void Replace(SDL_Surface* Surface);
  // The SDL pixel format of a surface of that depth.
  static Uint32 FormatOfDepth(int BitCount);
  ~TDXSurface() override;
  const char* ClassName() const override { return "TDXSurface"; }

  int Width() const { return surface_->w; }
  int Height() const { return surface_->h; }
  int BitCount() const { return surface_->format->BitsPerPixel; }
  TRect ClientRect() const { return {0, 0, Width(), Height()}; }
  SDL_Surface* Handle() const { return surface_; }

  // Locks Rect (nullptr or the whole client rectangle: the whole surface).
  // Fails when the surface is already locked or Rect is empty or not inside
  // the surface. Locks do not nest.
  bool Lock(const TRect* Rect, TLockInfo& Info);
  // Lowers the lock count; an unlock without a lock does nothing.
  void Unlock();
  int LockCount() const { return lockCount_; }

  // The transparent colour as $BBGGRR, used when this surface is drawn with
  // transparency.
  uint32_t TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(uint32_t Color);
  // The source colour key: the transparent colour in this surface's own
  // pixel format, as a locked pixel reads (8 bits: the byte; 16: the word;
  // 24: b0 << 16 | b1 << 8 | b2; 32: the low 24 bits).
  uint32_t ColorKey() const;
  // The pixel at (X, Y) read as ColorKey reads it; 0 outside the surface.
  uint32_t RawPixel(int X, int Y) const;
  // The colour of the pixel at (X, Y) as $BBGGRR; 0 outside the surface.
  uint32_t Pixel(int X, int Y) const;

  void Fill(uint32_t Color);
  void FillRect(const TRect& Rect, uint32_t Color);
  // Copies SrcRect of Source with its top-left corner at (X, Y); with
  // Transparent, pixels of Source's transparent colour are skipped.
  void Draw(int X, int Y, TDXSurface& Source, const TRect& SrcRect, bool Transparent);
  // The same, scaled to DestRect.
  void StretchDraw(const TRect& DestRect, TDXSurface& Source, const TRect& SrcRect,
                   bool Transparent);

  // Drawing reaches only this rectangle.
  TRect ClipRect() const;

  // The text canvas on this surface, created on first use.
  TCanvas& Canvas();

 private:
  uint32_t MapColor(uint32_t Color) const;
  uint32_t ReadColorKey() const;
  // Switches the SDL colour key on or off for a draw from this surface.
  void PrepareSource(bool Transparent);

  SDL_Surface* surface_;
  bool owned_ = true;
  int lockCount_ = 0;
  uint32_t transparentColor_ = 0;
  mutable bool keyCacheValid_ = false;
  mutable uint32_t keyCacheColor_ = 0;
  mutable uint32_t keyCache_ = 0;
  // The colour key last given to SDL.
  bool keySet_ = false;
  bool keyOn_ = false;
  uint32_t keyValue_ = 0;
  std::unique_ptr<TCanvas> canvas_;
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
