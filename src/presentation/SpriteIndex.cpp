#include "presentation/SpriteIndex.h"

#include <algorithm>

#include "presentation/Sprite.h"

namespace zendrik {

namespace {

// Shots and small units span one or two cells of this size.
constexpr int CellSize = 32;
// Sprites just beyond the surface still get cells of their own; farther
// ones share the border cells.
constexpr int Margin = 4 * CellSize;

int CellOf(int64_t Coordinate, int Origin, int Count) {
  const int64_t Cell = (Coordinate - Origin) / CellSize;
  return static_cast<int>(std::clamp<int64_t>(Cell, 0, Count - 1));
}

}  // namespace

bool TSpriteIndex::SiblingBefore(const TSprite* A, const TSprite* B) {
  const TIndexEntry &EA = A->index_, &EB = B->index_;
  if (EA.Numbered != EB.Numbered) return EA.Numbered;
  return EA.Numbered ? EA.Key < EB.Key : EA.Created < EB.Created;
}

bool TSpriteIndex::WalksBefore(const TSprite* A, const TSprite* B) {
  if (A->index_.Numbered && B->index_.Numbered) return A->index_.Key < B->index_.Key;
  // A sprite created since the index was built: compare the two branches
  // where they part.
  auto Depth = [](const TSprite* S) {
    int D = 0;
    for (; S->parent_; S = S->parent_) ++D;
    return D;
  };
  int DA = Depth(A), DB = Depth(B);
  const TSprite *PA = A, *PB = B;
  for (; DA > DB; --DA) PA = PA->parent_;
  for (; DB > DA; --DB) PB = PB->parent_;
  // One holds the other: the holder walks first.
  if (PA == PB) return PA == A && A != B;
  while (PA->parent_ != PB->parent_) {
    PA = PA->parent_;
    PB = PB->parent_;
  }
  return SiblingBefore(PA, PB);
}

TSpriteIndex::TCells TSpriteIndex::CellsOf(const TRect& Bounds) const {
  // Closed spans from the smaller to the larger edge: any two rectangles
  // that overlap (even inverted or empty ones) share a cell then.
  return {CellOf(std::min(Bounds.Left, Bounds.Right), originX_, columns_),
          CellOf(std::min(Bounds.Top, Bounds.Bottom), originY_, rows_),
          CellOf(std::max(Bounds.Left, Bounds.Right), originX_, columns_),
          CellOf(std::max(Bounds.Top, Bounds.Bottom), originY_, rows_)};
}

void TSpriteIndex::File(TSprite& Sprite) {
  TIndexEntry& E = Sprite.index_;
  E.Moved = false;
  const TRect Bounds = Sprite.GetBounds();
  const TCells Cells = CellsOf(Bounds);
  if (!E.InGrid) {
    E.Slot = static_cast<uint32_t>(boxes_.size());
    boxes_.push_back({Bounds, Cells, &Sprite});
    E.InGrid = true;
  } else {
    TBox& Box = boxes_[E.Slot];
    Box.Bounds = Bounds;
    if (Box.Cells == Cells) return;
    Unfile(E.Slot);
    Box.Cells = Cells;
  }
  for (int Row = Cells.Top; Row <= Cells.Bottom; ++Row) {
    for (int Column = Cells.Left; Column <= Cells.Right; ++Column) {
      Cell(Column, Row).push_back(E.Slot);
    }
  }
}

void TSpriteIndex::Unfile(uint32_t Slot) {
  const TCells& Cells = boxes_[Slot].Cells;
  for (int Row = Cells.Top; Row <= Cells.Bottom; ++Row) {
    for (int Column = Cells.Left; Column <= Cells.Right; ++Column) {
      std::vector<uint32_t>& List = Cell(Column, Row);
      *std::find(List.begin(), List.end(), Slot) = List.back();
      List.pop_back();
    }
  }
}

void TSpriteIndex::Number(TSprite& Sprite, uint64_t& Rank, bool IsRoot) {
  TIndexEntry& E = Sprite.index_;
  E.Numbered = true;
  E.Key = Rank++;
  E.InGrid = false;
  E.Moved = false;
  if (!IsRoot) File(Sprite);
  if (Sprite.lists_) {
    for (TSprite* Child : Sprite.lists_->Children) Number(*Child, Rank, false);
  }
}

void TSpriteIndex::Build(TSprite& Root, const TRect& Area) {
  if (Area.IsEmpty()) {
    originX_ = originY_ = 0;
    columns_ = rows_ = 1;
  } else {
    originX_ = Area.Left - Margin;
    originY_ = Area.Top - Margin;
    columns_ = (Area.Right - Area.Left + 2 * Margin + CellSize - 1) / CellSize;
    rows_ = (Area.Bottom - Area.Top + 2 * Margin + CellSize - 1) / CellSize;
  }
  // The cells keep their storage from one frame to the next.
  cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
  for (auto& List : cells_) List.clear();
  boxes_.clear();
  added_.clear();
  moved_.clear();
  uint64_t Rank = 0;
  Number(Root, Rank, true);
  valid_ = true;
}

void TSpriteIndex::Invalidate() {
  valid_ = false;
  // A sprite freed since may be listed here.
  added_.clear();
  moved_.clear();
}

void TSpriteIndex::Added(TSprite& Sprite) {
  TIndexEntry& E = Sprite.index_;
  E.Numbered = false;
  E.Created = ++created_;
  E.InGrid = false;
  E.Moved = false;
  added_.push_back(&Sprite);
  Moved(Sprite);
}

void TSpriteIndex::Moved(TSprite& Sprite) {
  ++changes_;
  if (Sprite.index_.Moved) return;
  Sprite.index_.Moved = true;
  moved_.push_back(&Sprite);
}

void TSpriteIndex::Flush() {
  // A sprite filed again with a moved ancestor has its mark cleared already.
  for (TSprite* Sprite : moved_) {
    if (Sprite->index_.Moved) Refresh(*Sprite);
  }
  moved_.clear();
}

void TSpriteIndex::Refresh(TSprite& Sprite) {
  // The top of the tree is never a candidate and has no cells.
  if (Sprite.parent_) {
    File(Sprite);
  } else {
    Sprite.index_.Moved = false;
  }
  if (Sprite.lists_) {
    for (TSprite* Child : Sprite.lists_->Children) Refresh(*Child);
  }
}

void TSpriteIndex::Query(const TRect& Rect, const TSprite* Probe, std::vector<TSprite*>& Out) {
  const size_t From = Out.size();
  size_t Count = From;
  const TCells Cells = CellsOf(Rect);
  for (int Row = Cells.Top; Row <= Cells.Bottom; ++Row) {
    for (int Column = Cells.Left; Column <= Cells.Right; ++Column) {
      const std::vector<uint32_t>& List = Cell(Column, Row);
      Out.resize(Count + List.size());
      // Every box is written and the count moves on only for a listed one:
      // which boxes those are is not for the branch predictor to guess.
      for (const uint32_t Slot : List) {
        const TBox& B = boxes_[Slot];
        Out[Count] = B.Sprite;
        const bool Listed = (std::max(B.Cells.Left, Cells.Left) == Column) &
                            (std::max(B.Cells.Top, Cells.Top) == Row) & (B.Sprite != Probe) &
                            (B.Bounds.Left < Rect.Right) & (Rect.Left < B.Bounds.Right) &
                            (B.Bounds.Top < Rect.Bottom) & (Rect.Top < B.Bounds.Bottom);
        Count += Listed;
      }
    }
  }
  Out.resize(Count);
  std::sort(Out.begin() + static_cast<std::ptrdiff_t>(From), Out.end(), WalksBefore);
}

}  // namespace zendrik
