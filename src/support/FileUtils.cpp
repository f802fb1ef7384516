#include "support/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/Exceptions.h"

namespace zendrik {

namespace {

std::string FolderOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string NameOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// A save killed half-way leaves its temporary file behind: the next save
// removes those whose process is gone.
void RemoveStaleTemporaries(const std::string& Path) {
  const std::string Folder = FolderOf(Path);
  const std::string Prefix = NameOf(Path) + ".tmp.";
  DIR* Dir = opendir(Folder.c_str());
  if (!Dir) return;
  while (const dirent* Entry = readdir(Dir)) {
    const std::string Name = Entry->d_name;
    if (!Name.starts_with(Prefix)) continue;
    char* End = nullptr;
    const long Pid = std::strtol(Name.c_str() + Prefix.size(), &End, 10);
    if (*End != 0 || Pid <= 0) continue;
    if (kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH) {
      std::remove((Folder + "/" + Name).c_str());
    }
  }
  closedir(Dir);
}

bool WriteAll(int Fd, const std::string& Bytes) {
  for (size_t Done = 0; Done < Bytes.size();) {
    const ssize_t N = write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Done += static_cast<size_t>(N);
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& Path,
                         const std::function<void(std::ostream& Stream)>& Writer) {
  std::ostringstream Content;
  Writer(Content);
  RemoveStaleTemporaries(Path);
  const std::string Temp = Path + ".tmp." + std::to_string(getpid());
  const int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0) {
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", Path.c_str(), std::strerror(errno)));
  }
  // The bytes must be on the disk before the new name points at them, or a
  // crash of the machine could leave an empty file under the old name.
  const bool Written = WriteAll(Fd, Content.str()) && fsync(Fd) == 0;
  const int WriteErrno = errno;
  if (close(Fd) != 0 || !Written) {
    std::remove(Temp.c_str());
    throw EWriteError(Format("Error writing file \"%s\". %s", Path.c_str(),
                             std::strerror(Written ? errno : WriteErrno)));
  }
  if (std::rename(Temp.c_str(), Path.c_str()) != 0) {
    const int RenameErrno = errno;
    std::remove(Temp.c_str());
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", Path.c_str(), std::strerror(RenameErrno)));
  }
  // The rename itself reaches the disk with the folder.
  const int FolderFd = open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd >= 0) {
    fsync(FolderFd);
    close(FolderFd);
  }
}

TFileLock::TFileLock(const std::string& LockPath) {
  fd_ = open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    close(fd_);
    fd_ = -1;
    return;
  }
}

TFileLock::~TFileLock() {
  if (fd_ >= 0) close(fd_);  // closing lets the lock go
}

}  // namespace zendrik
