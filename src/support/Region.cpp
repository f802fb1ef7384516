/*
 * Holds a region as normalized disjoint rectangles. Every change but Offset builds a rectangle
 * list and passes it through SetRects, which runs Normalize and sets the type from the count:
 * none, one or several. Offset shifts all rectangles alike, so they stay normalized. SetFromData
 * parses the little-endian format back and normalizes it too. A recursive mutex lets one thread
 * lock a region repeatedly, while a single file-wide mutex guards every region's lock count.
 */
#include "support/Region.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

#include "support/Exceptions.h"
#include "support/FileUtils.h"

namespace zendrik {

namespace {

// Guards the lock counts of all regions.
std::mutex& LockCountGuard() {
  static std::mutex Guard;
  return Guard;
}

constexpr uint32_t HeaderSize = 32;
constexpr uint32_t RectanglesType = 1;

// Splits the rectangles into horizontal bands, merges the spans of each band
// and joins equal neighbouring bands: the canonical disjoint form, so a
// region that is one rectangle is stored as one.
std::vector<TRect> Normalize(const std::vector<TRect>& Input) {
  // Every distinct top and bottom edge cuts the plane into bands, and inside a band each input
  // rectangle covers either its whole height or none of it.
  std::vector<int> Edges;
  for (const TRect& R : Input) {
    if (R.IsEmpty()) continue;
    Edges.push_back(R.Top);
    Edges.push_back(R.Bottom);
  }
  std::sort(Edges.begin(), Edges.end());
  Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());

  std::vector<TRect> Result;
  std::vector<std::pair<int, int>> Previous;
  size_t PreviousStart = 0;
  int PreviousBottom = std::numeric_limits<int>::min();
  for (size_t I = 0; I + 1 < Edges.size(); ++I) {
    const int Top = Edges[I], Bottom = Edges[I + 1];
    std::vector<std::pair<int, int>> Spans;
    for (const TRect& R : Input) {
      if (!R.IsEmpty() && R.Top <= Top && R.Bottom >= Bottom) Spans.emplace_back(R.Left, R.Right);
    }
    std::sort(Spans.begin(), Spans.end());
    std::vector<std::pair<int, int>> Merged;
    for (auto& S : Spans) {
      // Overlapping or touching spans join: (0,5) and (5,8) become (0,8).
      if (!Merged.empty() && S.first <= Merged.back().second) {
        Merged.back().second = std::max(Merged.back().second, S.second);
      } else {
        Merged.push_back(S);
      }
    }
    // An empty band breaks the chain, so bands on either side of a gap are never joined.
    if (Merged.empty()) {
      Previous.clear();
      continue;
    }
    // A band with the same spans directly below the previous one stretches that band's rectangles
    // down. For example, {0,0,10,10} and {0,10,10,20} give edges 0, 10 and 20 with equal spans in
    // both bands, so the result is the single rectangle {0,0,10,20}.
    if (Merged == Previous && PreviousBottom == Top) {
      for (size_t K = PreviousStart; K < Result.size(); ++K) Result[K].Bottom = Bottom;
    } else {
      PreviousStart = Result.size();
      for (auto& S : Merged) Result.push_back({S.first, Top, S.second, Bottom});
      Previous = std::move(Merged);
    }
    PreviousBottom = Bottom;
  }
  return Result;
}

void PutLE(std::vector<uint8_t>& Out, int32_t Value) {
  const auto U = static_cast<uint32_t>(Value);
  for (int Shift = 0; Shift < 32; Shift += 8) Out.push_back(static_cast<uint8_t>(U >> Shift));
}

int32_t GetLE(const uint8_t* P) {
  return static_cast<int32_t>(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 |
                              uint32_t(P[3]) << 24);
}

}  // namespace

TRgn::TRgn() { SetRects({}); }

TRgn::TRgn(int Left, int Top, int Right, int Bottom) { SetRects({{Left, Top, Right, Bottom}}); }

TRgn::TRgn(size_t Size, const uint8_t* Data) { SetFromData(Size, Data); }

TRgn::~TRgn() = default;

void TRgn::SetRects(std::vector<TRect> Rects) {
  rects_ = Normalize(Rects);
  type_ = rects_.empty() ? TRgnType::rtEmpty
                         : (rects_.size() == 1 ? TRgnType::rtSimple : TRgnType::rtComplex);
}

TRect TRgn::Bounds() const {
  if (rects_.empty()) return {};
  TRect B = rects_.front();
  for (const TRect& R : rects_) {
    B.Left = std::min(B.Left, R.Left);
    B.Top = std::min(B.Top, R.Top);
    B.Right = std::max(B.Right, R.Right);
    B.Bottom = std::max(B.Bottom, R.Bottom);
  }
  return B;
}

bool TRgn::Contains(int X, int Y) const {
  if (!Valid()) return false;
  for (const TRect& R : rects_) {
    // Right and Bottom are exclusive: {0,0,10,10} holds (9,9) but not (10,0).
    if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return true;
  }
  return false;
}

void TRgn::Offset(int Dx, int Dy) {
  if (!Valid()) return;
  const TRect B = Bounds();
  auto Fits = [](long long V) {
    return V >= std::numeric_limits<int>::min() && V <= std::numeric_limits<int>::max();
  };
  // Every rectangle lies within the bounds, so checking the four bound sums in 64 bits covers
  // every edge. On overflow the region is left untouched.
  if (!rects_.empty() && !(Fits(static_cast<long long>(B.Left) + Dx) &&
                           Fits(static_cast<long long>(B.Right) + Dx) &&
                           Fits(static_cast<long long>(B.Top) + Dy) &&
                           Fits(static_cast<long long>(B.Bottom) + Dy))) {
    throw ERGNError("The region is unaffected.");
  }
  for (TRect& R : rects_) {
    R.Left += Dx;
    R.Right += Dx;
    R.Top += Dy;
    R.Bottom += Dy;
  }
}

void TRgn::Union(const TRgn& Other) {
  if (!Valid() || !Other.Valid()) return;
  std::vector<TRect> All = rects_;
  All.insert(All.end(), Other.rects_.begin(), Other.rects_.end());
  SetRects(std::move(All));
}

void TRgn::CreateFromBitmap(const TPixelView& Bitmap, uint32_t Transparent) {
  Lock();
  std::vector<TRect> Runs;
  for (int Y = 0; Y < Bitmap.Height; ++Y) {
    int X = 0;
    while (X < Bitmap.Width) {
      while (X < Bitmap.Width && Bitmap.At(X, Y) == Transparent) ++X;
      const int Start = X;
      while (X < Bitmap.Width && Bitmap.At(X, Y) != Transparent) ++X;
      // Each opaque run is one pixel high. Normalize joins stacked runs with equal spans, so a
      // fully opaque 3 by 2 block becomes {0,0,3,2}.
      if (X > Start) Runs.push_back({Start, Y, X, Y + 1});
    }
  }
  SetRects(std::move(Runs));
  Unlock();
}

void TRgn::SaveToStream(std::ostream& Stream) const {
  if (!Valid()) return;
  std::vector<uint8_t> Out;
  const TRect B = Bounds();
  PutLE(Out, HeaderSize);
  PutLE(Out, RectanglesType);
  PutLE(Out, static_cast<int32_t>(rects_.size()));
  // Sixteen bytes per rectangle, so one rectangle gives a 48-byte record.
  PutLE(Out, static_cast<int32_t>(rects_.size() * 16));
  for (int V : {B.Left, B.Top, B.Right, B.Bottom}) PutLE(Out, V);
  for (const TRect& R : rects_) {
    for (int V : {R.Left, R.Top, R.Right, R.Bottom}) PutLE(Out, V);
  }
  Stream.write(reinterpret_cast<const char*>(Out.data()), static_cast<std::streamsize>(Out.size()));
}

void TRgn::LoadFromStream(std::istream& Stream) {
  const auto Data = ReadRest<std::vector<uint8_t>>(Stream);
  SetFromData(Data.size(), Data.data());
}

void TRgn::SetFromData(size_t Size, const uint8_t* Data) {
  // The byte-count and bounds fields are not read; the rectangles alone define the loaded region.
  if (Size < HeaderSize || GetLE(Data) != static_cast<int32_t>(HeaderSize) ||
      GetLE(Data + 4) != static_cast<int32_t>(RectanglesType)) {
    throw ERGNError("The region is unaffected.");
  }
  const int32_t Count = GetLE(Data + 8);
  // Count may not exceed what the bytes can hold: with Size 48, at most (48 - 32) / 16 = 1.
  if (Count < 0 || static_cast<size_t>(Count) > (Size - HeaderSize) / 16) {
    throw ERGNError("The region is unaffected.");
  }
  std::vector<TRect> Rects;
  Rects.reserve(static_cast<size_t>(Count));
  for (int32_t I = 0; I < Count; ++I) {
    const uint8_t* P = Data + HeaderSize + static_cast<size_t>(I) * 16;
    Rects.push_back({GetLE(P), GetLE(P + 4), GetLE(P + 8), GetLE(P + 12)});
  }
  // Saved data is normalized again, so loaded rectangles need not be disjoint.
  SetRects(std::move(Rects));
}

void TRgn::Lock() {
  // The region mutex is taken before the count guard, so a thread waiting for another's lock holds
  // no guard while it waits.
  lock_.lock();
  std::lock_guard<std::mutex> Guard(LockCountGuard());
  ++lockCount_;
}

void TRgn::Unlock() {
  {
    std::lock_guard<std::mutex> Guard(LockCountGuard());
    // An Unlock without a matching Lock changes nothing and releases no mutex.
    if (lockCount_ == 0) return;
    --lockCount_;
  }
  lock_.unlock();
}

int TRgn::LockCount() const {
  std::lock_guard<std::mutex> Guard(LockCountGuard());
  return lockCount_;
}

}  // namespace zendrik
