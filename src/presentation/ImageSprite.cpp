/*
 * Draws image-list sprites and tests their contacts. A TImageSprite centres its current pattern on
 * its bounds, advances its frame by FrameSpeed and can wrap its position across the surface. For
 * PixelExact contacts it asks the pictures' ink runs first, then falls back to PixelOverlap, which
 * locks the pattern surfaces and compares colour keys over the shared area. A TBackgroundSprite
 * lays a grid of pattern indices at cell-size steps from its world position. It draws only what
 * later siblings leave uncovered and collides through the cells flagged solid.
 */
#include "presentation/ImageSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ImageList.h"
#include "platform/Surface.h"

namespace zendrik {

namespace {

// This gives a non-negative remainder: Mod(-3, 5) is -3 + 5 = 2. Every caller passes a positive
// divisor: a checked span, or a grid size that CellSize has already found non-zero.
int Mod(int64_t Value, int64_t Divisor) {
  const int64_t R = Value % Divisor;
  return static_cast<int>(R < 0 ? R + Divisor : R);
}

// The result is not normalised: disjoint rectangles give a negative width or height, which
// PixelOverlap catches through W <= 0 or H <= 0.
TRect Intersection(const TRect& A, const TRect& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
}

// B - A, kept small enough to add a pattern size to.
int Distance(int A, int B) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(B) - A, -(1 << 30), 1 << 30));
}

int WidthOf(const TRect& R) { return R.Right - R.Left; }
int HeightOf(const TRect& R) { return R.Bottom - R.Top; }

// A coordinate wrapped into -Size < V <= Edge over a span of Edge + Size.
int WrapCoordinate(int Value, int Edge, int Size) {
  // For example, with Edge 640, Size 32 and Value 650, the span is 672 and the remainder 650
  // exceeds 640, so the result is 650 - 672 = -22. The sprite reappears at the left, overhanging
  // by 22 pixels.
  const int64_t Span = static_cast<int64_t>(Edge) + Size;
  // No span to wrap in (no surface and no size): the place stays.
  if (Span <= 0) return Value;
  int64_t V = Mod(Value, Span);
  if (V > Edge) V -= Span;
  return static_cast<int>(V);
}

// Pixels read as the surfaces' colour keys are stored: 24-bit pixels as
// b0 << 16 | b1 << 8 | b2, 32-bit ones as their low 24 bits.
template <int Bytes>
uint32_t ReadPixel(const uint8_t* P) {
  if constexpr (Bytes == 1) {
    return P[0];
  } else if constexpr (Bytes == 2) {
    uint16_t V;
    // memcpy reads the pixel without assuming it is aligned.
    std::memcpy(&V, P, 2);
    return V;
  } else if constexpr (Bytes == 3) {
    return static_cast<uint32_t>(P[0]) << 16 | static_cast<uint32_t>(P[1]) << 8 | P[2];
  } else {
    uint32_t V;
    std::memcpy(&V, P, 4);
    return V & 0xFFFFFF;
  }
}

// Both locks point at the top-left of their block. The scan goes row by row using each lock's own
// pitch and stops at the first pixel that differs from the colour key on both surfaces.
template <int Bytes>
bool OpaqueTogether(const TLockInfo& A, const TLockInfo& B, uint32_t KeyA, uint32_t KeyB, int W,
                    int H) {
  for (int Row = 0; Row < H; ++Row) {
    const uint8_t* PA = A.Bits + static_cast<ptrdiff_t>(Row) * A.Pitch;
    const uint8_t* PB = B.Bits + static_cast<ptrdiff_t>(Row) * B.Pitch;
    for (int I = 0; I < W; ++I, PA += Bytes, PB += Bytes) {
      if (ReadPixel<Bytes>(PA) != KeyA && ReadPixel<Bytes>(PB) != KeyB) return true;
    }
  }
  return false;
}

}  // namespace

bool PixelOverlap(TDXSurface* S1, TDXSurface* S2, const TRect& R1, const TRect& R2, int X1, int Y1,
                  int X2, int Y2) {
  // Everything below is measured from each pattern's own top-left corner, so
  // that a pattern anywhere in its picture is tested at its own pixels.
  const int W1 = WidthOf(R1), H1 = HeightOf(R1), W2 = WidthOf(R2), H2 = HeightOf(R2);
  // These are pattern 2's offsets from pattern 1. For example, two 20×20 patterns at X1 = 100 and
  // X2 = 110 give DX = 10.
  const int DX = Distance(X1, X2), DY = Distance(Y1, Y2);
  const TRect Own1{0, 0, W1, H1}, Own2{0, 0, W2, H2};
  const bool Result = OverlapRect(Own1, BoundsRect(DX, DY, W2, H2));
  if (!S1 || !S2 || !Result) return Result;

  // A is the shared part in pattern 1's coordinates and B the same in pattern 2's. With DX = 10, A
  // spans columns 10..20 and B spans 0..20. The min below gives W = 10, so B is cut to columns
  // 0..10, which line up with A's columns 10..20.
  TRect A = Intersection(BoundsRect(std::max(DX, 0), std::max(DY, 0), W1, H1), Own1);
  TRect B = Intersection(BoundsRect(std::max(-DX, 0), std::max(-DY, 0), W2, H2), Own2);
  const int W = std::min(WidthOf(A), WidthOf(B)), H = std::min(HeightOf(A), HeightOf(B));
  // Nothing left to lock: a lock of it would fail.
  if (W <= 0 || H <= 0) return false;
  // This moves the blocks from own coordinates to where the patterns sit on their surfaces.
  A = OffsetRect(BoundsRect(A.Left, A.Top, W, H), R1.Left, R1.Top);
  B = OffsetRect(BoundsRect(B.Left, B.Top, W, H), R2.Left, R2.Top);

  TLockInfo L1, L2;
  if (S1 == S2) {
    // One lock of the whole surface serves both rectangles.
    const TRect Whole = S1->ClientRect();
    // The whole-surface lock is indexed by hand below, so both blocks must lie inside the surface.
    if (Intersection(A, Whole) != A || Intersection(B, Whole) != B) return false;
    if (!S1->Lock(nullptr, L1)) return false;
    const int Bytes = L1.BitCount / 8;
    L2 = L1;
    // The byte offset is the row times the pitch plus the column times the bytes per pixel.
    L1.Bits += static_cast<ptrdiff_t>(A.Top) * L1.Pitch + A.Left * Bytes;
    L2.Bits += static_cast<ptrdiff_t>(B.Top) * L2.Pitch + B.Left * Bytes;
  } else {
    if (!S1->Lock(&A, L1)) return false;
    if (!S2->Lock(&B, L2)) {
      S1->Unlock();
      return false;
    }
  }
  auto UnlockBoth = [&] {
    S1->Unlock();
    if (S2 != S1) S2->Unlock();
  };
  // Pixels of different depths cannot be compared, so the rectangle answer stands.
  if (L1.BitCount != L2.BitCount) {
    UnlockBoth();
    return Result;
  }
  using TCompare = bool (*)(const TLockInfo&, const TLockInfo&, uint32_t, uint32_t, int, int);
  // The table is indexed by bytes per pixel, and slot 0 is never called. The range check before
  // the call keeps the index within 1..4.
  static constexpr TCompare ByBytes[] = {nullptr, OpaqueTogether<1>, OpaqueTogether<2>,
                                         OpaqueTogether<3>, OpaqueTogether<4>};
  const int Bytes = L1.BitCount / 8;
  // Pixels of any other depth never touch.
  const bool Touch = L1.BitCount % 8 == 0 && Bytes >= 1 && Bytes <= 4 &&
                     ByBytes[Bytes](L1, L2, S1->ColorKey(), S2->ColorKey(), W, H);
  UnlockBoth();
  return Touch;
}

// ---- TImageSprite ----

TRect TImageSprite::DrawRect() const {
  // The offset is half the size difference. For example, Width 32 with a 48-wide picture gives (32
  // - 48) / 2 = -8, so the picture overhangs 8 pixels on each side.
  const int PictureWidth = Picture ? Picture->Width() : 0;
  const int PictureHeight = Picture ? Picture->Height() : 0;
  return OffsetRect(GetBounds(), (Width - PictureWidth) / 2, (Height - PictureHeight) / 2);
}

TRect TImageSprite::SolidRect() {
  if (!Picture) return {};
  // The opaque area is in the pattern's own coordinates and is moved to where DrawRect places the
  // pattern.
  const TRect Solid = Picture->SolidRect(CurrentPattern());
  if (Solid.IsEmpty()) return {};
  const TRect R = DrawRect();
  return OffsetRect(Solid, R.Left, R.Top);
}

void TImageSprite::Render() {
  if (!Picture || !Engine()) return;
  const TRect R = DrawRect();
  Picture->Draw(Engine()->Surface(), R.Left, R.Top, CurrentPattern());
}

void TImageSprite::Advance(int Elapsed) {
  FramePos += FrameSpeed * Elapsed;
  if (FrameLoop) {
    if (FrameCount > 0) {
      // Looping keeps FramePos in [0, FrameCount). With 4 frames, 9.5 becomes 9.5 - trunc(2.375) *
      // 4 = 1.5, and -1.5 stays -1.5 after the trunc, then + 4 gives 2.5.
      FramePos -= std::trunc(FramePos / FrameCount) * FrameCount;
      if (FramePos < 0) FramePos += FrameCount;
    } else {
      FramePos = 0;
    }
  } else {
    // The animation stops on its last frame.
    if (FramePos >= FrameCount) {
      // With FrameCount 0, this sets FramePos to -1, and the check below then brings it to 0.
      FramePos = FrameCount - 1;
      FrameSpeed = 0;
    }
    // Running backwards stops on frame 0 in the same way.
    if (FramePos < 0) {
      FramePos = 0;
      FrameSpeed = 0;
    }
  }
}

TRect TImageSprite::GetBounds() const {
  int PosX = TruncToInt(WorldX()), PosY = TruncToInt(WorldY());
  if (Wrap) {
    // Without an engine the surface is empty, so each axis wraps over the sprite's size alone.
    const TRect Surface = Engine() ? Engine()->SurfaceRect() : TRect{};
    PosX = WrapCoordinate(PosX, Surface.Right, Width);
    PosY = WrapCoordinate(PosY, Surface.Bottom, Height);
  }
  return BoundsRect(PosX, PosY, Width, Height);
}

bool TImageSprite::AcceptsCollision(TSprite* Other) {
  // The pixel test needs both partners to be image sprites. The engine asks both sides, so one
  // PixelExact sprite is enough to trigger it.
  if (!PixelExact) return true;
  auto* That = dynamic_cast<TImageSprite*>(Other);
  if (!That) return true;
  // A sprite without a picture hands PixelOverlap a null surface and an empty rectangle.
  auto PatternOf = [](const TImageSprite& S, TDXSurface*& Surface, TRect& Rect) {
    Surface = nullptr;
    Rect = {};
    if (!S.Picture) return;
    Surface = S.Picture->PatternSurface(S.CurrentPattern());
    Rect = S.Picture->PatternRect(S.CurrentPattern());
  };
  const TRect D1 = DrawRect(), D2 = That->DrawRect();
  // Prepared pictures compare the runs of their visible pixels.
  if (Picture && That->Picture) {
    // An empty answer falls through to the surface comparison below.
    if (const auto Touch = Picture->InkTouches(CurrentPattern(), D1.Left, D1.Top, *That->Picture,
                                               That->CurrentPattern(), D2.Left, D2.Top)) {
      return *Touch;
    }
  }
  TDXSurface *S1, *S2;
  TRect R1, R2;
  PatternOf(*this, S1, R1);
  PatternOf(*That, S2, R2);
  return PixelOverlap(S1, S2, R1, R2, D1.Left, D1.Top, D2.Left, D2.Top);
}

// ---- TBackgroundSprite ----

TBackgroundSprite::TBackgroundSprite(TSprite* Parent) : TSprite(Parent) { Collidable = false; }

void TBackgroundSprite::SetGridSize(int Width, int Height) {
  // Repeating the same size keeps the cells. Any other size resets every cell, and a non-positive
  // side zeroes both sides, so (5, 0) gives 0×0.
  if (Width == gridWidth_ && Height == gridHeight_) return;
  if (Width <= 0 || Height <= 0) Width = Height = 0;
  gridWidth_ = Width;
  gridHeight_ = Height;
  BoundsChanged();
  const size_t Size = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  Cells.assign(Size, 0);
  SolidCells.assign(Size, true);
}

int TBackgroundSprite::CellAt(int Column, int Row) const {
  // Both the grid size and the vector length are checked, because the owner writes Cells directly.
  if (Column < 0 || Row < 0 || Column >= gridWidth_ || Row >= gridHeight_) return -1;
  const size_t I =
      static_cast<size_t>(Row) * static_cast<size_t>(gridWidth_) + static_cast<size_t>(Column);
  return I < Cells.size() ? Cells[I] : -1;
}

bool TBackgroundSprite::SolidAt(int Column, int Row) const {
  if (Column < 0 || Row < 0 || Column >= gridWidth_ || Row >= gridHeight_) return false;
  const size_t I =
      static_cast<size_t>(Row) * static_cast<size_t>(gridWidth_) + static_cast<size_t>(Column);
  return I < SolidCells.size() && SolidCells[I];
}

bool TBackgroundSprite::CellSize(int& CellWidth, int& CellHeight) const {
  // Every cell is taken to be the size of pattern 0.
  if (!Picture || gridWidth_ == 0 || gridHeight_ == 0) return false;
  const TRect Pattern = Picture->PatternRect(0);
  CellWidth = WidthOf(Pattern);
  CellHeight = HeightOf(Pattern);
  // A picture without patterns has no cells to draw or test.
  return CellWidth > 0 && CellHeight > 0;
}

TRect TBackgroundSprite::GetBounds() const {
  // Wrapped, the sprite claims the whole surface, so it is drawn and collides wherever the surface
  // is.
  if (Wrap) return Engine() ? Engine()->SurfaceRect() : TRect{};
  if (!Picture) return {};
  // The product is taken in 64 bits and clamped, so a large grid cannot overflow the width or
  // height.
  const int64_t W = static_cast<int64_t>(Picture->Width()) * gridWidth_;
  const int64_t H = static_cast<int64_t>(Picture->Height()) * gridHeight_;
  return BoundsRect(TruncToInt(WorldX()), TruncToInt(WorldY()),
                    static_cast<int>(std::min<int64_t>(W, INT32_MAX)),
                    static_cast<int>(std::min<int64_t>(H, INT32_MAX)));
}

bool TBackgroundSprite::CoversSurface() const {
  // Wrapped, the cells repeat from one cell beyond each edge of the surface
  // to one beyond the other.
  int CW, CH;
  // A transparent picture lets what lies below show through, so it never covers, and every cell's
  // pattern must have a surface.
  if (!Wrap || !Picture || Picture->Transparent || !CellSize(CW, CH)) return false;
  for (int Row = 0; Row < gridHeight_; ++Row) {
    for (int Column = 0; Column < gridWidth_; ++Column) {
      if (!Picture->PatternSurface(CellAt(Column, Row))) return false;
    }
  }
  return true;
}

TRect TBackgroundSprite::UncoveredClip(TRect Clip) {
  // Only a direct child of the engine is trimmed. The walk starts at this sprite in the draw
  // order, so it only looks at siblings drawn over it. For example, with a clip of 0..640 ×
  // 0..480, a full-height cover over 0..160 moves Left to 160, while a cover over 200..300 touches
  // neither side and is skipped.
  if (Parent() != Engine() || !Parent()->DrawOrder()) return Clip;
  const std::vector<TSprite*>& Order = *Parent()->DrawOrder();
  for (auto It = std::find(Order.begin(), Order.end(), this); It != Order.end(); ++It) {
    // Only what the draw reaches covers: a visible sprite on the surface.
    if (*It == this || !(*It)->Visible ||
        !OverlapRect((*It)->GetBounds(), Engine()->SurfaceRect())) {
      continue;
    }
    const TRect Cover = (*It)->CoverRect();
    // Only a band of the clip's whole height at one of its sides: what is
    // left stays a rectangle.
    if (Cover.IsEmpty() || Cover.Top > Clip.Top || Cover.Bottom < Clip.Bottom) continue;
    if (Cover.Left <= Clip.Left && Cover.Right > Clip.Left) {
      // The min and max keep Left <= Right when one cover spans the whole clip.
      Clip.Left = std::min(Cover.Right, Clip.Right);
    } else if (Cover.Right >= Clip.Right && Cover.Left < Clip.Right) {
      Clip.Right = std::max(Cover.Left, Clip.Left);
    }
  }
  return Clip;
}

void TBackgroundSprite::Render() {
  int CW, CH;
  if (!CellSize(CW, CH) || !Engine() || !Engine()->Surface()) return;
  TDXSurface* Target = Engine()->Surface();
  const TClipTo Clip(*Target, UncoveredClip(Target->ClipRect()));
  const TRect& Surface = Engine()->SurfaceRect();
  // This is enough cells to span the surface plus one. For example, 640 wide with 32-pixel cells
  // gives (640 + 32) / 32 + 1 = 22.
  const int Columns = (Surface.Right + CW) / CW + 1;
  const int Rows = (Surface.Bottom + CH) / CH + 1;
  const int PosX = TruncToInt(WorldX()), PosY = TruncToInt(WorldY());
  // Division truncates toward zero, so OX keeps the sign of the position. For example, PosX -70
  // with CW 32 gives OX -6 and SX -2, which becomes SkipX 2 and SX 0. Screen column 0 then draws
  // grid column 2 at -6, which is -70 + 2 * 32.
  const int OX = PosX % CW, OY = PosY % CH;
  int SX = PosX / CW, SY = PosY / CH, SkipX = 0, SkipY = 0;
  if (SX < 0) {
    SkipX = -SX;
    SX = 0;
  }
  if (SY < 0) {
    SkipY = -SY;
    SY = 0;
  }
  auto DrawCell = [&](int Column, int Row, int CX, int CY) {
    const int Pattern = CellAt(Column, Row);
    if (Pattern >= 0) Picture->Draw(Target, CX * CW + OX, CY * CH + OY, Pattern);
  };
  if (Wrap) {
    // Wrapped, one extra cell is drawn on every side, and Mod folds each screen cell back into the
    // grid so the pattern repeats.
    for (int CY = -1; CY <= Rows; ++CY) {
      for (int CX = -1; CX <= Columns; ++CX) {
        DrawCell(Mod(static_cast<int64_t>(CX) - SX + SkipX, gridWidth_),
                 Mod(static_cast<int64_t>(CY) - SY + SkipY, gridHeight_), CX, CY);
      }
    }
    return;
  }
  // Drawing stops at the grid's last column or the surface's column count, whichever comes first.
  const int EX =
      static_cast<int>(std::min<int64_t>(static_cast<int64_t>(SX) + gridWidth_ - SkipX, Columns));
  const int EY =
      static_cast<int>(std::min<int64_t>(static_cast<int64_t>(SY) + gridHeight_ - SkipY, Rows));
  for (int CY = SY; CY < EY; ++CY) {
    for (int CX = SX; CX < EX; ++CX) DrawCell(CX - SX + SkipX, CY - SY + SkipY, CX, CY);
  }
}

bool TBackgroundSprite::AcceptsCollision(TSprite* Other) {
  int CW, CH;
  if (!CellSize(CW, CH)) return true;
  const int PosX = TruncToInt(WorldX()), PosY = TruncToInt(WorldY());
  // Both rectangles are moved into grid coordinates, with the origin at the sprite's position.
  const TRect Theirs = OffsetRect(Other->GetBounds(), -PosX, -PosY);
  const TRect Common = OffsetRect(Intersection(Other->GetBounds(), GetBounds()), -PosX, -PosY);
  // The first cell reaches back far enough for negative edges: Top -5 with CH 32 gives (-5 - 31) /
  // 32 = -1, the cell covering -32..0.
  for (int64_t CY = (static_cast<int64_t>(Common.Top) - CH + 1) / CH; CY <= Common.Bottom / CH;
       ++CY) {
    for (int64_t CX = (static_cast<int64_t>(Common.Left) - CW + 1) / CW; CX <= Common.Right / CW;
         ++CX) {
      // Cell indices are folded into the grid, so a repeating grid tests the cell that is actually
      // drawn there.
      if (!SolidAt(Mod(CX, gridWidth_), Mod(CY, gridHeight_))) continue;
      const TRect Cell = BoundsRect(static_cast<int>(CX * CW), static_cast<int>(CY * CH), CW, CH);
      if (OverlapRect(Cell, Theirs)) return true;
    }
  }
  // No solid cell meets the other sprite's bounds, so the rectangle contact is refused.
  return false;
}

}  // namespace zendrik
