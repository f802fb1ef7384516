/*
 * Wraps an SDL surface for drawing and pixel reads: makes surfaces of 8 to 32 bits (paletted ones
 * get a default palette), fills, draws with or without a colour key, and hands out direct pointers
 * to the pixels. Colours arrive as $BBGGRR and are mapped through the surface's own format. Two
 * caches save SDL work: the colour key as a raw pixel reads it, and the key last given to SDL;
 * Replace resets both.
 */
#include "platform/Surface.h"

#include "platform/Canvas.h"
#include "platform/PixelCopy.h"
#include "support/Exceptions.h"

namespace zendrik {

namespace {

// The 16 fixed colours of a paletted surface; the rest of its palette is grey.
void SetDefaultPalette(SDL_Palette* Palette) {
  static const SDL_Color Fixed[16] = {
      {0, 0, 0, 255},       {128, 0, 0, 255},   {0, 128, 0, 255},   {128, 128, 0, 255},
      {0, 0, 128, 255},     {128, 0, 128, 255}, {0, 128, 128, 255}, {192, 192, 192, 255},
      {128, 128, 128, 255}, {255, 0, 0, 255},   {0, 255, 0, 255},   {255, 255, 0, 255},
      {0, 0, 255, 255},     {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}};
  SDL_Color Colors[256];
  for (int I = 0; I < 256; ++I) {
    const auto Grey = static_cast<Uint8>(I);
    Colors[I] = {Grey, Grey, Grey, 255};
  }
  for (int I = 0; I < 8; ++I) {
    Colors[I] = Fixed[I];
    Colors[248 + I] = Fixed[8 + I];
  }
  SDL_SetPaletteColors(Palette, Colors, 0, 256);
}

// Reads the pixel's bytes as one number; 24-bit pixels are read in stored byte order, so bytes 01
// 02 03 give 0x010203, and 32-bit pixels lose their top byte.
uint32_t ReadRaw(const uint8_t* P, int BytesPerPixel) {
  switch (BytesPerPixel) {
    case 1:
      return P[0];
    case 2:
      return *reinterpret_cast<const uint16_t*>(P);
    case 3:
      return static_cast<uint32_t>(P[0]) << 16 | static_cast<uint32_t>(P[1]) << 8 | P[2];
    default:
      return *reinterpret_cast<const uint32_t*>(P) & 0xFFFFFF;
  }
}

// TRect's right and bottom edges are exclusive: {2, 3, 10, 7} becomes x 2, y 3, w 8, h 4.
SDL_Rect ToSDL(const TRect& R) { return {R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top}; }

}  // namespace

Uint32 TDXSurface::FormatOfDepth(int BitCount) {
  switch (BitCount) {
    case 8:
      return SDL_PIXELFORMAT_INDEX8;
    case 16:
      return SDL_PIXELFORMAT_RGB565;
    case 24:
      return SDL_PIXELFORMAT_RGB24;
    case 32:
      return SDL_PIXELFORMAT_RGB888;
    default:
      // Any other depth, such as 15, throws.
      throw Exception(Format("Surfaces of %d bits per pixel are not supported", BitCount));
  }
}

// A null surface from SDL throws in the delegated constructor, before the palette is touched.
TDXSurface::TDXSurface(int Width, int Height, int BitCount)
    : TDXSurface(
          SDL_CreateRGBSurfaceWithFormat(0, Width, Height, BitCount, FormatOfDepth(BitCount))) {
  if (surface_->format->palette) SetDefaultPalette(surface_->format->palette);
}

TDXSurface::TDXSurface(SDL_Surface* Surface) : surface_(Surface) {
  if (!surface_) throw Exception(Format("Cannot create a surface: %s", SDL_GetError()));
  // With no blending, blits copy source pixels rather than mixing them with the destination.
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
}

std::unique_ptr<TDXSurface> TDXSurface::Borrowing(SDL_Surface* Surface) {
  auto Borrowed = std::make_unique<TDXSurface>(Surface);
  // Not owned, so neither the destructor nor Replace frees it.
  Borrowed->owned_ = false;
  return Borrowed;
}

void TDXSurface::Replace(SDL_Surface* Surface) {
  if (owned_) SDL_FreeSurface(surface_);
  surface_ = Surface;
  owned_ = true;
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  // The new surface has no SDL colour key yet, so clearing keySet_ makes the next PrepareSource
  // set it.
  keyCacheValid_ = false;
  keySet_ = false;
}

TDXSurface::~TDXSurface() {
  // The canvas draws on this surface, so it goes before the surface is freed.
  canvas_.reset();
  if (owned_) SDL_FreeSurface(surface_);
}

bool TDXSurface::Lock(const TRect* Rect, TLockInfo& Info) {
  // No SDL lock is taken; a lock only hands out a pointer. For R = {4, 2, ...} on a 32-bit surface
  // of pitch 640, Bits is pixels + 2 * 640 + 4 * 4.
  if (lockCount_ > 0) return false;
  const TRect Whole = ClientRect();
  const TRect R = Rect ? *Rect : Whole;
  if (R.IsEmpty() || R.Left < 0 || R.Top < 0 || R.Right > Whole.Right || R.Bottom > Whole.Bottom) {
    return false;
  }
  const int BytesPerPixel = surface_->format->BytesPerPixel;
  Info.Bits = static_cast<uint8_t*>(surface_->pixels) +
              static_cast<ptrdiff_t>(R.Top) * surface_->pitch + R.Left * BytesPerPixel;
  Info.Pitch = surface_->pitch;
  Info.BitCount = BitCount();
  ++lockCount_;
  return true;
}

void TDXSurface::Unlock() {
  if (lockCount_ > 0) --lockCount_;
}

uint32_t TDXSurface::MapColor(uint32_t Color) const {
  return SDL_MapRGB(surface_->format, RedOf(Color), GreenOf(Color), BlueOf(Color));
}

// Only the 24 colour bits are kept, so two values differing only in the top byte give one key.
void TDXSurface::SetTransparentColor(uint32_t Color) { transparentColor_ = Color & 0xFFFFFF; }

uint32_t TDXSurface::ColorKey() const {
  // Asked for by every pixel-exact contact: kept while the colour stays (a
  // palette may change under a paletted surface, so those are asked anew).
  if (keyCacheValid_ && keyCacheColor_ == transparentColor_ && !surface_->format->palette) {
    return keyCache_;
  }
  keyCache_ = ReadColorKey();
  keyCacheColor_ = transparentColor_;
  keyCacheValid_ = true;
  return keyCache_;
}

uint32_t TDXSurface::ReadColorKey() const {
  // A one-pixel surface of the same format shows how the key is stored.
  SDL_Surface* Probe =
      SDL_CreateRGBSurfaceWithFormat(0, 1, 1, BitCount(), surface_->format->format);
  // Without a probe the key reads as 0.
  if (!Probe) return 0;
  // The probe shares the palette, so the colour maps to the same index.
  if (surface_->format->palette) SDL_SetSurfacePalette(Probe, surface_->format->palette);
  // Filling the probe with the mapped colour and reading it back through ReadRaw gives the key in
  // exactly the layout RawPixel reads.
  SDL_FillRect(Probe, nullptr, MapColor(transparentColor_));
  const uint32_t Key =
      ReadRaw(static_cast<const uint8_t*>(Probe->pixels), Probe->format->BytesPerPixel);
  SDL_FreeSurface(Probe);
  return Key;
}

uint32_t TDXSurface::RawPixel(int X, int Y) const {
  // ReadRaw reads RawPixel too, so RawPixel can be compared with ColorKey directly.
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return 0;
  const int BytesPerPixel = surface_->format->BytesPerPixel;
  return ReadRaw(static_cast<const uint8_t*>(surface_->pixels) +
                     static_cast<ptrdiff_t>(Y) * surface_->pitch + X * BytesPerPixel,
                 BytesPerPixel);
}

uint32_t TDXSurface::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return 0;
  const int BytesPerPixel = surface_->format->BytesPerPixel;
  const uint8_t* P = static_cast<const uint8_t*>(surface_->pixels) +
                     static_cast<ptrdiff_t>(Y) * surface_->pitch + X * BytesPerPixel;
  // Pixel builds SDL's native value, unlike ReadRaw, because SDL_GetRGB expects that value.
  Uint32 Value = 0;
  switch (BytesPerPixel) {
    case 1:
      Value = P[0];
      break;
    case 2:
      Value = *reinterpret_cast<const uint16_t*>(P);
      break;
    case 3:
      // SDL keeps 24-bit pixels as the low three bytes of a native word.
      Value = P[0] | P[1] << 8 | static_cast<Uint32>(P[2]) << 16;
      break;
    default:
      Value = *reinterpret_cast<const uint32_t*>(P);
  }
  Uint8 R, G, B;
  SDL_GetRGB(Value, surface_->format, &R, &G, &B);
  return RGBColor(R, G, B);
}

void TDXSurface::Fill(uint32_t Color) { SDL_FillRect(surface_, nullptr, MapColor(Color)); }

void TDXSurface::FillRect(const TRect& Rect, uint32_t Color) {
  if (Rect.IsEmpty()) return;
  const SDL_Rect R = ToSDL(Rect);
  SDL_FillRect(surface_, &R, MapColor(Color));
}

void TDXSurface::PrepareSource(bool Transparent) {
  // Setting the key makes SDL rebuild the blit's mapping: only on a change.
  const uint32_t Key = MapColor(transparentColor_);
  if (keySet_ && keyOn_ == Transparent && keyValue_ == Key) return;
  SDL_SetColorKey(surface_, Transparent ? SDL_TRUE : SDL_FALSE, Key);
  keySet_ = true;
  keyOn_ = Transparent;
  keyValue_ = Key;
}

void TDXSurface::Draw(int X, int Y, TDXSurface& Source, const TRect& SrcRect, bool Transparent) {
  if (SrcRect.IsEmpty()) return;
  SDL_Rect Src = ToSDL(SrcRect);
  // Only opaque draws between surfaces that CopiesPlainly take the direct copy; it clips to this
  // surface's clip rectangle as the blit does, and leaves Source's colour key as it was.
  if (!Transparent && CopiesPlainly(Source.surface_, surface_)) {
    CopyPixels(Source.surface_, Src, surface_, X, Y);
    return;
  }
  Source.PrepareSource(Transparent);
  SDL_Rect Dest{X, Y, 0, 0};  // the blit reads only the position
  SDL_BlitSurface(Source.surface_, &Src, surface_, &Dest);
}

void TDXSurface::StretchDraw(const TRect& DestRect, TDXSurface& Source, const TRect& SrcRect,
                             bool Transparent) {
  if (SrcRect.IsEmpty() || DestRect.IsEmpty()) return;
  Source.PrepareSource(Transparent);
  SDL_Rect Src = ToSDL(SrcRect);
  SDL_Rect Dest = ToSDL(DestRect);
  // SDL scales from Src to fill Dest; the colour key set just before applies here as well.
  SDL_BlitScaled(Source.surface_, &Src, surface_, &Dest);
}

TRect TDXSurface::ClipRect() const {
  const SDL_Rect& R = surface_->clip_rect;
  // SDL's x, y, w, h become exclusive edges: {5, 5, 10, 20} gives {5, 5, 15, 25}.
  return {R.x, R.y, R.x + R.w, R.y + R.h};
}

TCanvas& TDXSurface::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

}  // namespace zendrik
