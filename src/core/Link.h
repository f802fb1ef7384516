// A reference that reads null once the object it names is freed. Units keep
// such references to their stage and projectiles to their barrel, both of
// which may go before them (a stage freed while the player still names it,
// an enemy freed while its shots are still in flight).
#pragma once

#include <memory>

namespace zendrik {

template <class T>
class TLink;

// Held by the target; every link taken from it reads null after it is gone.
template <class T>
class TLinkAnchor {
 public:
  explicit TLinkAnchor(T* Target) : cell_(std::make_shared<T*>(Target)) {}
  TLinkAnchor(const TLinkAnchor&) = delete;
  TLinkAnchor& operator=(const TLinkAnchor&) = delete;
  ~TLinkAnchor() { *cell_ = nullptr; }

 private:
  friend class TLink<T>;
  std::shared_ptr<T*> cell_;
};

template <class T>
class TLink {
 public:
  TLink() = default;
  explicit TLink(const TLinkAnchor<T>* Anchor) : cell_(Anchor ? Anchor->cell_ : nullptr) {}
  T* Get() const { return cell_ ? *cell_ : nullptr; }

 private:
  std::shared_ptr<T*> cell_;
};

// A link to Target (none for none); Target keeps its anchor as Anchor().
template <class T>
TLink<T> LinkTo(const T* Target) {
  return TLink<T>(Target ? &Target->Anchor() : nullptr);
}

}  // namespace zendrik
