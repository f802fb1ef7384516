// What the program knows of the machine; the game asks only for the
// temporary folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/Object.h"

namespace zendrik {

class TCustomInfo : public TObject {
 public:
  const char* ClassName() const override { return "TCustomInfo"; }
};

class TCPUInfo : public TCustomInfo {
 public:
  const char* ClassName() const override { return "TCPUInfo"; }
  int Speed = 500;  // nominal figure, kept for callers that read it
  unsigned ProcessorCount() const;
};

class TLocalDriversInfo : public TCustomInfo {
 public:
  const char* ClassName() const override { return "TLocalDriversInfo"; }
  // Free bytes on the file system that holds Path, or -1 when unknown.
  int64_t FreeSpace(const std::string& Path) const;
};

class TMemoryInfo : public TCustomInfo {
 public:
  const char* ClassName() const override { return "TMemoryInfo"; }
  uint64_t TotalPhysical() const;
};

class TOSInfo : public TCustomInfo {
 public:
  const char* ClassName() const override { return "TOSInfo"; }
  std::string Name() const;
};

class TDisplay : public TCustomInfo {
 public:
  const char* ClassName() const override { return "TDisplay"; }
};

class TSystemInfo : public TObject {
 public:
  const char* ClassName() const override { return "TSystemInfo"; }

  // The system's temporary folder, ending with a path separator.
  std::string TempFolder() const;

  TCPUInfo CPU;
  TLocalDriversInfo Drivers;
  TMemoryInfo Memory;
  TOSInfo OS;
  TDisplay Display;
};

TSystemInfo& SystemInfo();
std::string TempFolder();

// Opens a document or web address with the desktop's handler (xdg-open),
// without a shell and without waiting; the result is ignored.
void ShellOpen(const std::string& Target);

// Nothing for a valid handle; for 0 raises the last system error when
// UseLastError is set, else EInvWin32Code "Invalid Win32 Handle %d".
void CheckHandle(intptr_t Handle, bool UseLastError);

}  // namespace zendrik
