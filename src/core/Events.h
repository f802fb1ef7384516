// Event types shared by the game model's classes.
#pragma once

#include <exception>
#include <functional>

#include "support/ErrorReport.h"
#include "support/Object.h"

namespace zendrik {

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs a notification that is sent from a destructor, which must not throw:
// an error of a listener goes to the application's handler instead.
template <class TNotify>
void NotifySafely(TObject* Sender, TNotify&& Notify) {
  try {
    Notify();
  } catch (const std::exception& E) {
    HandleApplicationException(Sender, E);
  }
}

}  // namespace zendrik
