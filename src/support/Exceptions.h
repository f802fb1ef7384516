// The exception family and the printf-style message formatting they use.
#pragma once

#include <stdexcept>
#include <string>

namespace zendrik {

// printf-style formatting into a std::string; message templates of the game
// use %s, %d and %x.
std::string Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));

// Base of every error the game raises on purpose.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  virtual const char* ClassName() const { return "Exception"; }
};

// The general exception of the support library, created from a format text
// and one or two integer arguments.
class ExException : public Exception {
 public:
  explicit ExException(const std::string& Message) : Exception(Message) {}
  ExException(const char* Fmt, int Arg);
  ExException(const char* Fmt, int Arg1, int Arg2);
  const char* ClassName() const override { return "ExException"; }
};

class ERGNError : public ExException {
 public:
  using ExException::ExException;
  const char* ClassName() const override { return "ERGNError"; }
};

class EInvWin32Code : public ExException {
 public:
  using ExException::ExException;
  const char* ClassName() const override { return "EInvWin32Code"; }
};

// List errors: bad index, refused duplicate.
class EListError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EListError"; }
};

// A release procedure of a list failed.
class ERelaeseListErr : public EListError {
 public:
  using EListError::EListError;
  const char* ClassName() const override { return "ERelaeseListErr"; }
};

// Text that is not a valid number or boolean, or an impossible assignment.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

// File errors: a file that cannot be created, opened, read or written.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EStreamError"; }
};

class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const override { return "EFCreateError"; }
};

class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const override { return "EFOpenError"; }
};

class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const override { return "EReadError"; }
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const override { return "EWriteError"; }
};

// A system resource (a timer slot) was refused.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EOutOfResources"; }
};

// The class name of an error for logs: ours report their own, anything else
// is a standard exception.
const char* ErrorClassName(const std::exception& E);

}  // namespace zendrik
