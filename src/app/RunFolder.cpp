/*
 * Makes, finds and deletes per-run data folders named zdk-XXXXXX under a temporary root.
 * CreateRunFolder makes the folder with mkdtemp and writes a marker file holding this process's
 * id. RemoveStaleRunFolders deletes folders whose marked process is gone, and RemoveRunFolder
 * deletes one folder. Both go through OursToRemove, which needs a real directory owned by this
 * user with a readable positive id in its marker.
 */
#include "app/RunFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/Exceptions.h"

namespace zendrik {

namespace fs = std::filesystem;

namespace {

constexpr const char* Prefix = "zdk-";
constexpr const char* Marker = ".zendrik-run";

// The process that made Folder, or 0 when it carries no readable marker.
pid_t OwnerOf(const fs::path& Folder) {
  std::ifstream In(Folder / Marker);
  long Pid = 0;
  // A missing, empty, non-numeric or non-positive marker gives 0, which callers treat as no owner.
  if (!(In >> Pid) || Pid <= 0) return 0;
  return static_cast<pid_t>(Pid);
}

bool OursToRemove(const fs::path& Folder) {
  struct stat Info;
  // lstat: a link named like our folders is never followed.
  if (lstat(Folder.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) return false;
  return Info.st_uid == getuid() && OwnerOf(Folder) != 0;
}

}  // namespace

void RemoveStaleRunFolders(const std::string& TempRoot) {
  std::error_code Ec;
  for (const auto& Entry : fs::directory_iterator(TempRoot, Ec)) {
    const std::string Name = Entry.path().filename().string();
    if (Name.rfind(Prefix, 0) != 0 || !OursToRemove(Entry.path())) continue;
    const pid_t Owner = OwnerOf(Entry.path());
    // Signal 0 only probes. Success, or any error but ESRCH such as EPERM, counts as still
    // running, so only a process known to be gone frees its folder.
    if (kill(Owner, 0) == 0 || errno != ESRCH) continue;  // still running
    fs::remove_all(Entry.path(), Ec);
  }
}

std::string CreateRunFolder(const std::string& TempRoot) {
  std::string Template = (fs::path(TempRoot) / (std::string(Prefix) + "XXXXXX")).string();
  // mkdtemp fills in the six X characters in place and creates the folder with owner-only
  // permissions.
  if (!mkdtemp(Template.data())) {
    throw EFCreateError(Format("Cannot create the data folder in %s: %s", TempRoot.c_str(),
                               std::strerror(errno)));
  }
  std::ofstream Out(fs::path(Template) / Marker);
  Out << getpid() << '\n';
  // If the marker cannot be written, the new folder is removed, so no unmarked folder is left
  // behind.
  if (!Out.flush()) {
    std::error_code Ec;
    fs::remove_all(Template, Ec);
    throw EFCreateError(Format("Cannot write in the data folder %s", Template.c_str()));
  }
  return Template + "/";
}

void RemoveRunFolder(const std::string& Folder) {
  if (Folder.empty()) return;
  fs::path Path(Folder);
  // The trailing separator CreateRunFolder adds leaves no filename. parent_path turns
  // "/tmp/zdk-ab12cd/" into "/tmp/zdk-ab12cd" so the checks see the folder itself.
  if (!Path.has_filename()) Path = Path.parent_path();
  if (!OursToRemove(Path)) return;
  std::error_code Ec;
  fs::remove_all(Path, Ec);
}

}  // namespace zendrik
