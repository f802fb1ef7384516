/*
 * Tests TRgn, a set of pixels kept as rectangles. It covers containment, offsetting, union,
 * building from a colour-keyed bitmap, and a byte form read back from memory or from a stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/Exceptions.h"
#include "support/Region.h"

using namespace zendrik;

namespace {

constexpr uint32_t T = 0xFF00FF;  // transparent
constexpr uint32_t X = 0x123456;

TPixelView View(const std::vector<uint32_t>& Pixels, int Width) {
  // Integer division drops a short last row; 12 pixels at width 4 give height 3.
  const int Height = static_cast<int>(Pixels.size()) / Width;
  return {Pixels.data(), Width, Height, Width};
}

}  // namespace

TEST(Region, RectangleContainsItsInsideOnly) {
  TRgn R(10, 20, 30, 40);
  EXPECT_EQ(R.RgnType(), TRgnType::rtSimple);
  EXPECT_TRUE(R.Contains(10, 20));
  // Right and bottom edges are exclusive: 10,20,30,40 holds x 10 to 29 and y 20 to 39.
  EXPECT_TRUE(R.Contains(29, 39));
  EXPECT_FALSE(R.Contains(30, 20));
  EXPECT_FALSE(R.Contains(10, 40));
  TRgn Empty;
  EXPECT_EQ(Empty.RgnType(), TRgnType::rtEmpty);
  EXPECT_FALSE(Empty.Contains(0, 0));
}

TEST(Region, OffsetAndUnion) {
  TRgn R(0, 0, 10, 10);
  R.Offset(5, -5);
  EXPECT_TRUE(R.Contains(5, -5));
  EXPECT_FALSE(R.Contains(4, 0));
  // After the offset R spans 5,-5 to 15,5; the new rectangle starts at its right edge 15 with the
  // same rows, so the union stays one rectangle.
  R.Union(TRgn(15, -5, 20, 5));  // touching on the right: still one rectangle
  EXPECT_EQ(R.RgnType(), TRgnType::rtSimple);
  R.Union(TRgn(100, 100, 101, 101));
  EXPECT_EQ(R.RgnType(), TRgnType::rtComplex);
  EXPECT_TRUE(R.Contains(100, 100));
  EXPECT_TRUE(R.Contains(19, 4));
  EXPECT_FALSE(R.Contains(50, 50));
  // Moving by the largest int overflows the coordinates and throws ERGNError.
  EXPECT_THROW(R.Offset(0x7FFFFFFF, 0), ERGNError);
}

TEST(Region, FromBitmapTakesExactlyTheOpaquePixels) {
  const std::vector<uint32_t> Pixels = {
      T, X, X, T,  //
      X, T, T, X,  //
      T, X, X, T,  //
  };
  TRgn R(50, 50, 60, 60);  // replaced, not extended
  // The old rectangle at 50,50 is dropped, and only pixels unlike T are taken.
  R.CreateFromBitmap(View(Pixels, 4), T);
  for (int Y = -1; Y <= 3; ++Y) {
    for (int Xp = -1; Xp <= 4; ++Xp) {
      const bool Inside = Y >= 0 && Y < 3 && Xp >= 0 && Xp < 4;
      EXPECT_EQ(R.Contains(Xp, Y), Inside && Pixels[Y * 4 + Xp] != T) << Xp << "," << Y;
    }
  }
  EXPECT_FALSE(R.Contains(55, 55));
  // The build leaves no lock held.
  EXPECT_EQ(R.LockCount(), 0);
}

TEST(Region, AllTransparentBitmapIsEmpty) {
  const std::vector<uint32_t> Pixels(12, T);
  TRgn R;
  R.CreateFromBitmap(View(Pixels, 4), T);
  EXPECT_EQ(R.RgnType(), TRgnType::rtEmpty);
  for (int Y = 0; Y < 3; ++Y)
    for (int Xp = 0; Xp < 4; ++Xp) EXPECT_FALSE(R.Contains(Xp, Y));
}

TEST(Region, SavesAndLoadsAsBytes) {
  const std::vector<uint32_t> Pixels = {X, T, X, X, X, T};
  TRgn R;
  R.CreateFromBitmap(View(Pixels, 3), T);
  std::stringstream Stream;
  R.SaveToStream(Stream);
  const std::string Bytes = Stream.str();
  // Rebuilt straight from the saved bytes, the copy has the same rectangles.
  TRgn Copy(Bytes.size(), reinterpret_cast<const uint8_t*>(Bytes.data()));
  EXPECT_EQ(Copy.Rects(), R.Rects());

  TRgn Loaded;
  std::stringstream In(Bytes);
  Loaded.LoadFromStream(In);
  EXPECT_EQ(Loaded.Rects(), R.Rects());

  // Cut short, or claiming more rectangles than it holds.
  for (const std::string& Bad : {Bytes.substr(0, 20), Bytes.substr(0, Bytes.size() - 1)}) {
    // A twenty-byte prefix and a copy one byte short must both be rejected.
    EXPECT_THROW(TRgn(Bad.size(), reinterpret_cast<const uint8_t*>(Bad.data())), ERGNError);
  }
  try {
    std::stringstream Damaged(Bytes.substr(0, 10));
    Loaded.LoadFromStream(Damaged);
    FAIL();
  } catch (const ERGNError& E) {
    // Ten bytes fail the stream load with this message.
    EXPECT_STREQ(E.what(), "The region is unaffected.");
  }
}
