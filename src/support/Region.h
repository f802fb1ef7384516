// A region: a set of pixels held as a union of rectangles, used to hit-test
// shaped buttons.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <vector>

#include "support/Object.h"

namespace zendrik {

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};

enum class TRgnType { rtNone, rtError, rtEmpty, rtSimple, rtComplex };

// A view of 32-bit pixels, Pitch counted in pixels.
struct TPixelView {
  const uint32_t* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
  int Pitch = 0;
  uint32_t At(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * Pitch + X]; }
};

class TRgn : public TObject {
 public:
  TRgn();
  TRgn(int Left, int Top, int Right, int Bottom);
  // From the bytes SaveToStream wrote; damaged data raises ERGNError.
  TRgn(size_t Size, const uint8_t* Data);
  ~TRgn() override;
  const char* ClassName() const override { return "TRgn"; }

  TRgnType RgnType() const { return type_; }
  bool Valid() const {
    return type_ == TRgnType::rtEmpty || type_ == TRgnType::rtSimple ||
           type_ == TRgnType::rtComplex;
  }
  // The disjoint rectangles that make up the region, in bands from top to bottom.
  const std::vector<TRect>& Rects() const { return rects_; }
  TRect Bounds() const;

  bool Contains(int X, int Y) const;
  void Offset(int Dx, int Dy);
  void Union(const TRgn& Other);
  // Every pixel whose colour differs from Transparent, and no other.
  void CreateFromBitmap(const TPixelView& Bitmap, uint32_t Transparent);

  // Region data: a 32-byte header (size, type, count, bytes of rectangles,
  // bounds) and the rectangles, little-endian 32-bit fields.
  virtual void SaveToStream(std::ostream& Stream) const;
  virtual void LoadFromStream(std::istream& Stream);

  void Lock();
  void Unlock();
  int LockCount() const;

 private:
  void SetRects(std::vector<TRect> Rects);
  void SetFromData(size_t Size, const uint8_t* Data);

  std::vector<TRect> rects_;
  TRgnType type_ = TRgnType::rtNone;
  std::recursive_mutex lock_;
  int lockCount_ = 0;
};

}  // namespace zendrik
