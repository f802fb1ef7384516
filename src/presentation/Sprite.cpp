#include "presentation/Sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/Surface.h"

namespace zendrik {

namespace {

// Coordinates stay within -INT_MAX .. INT_MAX, so that they can be negated.
int ClampToInt(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (Value <= -static_cast<double>(INT_MAX)) return -INT_MAX;
  return static_cast<int>(Value);
}

int ClampToInt(int64_t Value) {
  return static_cast<int>(std::clamp<int64_t>(Value, -INT_MAX, INT_MAX));
}

}  // namespace

int TruncToInt(double Value) { return ClampToInt(Value); }

int RoundToInt(double Value) { return ClampToInt(std::nearbyint(Value)); }

TRect BoundsRect(int X, int Y, int Width, int Height) {
  return {X, Y, ClampToInt(static_cast<int64_t>(X) + Width),
          ClampToInt(static_cast<int64_t>(Y) + Height)};
}

TRect OffsetRect(const TRect& Rect, int DX, int DY) {
  return {ClampToInt(static_cast<int64_t>(Rect.Left) + DX),
          ClampToInt(static_cast<int64_t>(Rect.Top) + DY),
          ClampToInt(static_cast<int64_t>(Rect.Right) + DX),
          ClampToInt(static_cast<int64_t>(Rect.Bottom) + DY)};
}

// ---- TSprite ----

TSprite::TSprite(TSprite* Parent) : parent_(Parent) {
  if (!Parent) return;
  auto* ParentEngine = dynamic_cast<TSpriteEngine*>(Parent);
  engine_ = ParentEngine ? ParentEngine : Parent->engine_;
  root_ = Parent->root_;
  if (!Parent->lists_) Parent->lists_ = std::make_unique<TChildLists>();
  Parent->lists_->Children.push_back(this);
  Parent->InsertDrawOrder(this);
  if (engine_) ++engine_->spriteCount_;
  if (root_ && root_->index_.Valid()) root_->index_.Added(*this);
}

TSprite::~TSprite() {
  FreeChildren();
  if (parent_) {
    if (engine_) {
      --engine_->spriteCount_;
      if (markedDead_) {
        auto& Dead = engine_->deadSprites_;
        // The engine frees its queue from the back.
        auto It = std::find(Dead.rbegin(), Dead.rend(), this);
        if (It != Dead.rend()) Dead.erase(std::next(It).base());
      }
    }
    parent_->RemoveChild(this);
  }
  if (root_ && root_ != this) root_->index_.Invalidate();
}

TSprite* TSprite::Items(int Index) const {
  if (!lists_) throw ESpriteError(Format("Index of the list exceeds the range. (%d)", Index));
  if (Index < 0 || Index >= Count())
    throw EListError(Format("List index out of bounds (%d)", Index));
  return lists_->Children[static_cast<size_t>(Index)];
}

void TSprite::InsertDrawOrder(TSprite* Child) {
  // Bisection that lands before every sibling of equal depth: among equal
  // depths the newest is drawn first, underneath the older ones.
  std::vector<TSprite*>& Order = lists_->DrawOrder;
  int Low = 0, High = static_cast<int>(Order.size()) - 1;
  while (Low <= High) {
    const int Mid = (Low + High) / 2;
    if (Order[static_cast<size_t>(Mid)]->z_ < Child->z_) {
      Low = Mid + 1;
    } else {
      High = Mid - 1;
    }
  }
  Order.insert(Order.begin() + Low, Child);
}

void TSprite::RemoveChild(TSprite* Child) {
  auto Erase = [Child](std::vector<TSprite*>& List) {
    List.erase(std::find(List.begin(), List.end(), Child));
  };
  Erase(lists_->Children);
  Erase(lists_->DrawOrder);
  if (lists_->Children.empty()) lists_.reset();
}

void TSprite::FreeChildren() {
  while (lists_) delete lists_->Children.back();
}

void TSprite::Clear() {
  if (root_) root_->RequireNoPass();
  FreeChildren();
}

void TSprite::MarkDead() {
  if (!engine_ || markedDead_) return;
  markedDead_ = true;
  engine_->deadSprites_.push_back(this);
}

void TSprite::SetZ(int Value) {
  if (Value == z_) return;
  z_ = Value;
  if (!parent_) return;
  std::vector<TSprite*>& Order = parent_->lists_->DrawOrder;
  Order.erase(std::find(Order.begin(), Order.end(), this));
  parent_->InsertDrawOrder(this);
}

void TSprite::Move(int Elapsed) {
  TSpriteEngine::TPassScope Scope(root_, true);
  MoveTree(Elapsed);
  Scope.End();
}

void TSprite::MoveTree(int Elapsed) {
  if (!Movable) return;
  Advance(Elapsed);
  if (!lists_) return;
  // Children added from here on wait for the next frame.
  const size_t N = lists_->Children.size();
  for (size_t I = 0; I < N; ++I) lists_->Children[I]->MoveTree(Elapsed);
}

void TSprite::Draw() {
  TSpriteEngine::TPassScope Scope(root_);
  DrawTree();
  Scope.End();
}

void TSprite::DrawTree() {
  if (!Visible) return;
  if (engine_ && OverlapRect(GetBounds(), engine_->surfaceRect_)) {
    Render();
    ++engine_->drawnCount_;
  }
  if (!lists_) return;
  const size_t N = lists_->DrawOrder.size();
  for (size_t I = 0; I < N; ++I) lists_->DrawOrder[I]->DrawTree();
}

int TSprite::CheckCollisions() {
  TSpriteEngine* E = engine_;
  if (!E || markedDead_ || !Collidable) return 0;
  TSpriteEngine::TPassScope Scope(root_);
  E->hitCount_ = 0;
  E->probeDone_ = false;
  E->probeRect_ = GetBounds();
  E->probeSprite_ = this;
  if (E->IndexUsable(*this)) {
    E->IndexedProbe(this);
  } else if (E->lists_) {
    const size_t N = E->lists_->Children.size();
    for (size_t I = 0; I < N && !E->probeDone_; ++I) E->Visit(E->lists_->Children[I], this);
  }
  const int Hits = E->hitCount_;
  Scope.End();
  return Hits;
}

void TSprite::HandleCollision(TSprite*, bool&) {}

void TSprite::Render() {}

void TSprite::Advance(int) {}

void TSprite::BoundsChanged() {
  if (root_ && root_->index_.Valid()) root_->index_.Moved(*this);
}

TRect TSprite::GetBounds() const {
  return BoundsRect(TruncToInt(WorldX()), TruncToInt(WorldY()), Width, Height);
}

bool TSprite::AcceptsCollision(TSprite*) { return true; }

// ---- TSpriteEngine ----

TSpriteEngine::TPassScope::TPassScope(TSpriteEngine* Engine, bool Moving)
    : engine_(Engine), moving_(Moving) {
  if (!engine_) return;
  ++engine_->passDepth_;
  // The index is rebuilt by the first probe of each move pass, and trusted
  // only inside it.
  if (moving_ && engine_->moveDepth_++ == 0) engine_->index_.Invalidate();
}

TSpriteEngine::TPassScope::~TPassScope() {
  if (engine_) Leave();
}

void TSpriteEngine::TPassScope::Leave() {
  --engine_->passDepth_;
  if (moving_ && --engine_->moveDepth_ == 0) engine_->index_.Invalidate();
}

void TSpriteEngine::TPassScope::End() {
  if (!engine_) return;
  Leave();
  TSpriteEngine* Engine = engine_;
  engine_ = nullptr;
  if (Engine->passDepth_ == 0) Engine->RunDeferred();
}

TSpriteEngine::TSpriteEngine(TSprite* Parent) : TSprite(Parent) {
  if (!Parent) root_ = this;
}

TSpriteEngine::~TSpriteEngine() { FreeChildren(); }

void TSpriteEngine::RequireNoPass() const {
  if (passDepth_ > 0) throw ESpriteError("Sprites cannot be freed during a pass");
}

void TSpriteEngine::RunAfterPass(std::function<void()> Action) {
  if (passDepth_ == 0) {
    Action();
    return;
  }
  deferred_.push_back(std::move(Action));
}

void TSpriteEngine::RunDeferred() {
  while (!deferred_.empty() && passDepth_ == 0) {
    std::function<void()> Action = std::move(deferred_.front());
    deferred_.pop_front();
    Action();
  }
}

void TSpriteEngine::SetSurface(TDXSurface* Value) {
  if (passDepth_ > 0) throw ESpriteError("The surface cannot change during a pass");
  surface_ = Value;
  if (!surface_) return;
  surfaceRect_ = surface_->ClientRect();
  Width = surface_->Width();
  Height = surface_->Height();
}

void TSpriteEngine::FreeDeadSprites() {
  RequireNoPass();
  while (!deadSprites_.empty()) delete deadSprites_.back();
}

void TSpriteEngine::DrawAll() {
  drawnCount_ = 0;
  Draw();
}

bool TSpriteEngine::DrawCoversSurface() const {
  if (!Visible || !surface_ || surfaceRect_.IsEmpty() || !lists_) return false;
  return std::any_of(lists_->DrawOrder.begin(), lists_->DrawOrder.end(),
                     [](const TSprite* S) { return S->Visible && S->CoversSurface(); });
}

void TSpriteEngine::Visit(TSprite* S, TSprite* Probe) {
  if (!S->Collidable) return;
  if (S != Probe && OverlapRect(S->GetBounds(), probeRect_)) Contact(S, Probe);
  if (probeDone_ || !S->lists_) return;
  const size_t N = S->lists_->Children.size();
  for (size_t I = 0; I < N && !probeDone_; ++I) Visit(S->lists_->Children[I], Probe);
}

void TSpriteEngine::Contact(TSprite* S, TSprite* Probe) {
  if (!Probe->AcceptsCollision(S) || !S->AcceptsCollision(Probe)) return;
  ++hitCount_;
  Probe->HandleCollision(S, probeDone_);
  if (!Probe->Collidable || Probe->markedDead_) probeDone_ = true;
}

bool TSpriteEngine::IndexUsable(const TSprite& Probe) const {
  return SpatialIndex && moveDepth_ > 0 && Probe.root_ == this;
}

void TSpriteEngine::IndexedProbe(TSprite* Probe) {
  if (!index_.Valid()) {
    index_.Build(*this, surfaceRect_);
  } else {
    index_.Flush();
  }
  if (candidates_.size() <= probeNesting_) candidates_.emplace_back();
  std::vector<TSprite*>& Candidates = candidates_[probeNesting_];
  // A probe inside another's contact leaves the outer probe's answers of
  // Opens as it found them.
  struct TNesting {
    TSpriteEngine& Engine;
    size_t Answers;
    ~TNesting() {
      --Engine.probeNesting_;
      auto& Replaced = Engine.replacedAnswers_;
      for (; Replaced.size() > Answers; Replaced.pop_back()) {
        TIndexEntry& E = Replaced.back().Sprite->index_;
        E.VisitStamp = Replaced.back().Stamp;
        E.VisitOpen = Replaced.back().Open;
      }
    }
  } Nesting{*this, replacedAnswers_.size()};
  ++probeNesting_;
  Candidates.clear();
  index_.Query(probeRect_, Probe, Candidates);
  const uint64_t Stamp = index_.NextStamp();
  size_t Seen = index_.AddedSprites().size();
  uint64_t Changes = index_.Changes();
  TRect Rect = probeRect_;
  for (size_t I = 0; I < Candidates.size() && !probeDone_; ++I) {
    TSprite* S = Candidates[I];
    if (!Opens(S, Stamp)) continue;
    Contact(S, Probe);
    if (index_.Changes() == Changes && probeRect_ == Rect) continue;
    // The contact moved, resized or created sprites, or probed, which leaves
    // that probe's rectangle to the rest of the walk: the rest is asked of
    // the grid again. It meets the sprites after S, and of those created
    // during this probe only the ones whose parent's children it has not yet
    // counted.
    MarkPending(S, Stamp, Seen);
    index_.Flush();
    Candidates.resize(I + 1);
    index_.Query(probeRect_, Probe, Candidates);
    Candidates.erase(
        std::remove_if(Candidates.begin() + static_cast<std::ptrdiff_t>(I + 1), Candidates.end(),
                       [S, Stamp](TSprite* T) {
                         return !TSpriteIndex::WalksBefore(S, T) ||
                                (T->index_.CreatedStamp == Stamp && !T->index_.Pending);
                       }),
        Candidates.end());
    Changes = index_.Changes();
    Rect = probeRect_;
  }
}

// Whether the walk reaches S and goes on into its children: every sprite on
// the way down was collidable when the walk came to it. The answers are
// kept per probe; an answer not yet kept still holds now, since no contact
// has been handled between the walk's coming to that sprite and now.
bool TSpriteEngine::Opens(TSprite* S, uint64_t Stamp) {
  TIndexEntry& E = S->index_;
  if (E.VisitStamp == Stamp) return E.VisitOpen;
  TSprite* Parent = S->parent_;
  const bool Open = (Parent == this || Opens(Parent, Stamp)) && S->Collidable;
  if (probeNesting_ > 1) replacedAnswers_.push_back({S, E.VisitStamp, E.VisitOpen});
  E.VisitStamp = Stamp;
  E.VisitOpen = Open;
  return Open;
}

// Sprites created during the contact with S join the walk only when it has
// not yet counted their parent's children: the parent is S itself or comes
// after S, and the walk reaches it at all (a parent created during this
// probe may be one it never reaches).
void TSpriteEngine::MarkPending(TSprite* S, uint64_t Stamp, size_t& Seen) {
  const std::vector<TSprite*>& Added = index_.AddedSprites();
  for (; Seen < Added.size(); ++Seen) {
    TIndexEntry& E = Added[Seen]->index_;
    TSprite* Parent = Added[Seen]->parent_;
    const TIndexEntry& P = Parent->index_;
    E.CreatedStamp = Stamp;
    E.Pending = Parent != this && (P.CreatedStamp != Stamp || P.Pending) &&
                (Parent == S || TSpriteIndex::WalksBefore(S, Parent));
  }
}

}  // namespace zendrik
