/*
 * Reports facts about the host through POSIX calls: the processor count, the free space of a file
 * system, the physical memory, the kernel name and release, and the temporary folder. SystemInfo
 * hands out a single process-wide TSystemInfo that is built on first use. ShellOpen starts the
 * desktop opener in a detached grandchild process, and CheckHandle turns a zero handle into an
 * exception.
 */
#include "support/SystemInfo.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "support/Exceptions.h"

namespace zendrik {

// The standard lets hardware_concurrency return 0 when the count cannot be found.
unsigned TCPUInfo::ProcessorCount() const { return std::thread::hardware_concurrency(); }

int64_t TLocalDriversInfo::FreeSpace(const std::string& Path) const {
  struct statvfs Info;
  if (statvfs(Path.c_str(), &Info) != 0) return -1;
  // f_bavail is the number of blocks available to unprivileged users, in units of f_frsize: 1000
  // blocks of 4096 bytes give 4096000.
  return static_cast<int64_t>(Info.f_bavail) * static_cast<int64_t>(Info.f_frsize);
}

uint64_t TMemoryInfo::TotalPhysical() const {
  const long Pages = sysconf(_SC_PHYS_PAGES);
  const long PageSize = sysconf(_SC_PAGE_SIZE);
  // The result is 0 when sysconf fails or reports a non-positive figure.
  return Pages > 0 && PageSize > 0 ? static_cast<uint64_t>(Pages) * PageSize : 0;
}

std::string TOSInfo::Name() const {
  struct utsname Info;
  if (uname(&Info) != 0) return {};
  return std::string(Info.sysname) + " " + Info.release;
}

std::string TSystemInfo::TempFolder() const {
  const char* Env = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, so Folder is never empty when back() is read.
  std::string Folder = Env && *Env ? Env : "/tmp";
  if (Folder.back() != '/') Folder += '/';
  return Folder;
}

TSystemInfo& SystemInfo() {
  static TSystemInfo Info;
  return Info;
}

std::string TempFolder() { return SystemInfo().TempFolder(); }

void ShellOpen(const std::string& Target) {
  // Two forks so that the opener is adopted by init and never left a zombie.
  const pid_t Child = fork();
  // A failed fork returns silently, and nothing is opened.
  if (Child < 0) return;
  if (Child == 0) {
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", Target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int Status = 0;
  // Waits only for the middle child, which exits at once, and retries when a signal interrupts
  // waitpid.
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
}

void CheckHandle(intptr_t Handle, bool UseLastError) {
  if (Handle != 0) return;
  if (UseLastError) throw std::system_error(errno, std::generic_category());
  throw EInvWin32Code("Invalid Win32 Handle %d", 0);
}

}  // namespace zendrik
