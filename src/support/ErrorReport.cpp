/*
 * The handlers live in function-local statics, so they exist on first use whatever the order of
 * static initialisation. An empty handler falls back to the error box, or to standard error.
 */
#include "support/ErrorReport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "support/Exceptions.h"

namespace zendrik {

namespace {
std::function<void(const std::string&)>& ErrorBoxHandler() {
  static std::function<void(const std::string&)> Handler;
  return Handler;
}
TExceptionHandler& ApplicationHandler() {
  static TExceptionHandler Handler;
  return Handler;
}
}  // namespace

void ErrorBox(const std::string& Message) {
  if (ErrorBoxHandler()) {
    ErrorBoxHandler()(Message);
  } else {
    std::cerr << "Error: " << Message << std::endl;
  }
}

void SetErrorBoxHandler(std::function<void(const std::string& Message)> Handler) {
  ErrorBoxHandler() = std::move(Handler);
}

void HandleApplicationException(TObject* Sender, const std::exception& E) {
  if (ApplicationHandler()) {
    ApplicationHandler()(Sender, E);
  } else {
    ErrorBox(E.what());
  }
}

void SetApplicationExceptionHandler(TExceptionHandler Handler) {
  ApplicationHandler() = std::move(Handler);
}

void WriteDebugLog(const std::string& Line) {
  // The file is opened for each line in append, binary mode, so every line lands at the end and
  // its CR LF is written unchanged on any platform.
  std::ofstream Log("Debug.txt", std::ios::app | std::ios::binary);
  if (!Log) {
    throw EFOpenError(
        Format("Cannot open file \"Debug.txt\". %s", std::strerror(errno)));
  }
  Log << Line << "\r\n";
  Log.flush();
  if (!Log) throw EWriteError("Error writing file \"Debug.txt\"");
}

}  // namespace zendrik
