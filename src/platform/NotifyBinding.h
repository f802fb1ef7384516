// One listener's registration with a service that notifies its listeners
// (the drawing surface, the sound device): binding to another service moves
// the registration, and unbinding or destruction takes it back.
#pragma once

#include <functional>
#include <utility>

namespace zendrik {

template <class TService, class TNotifyType>
class TNotifyBinding {
 public:
  using THandler = std::function<void(TService* Sender, TNotifyType NotifyType)>;

  TNotifyBinding(const void* Owner, THandler Handler)
      : owner_(Owner), handler_(std::move(Handler)) {}
  TNotifyBinding(const TNotifyBinding&) = delete;
  TNotifyBinding& operator=(const TNotifyBinding&) = delete;
  ~TNotifyBinding() { Bind(nullptr); }

  TService* Get() const { return service_; }
  void Bind(TService* Value) {
    if (Value == service_) return;
    if (service_) service_->UnRegisterNotifyEvent(owner_);
    service_ = Value;
    if (service_) service_->RegisterNotifyEvent(owner_, handler_);
  }

 private:
  const void* owner_;
  THandler handler_;
  TService* service_ = nullptr;
};

}  // namespace zendrik
