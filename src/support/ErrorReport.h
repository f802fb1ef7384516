// Where errors go: the modal error box, the application-level handler of
// uncaught errors, and the debug log.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "support/Object.h"

namespace zendrik {

// Shows Message to the player. The platform layer installs a real message
// box; until then the message goes to standard error and nothing blocks.
void ErrorBox(const std::string& Message);
void SetErrorBoxHandler(std::function<void(const std::string& Message)> Handler);

// Receives every error that escapes an event or a timer tick. The main window
// installs its handler; the default shows the error box.
using TExceptionHandler = std::function<void(TObject* Sender, const std::exception& E)>;
void HandleApplicationException(TObject* Sender, const std::exception& E);
void SetApplicationExceptionHandler(TExceptionHandler Handler);

// Appends Line to "Debug.txt" in the working folder.
void WriteDebugLog(const std::string& Line);

}  // namespace zendrik
