// The sprite tree: every object drawn on the playfield is a sprite in one
// tree whose root is a sprite engine. Once per frame the engine frees the
// sprites that died, moves the tree, and draws it in depth order; sprites
// probe the tree for collisions.
//
// A sprite with a parent is created with new and owned by that parent, which
// frees it with its subtree. No sprite may be freed while a pass (move, draw
// or probe) runs: callbacks mark sprites dead instead, and work that frees
// sprites (rebuilding the whole tree) is handed to RunAfterPass.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "presentation/SpriteIndex.h"
#include "support/Exceptions.h"
#include "support/Object.h"
#include "support/Region.h"

namespace zendrik {

class TDXSurface;
class TSpriteEngine;

class ESpriteError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "ESpriteError"; }
};

// Truncation toward zero; positions beyond the int range stop at its ends.
int TruncToInt(double Value);
// The nearest integer, halves to even.
int RoundToInt(double Value);
// The rectangle at (X, Y) of Width × Height; edges beyond the int range stop
// at its ends.
TRect BoundsRect(int X, int Y, int Width, int Height);
// Rect moved by (DX, DY), its edges kept within the int range.
TRect OffsetRect(const TRect& Rect, int DX, int DY);
// Right and bottom edges are exclusive.
inline bool OverlapRect(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

class TSprite;

// A field that GetBounds rests on. It reads as its value; a write that
// changes the value tells the sprite, so that probes find it where it is now.
template <class T>
class TBoundsField {
 public:
  TBoundsField(TSprite& Owner, T Value) : owner_(Owner), value_(Value) {}
  TBoundsField(const TBoundsField&) = delete;
  TBoundsField& operator=(const TBoundsField& Other) { return *this = Other.value_; }
  TBoundsField& operator=(T Value);
  TBoundsField& operator+=(T Delta) requires std::is_arithmetic_v<T> {
    return *this = static_cast<T>(value_ + Delta);
  }
  TBoundsField& operator-=(T Delta) requires std::is_arithmetic_v<T> {
    return *this = static_cast<T>(value_ - Delta);
  }
  operator T() const { return value_; }
  T operator->() const requires std::is_pointer_v<T> { return value_; }

 private:
  TSprite& owner_;
  T value_;
};

class TSprite : public TObject {
 public:
  // With a parent: appended to its children and sorted into its draw order.
  explicit TSprite(TSprite* Parent);
  // Frees the subtree, then leaves the parent and the dead list.
  ~TSprite() override;
  const char* ClassName() const override { return "TSprite"; }

  // The nearest sprite engine above; none for a root.
  TSpriteEngine* Engine() const { return engine_; }
  TSprite* Parent() const { return parent_; }
  // Children in insertion order, and the same children by ascending Z. Both
  // exist only while there are children (none otherwise).
  const std::vector<TSprite*>* Children() const { return lists_ ? &lists_->Children : nullptr; }
  const std::vector<TSprite*>* DrawOrder() const { return lists_ ? &lists_->DrawOrder : nullptr; }
  int Count() const { return lists_ ? static_cast<int>(lists_->Children.size()) : 0; }
  // "Index of the list exceeds the range. (%d)" on a sprite without children;
  // the list's index error for an index outside them.
  TSprite* Items(int Index) const;
  bool MarkedDead() const { return markedDead_; }

  bool Collidable = true;  // takes part in probes; false hides the subtree from them
  bool Movable = true;     // false stops the whole subtree
  bool Visible = true;     // false hides the whole subtree
  TBoundsField<double> X{*this, 0}, Y{*this, 0};  // relative to the parent
  TBoundsField<int> Width{*this, 0}, Height{*this, 0};

  // GetBounds of this sprite and its subtree may give something new. The
  // fields above report their changes here; a sprite whose GetBounds rests
  // on more reports the changes of that.
  void BoundsChanged();

  // Larger is drawn later (on top). A sprite whose Z changes is sorted in
  // again, beneath its siblings of equal depth.
  int Z() const { return z_; }
  void SetZ(int Value);

  double WorldX() const { return parent_ ? X + parent_->WorldX() : X; }
  double WorldY() const { return parent_ ? Y + parent_->WorldY() : Y; }

  // Frees the children, the last first. Raises ESpriteError inside a pass.
  void Clear();
  // Queues the sprite for freeing by its engine, once; it stays in the tree
  // (moved and drawn, but no longer probing) until the engine frees it.
  void MarkDead();

  // The passes. Move: Advance, then the children in insertion order.
  // Draw: Render when on the surface, then the children by depth.
  void Move(int Elapsed);
  void Draw();
  // Probes the tree for sprites that touch this one; returns the hits.
  int CheckCollisions();

  // The reaction of the probing sprite to a hit; Done ends the probe.
  virtual void HandleCollision(TSprite* Other, bool& Done);
  virtual void Render();
  // Per-frame step; Elapsed counts 10-ms ticks.
  virtual void Advance(int Elapsed);
  // In surface coordinates.
  virtual TRect GetBounds() const;
  // Both sprites of a contact must accept it.
  virtual bool AcceptsCollision(TSprite* Other);
  // Whether Render paints every pixel of the engine's surface opaquely, so
  // that nothing drawn before it shows.
  virtual bool CoversSurface() const { return false; }
  // A rectangle of the surface that Render paints opaquely whatever lies
  // beneath; empty where none is known.
  virtual TRect CoverRect() { return {}; }

 private:
  friend class TSpriteEngine;
  friend class TSpriteIndex;

  struct TChildLists {
    std::vector<TSprite*> Children;
    std::vector<TSprite*> DrawOrder;
  };

  void InsertDrawOrder(TSprite* Child);
  void RemoveChild(TSprite* Child);
  // Frees the children without the pass check (destruction).
  void FreeChildren();
  void MoveTree(int Elapsed);
  void DrawTree();

  TSpriteEngine* engine_ = nullptr;
  TSprite* parent_ = nullptr;
  // The engine at the top of the whole tree (this sprite for a root engine):
  // it keeps the passes and the probe index.
  TSpriteEngine* root_ = nullptr;
  std::unique_ptr<TChildLists> lists_;
  bool markedDead_ = false;
  int z_ = 0;
  TIndexEntry index_;
};

class TSpriteEngine : public TSprite {
 public:
  explicit TSpriteEngine(TSprite* Parent = nullptr);
  // The tree goes first: each sprite leaves the dead list as it is freed.
  ~TSpriteEngine() override;
  const char* ClassName() const override { return "TSpriteEngine"; }

  int SpriteCount() const { return spriteCount_; }
  // The state of the current or last probe.
  int HitCount() const { return hitCount_; }
  bool ProbeDone() const { return probeDone_; }
  const TRect& ProbeRect() const { return probeRect_; }
  TSprite* ProbeSprite() const { return probeSprite_; }
  // Sprites queued by MarkDead, oldest first.
  const std::vector<TSprite*>& DeadSprites() const { return deadSprites_; }
  // Sprites whose Render ran in the last DrawAll.
  int DrawnCount() const { return drawnCount_; }

  // The target of all drawing; none until the display is ready. Setting one
  // takes its client rectangle and gives the root its size.
  TDXSurface* Surface() const { return surface_; }
  const TRect& SurfaceRect() const { return surfaceRect_; }
  void SetSurface(TDXSurface* Value);

  // Frees the queued sprites, the last queued first. Raises ESpriteError
  // inside a pass.
  void FreeDeadSprites();
  void DrawAll();
  // Whether DrawAll paints every pixel of the surface opaquely: a visible
  // child of the engine covers it.
  bool DrawCoversSurface() const;

  // True while a move, draw or probe runs on this tree.
  bool InPass() const { return passDepth_ > 0; }
  // Runs Action once the running pass has ended, or at once outside a pass:
  // the way a callback frees or rebuilds sprites. Actions run in the order
  // given; those left by a pass that failed run after the next one.
  void RunAfterPass(std::function<void()> Action);

  // Probes inside the move pass take their candidates from a grid over the
  // surface instead of walking every sprite; the hits and their order stay
  // those of the walk, whoever moves, resizes, creates or kills sprites in
  // the middle of it: the grid hears of every change through BoundsChanged.
  // Off: every probe walks.
  bool SpatialIndex = true;

 private:
  friend class TSprite;
  friend class TSpriteIndex;

  // Counts a pass while it runs; the outermost one runs the deferred work
  // when it ends normally.
  class TPassScope {
   public:
    explicit TPassScope(TSpriteEngine* Engine, bool Moving = false);
    ~TPassScope();
    TPassScope(const TPassScope&) = delete;
    TPassScope& operator=(const TPassScope&) = delete;
    void End();

   private:
    void Leave();

    TSpriteEngine* engine_;
    bool moving_;
  };

  void RunDeferred();
  void RequireNoPass() const;
  // The probe walk: the root's children in order, each subtree first.
  void Visit(TSprite* S, TSprite* Probe);
  // A contact of two overlapping sprites, once both accept it.
  void Contact(TSprite* S, TSprite* Probe);
  // The same walk over the indexed candidates.
  bool IndexUsable(const TSprite& Probe) const;
  void IndexedProbe(TSprite* Probe);
  bool Opens(TSprite* S, uint64_t Stamp);
  void MarkPending(TSprite* S, uint64_t Stamp, size_t& Seen);

  int spriteCount_ = 0;
  int hitCount_ = 0;
  bool probeDone_ = false;
  TRect probeRect_;
  TSprite* probeSprite_ = nullptr;
  std::vector<TSprite*> deadSprites_;
  int drawnCount_ = 0;
  TDXSurface* surface_ = nullptr;
  TRect surfaceRect_;
  int passDepth_ = 0;
  int moveDepth_ = 0;
  std::deque<std::function<void()>> deferred_;
  TSpriteIndex index_;
  // Candidate lists, one per nested probe.
  std::deque<std::vector<TSprite*>> candidates_;
  size_t probeNesting_ = 0;
  // The answers of Opens that a nested probe replaced, given back when it ends.
  struct TVisitAnswer {
    TSprite* Sprite;
    uint64_t Stamp;
    bool Open;
  };
  std::vector<TVisitAnswer> replacedAnswers_;
};

template <class T>
TBoundsField<T>& TBoundsField<T>::operator=(T Value) {
  if (Value == value_) return *this;
  value_ = Value;
  owner_.BoundsChanged();
  return *this;
}

}  // namespace zendrik
