// The probe index of a sprite tree: a uniform grid over the surface that
// files every sprite under the cells its bounds cover, and numbers the
// sprites in the order a probe walks the tree, so that a probe can look at
// the few sprites near it, in that order, instead of walking every sprite.
#pragma once

#include <cstdint>
#include <vector>

#include "support/Region.h"

namespace zendrik {

class TSprite;

// What the index keeps in each sprite.
struct TIndexEntry {
  // Sprites numbered when the index was built walk in the order of their
  // keys, and before the siblings created later, which walk in the order of
  // their creation.
  bool Numbered = false;
  uint64_t Key = 0;
  uint64_t Created = 0;
  uint32_t Slot = 0;  // of its box, while InGrid
  bool InGrid = false;
  bool Moved = false;  // waits to be filed again
  // The probe that last decided whether the walk reaches the sprite's
  // children, and the answer.
  uint64_t VisitStamp = 0;
  bool VisitOpen = false;
  // The probe during which the sprite was created, and whether the walk
  // could still reach it.
  uint64_t CreatedStamp = 0;
  bool Pending = false;
};

class TSpriteIndex {
 public:
  bool Valid() const { return valid_; }
  void Invalidate();

  // Numbers the tree below Root in walking order and files each sprite
  // (Root itself excepted) in a grid over Area (one cell without an area).
  void Build(TSprite& Root, const TRect& Area);
  // A sprite created while the index is valid: it walks after its older
  // siblings, and is filed at the next Flush, once its creator has placed it.
  void Added(TSprite& Sprite);
  // The bounds of Sprite and its subtree may have changed: they are filed
  // again at the next Flush.
  void Moved(TSprite& Sprite);
  // Files again every sprite added or moved since the last Flush.
  void Flush();
  // Counts every Added and Moved: a change of the count tells that the tree's
  // bounds are no longer those the last query saw.
  uint64_t Changes() const { return changes_; }
  // The sprites created since the index was built, oldest first.
  const std::vector<TSprite*>& AddedSprites() const { return added_; }
  // Appends every sprite but Probe whose filed bounds overlap Rect, in
  // walking order.
  void Query(const TRect& Rect, const TSprite* Probe, std::vector<TSprite*>& Out);
  // Whether a probe's walk of the tree reaches A before B.
  static bool WalksBefore(const TSprite* A, const TSprite* B);
  // A fresh stamp for a probe.
  uint64_t NextStamp() { return ++stamp_; }

 private:
  struct TCells {
    int Left, Top, Right, Bottom;
    bool operator==(const TCells&) const = default;
  };
  // A filed sprite's bounds and cells, kept apart from the sprite in one
  // dense array: the cells list slots of it, so a query reads the boxes near
  // each other and goes to a sprite only to list it; a move within the same
  // cells rewrites the box alone. A query lists a sprite only in the first
  // cell that both it and the query cover.
  struct TBox {
    TRect Bounds;
    TCells Cells;
    TSprite* Sprite;
  };
  TCells CellsOf(const TRect& Bounds) const;
  // Files the sprite under its current bounds.
  void File(TSprite& Sprite);
  void Unfile(uint32_t Slot);
  // Files Sprite (unless it is the top of the tree) and its subtree again.
  void Refresh(TSprite& Sprite);
  void Number(TSprite& Sprite, uint64_t& Rank, bool IsRoot);
  static bool SiblingBefore(const TSprite* A, const TSprite* B);
  std::vector<uint32_t>& Cell(int Column, int Row) {
    return cells_[static_cast<size_t>(Row) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(Column)];
  }

  bool valid_ = false;
  int originX_ = 0, originY_ = 0;
  int columns_ = 1, rows_ = 1;
  std::vector<std::vector<uint32_t>> cells_{1};
  std::vector<TBox> boxes_;
  std::vector<TSprite*> added_;
  std::vector<TSprite*> moved_;
  uint64_t changes_ = 0;
  uint64_t created_ = 0;
  uint64_t stamp_ = 0;
};

}  // namespace zendrik
