// A notifying list that takes items of one class only.
#pragma once

#include "support/Exceptions.h"
#include "support/ReleaseList.h"

namespace zendrik {

// Any other object is refused with "%s is not a <class>" (its class name) and
// does not stay in the list, so the caller keeps it and nothing frees it twice.
template <class T>
class TTypedNotifyingList : public TNotifyingList {
 public:
  T* Typed(int Index) const { return static_cast<T*>(Items(Index)); }

 protected:
  TTypedNotifyingList(const char* TypeName, TReleaseProc ReleaseProc, bool ReleaseItems)
      : TNotifyingList(std::move(ReleaseProc), ReleaseItems), typeName_(TypeName) {}

  // An item of class T came or went; descendants add their bookkeeping and
  // then call this to fire the list's events.
  virtual void TypedNotify(T* Item, TListNotification Action) {
    TNotifyingList::Notify(Item, Action);
  }

  void Notify(TObject* Item, TListNotification Action) final {
    if (refusing_) return;
    T* Typed = dynamic_cast<T*>(Item);
    if (!Typed) {
      if (Action == TListNotification::lnAdded) {
        refusing_ = true;
        Extract(Item);
        refusing_ = false;
      }
      throw ExException(Format("%s is not a %s", Item->ClassName(), typeName_));
    }
    TypedNotify(Typed, Action);
  }

 private:
  const char* typeName_;
  bool refusing_ = false;
};

}  // namespace zendrik
