/*
 * Decides, without reading the system, where the game's data lives and where the player's files
 * go, using facts the caller gathers. It then creates the per-user folder on demand. When the
 * current folder holds Data/, a home folder left empty means the current folder.
 */
#include "app/GameFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/Exceptions.h"

namespace zendrik {

namespace fs = std::filesystem;

namespace {

// XDG base directories that are empty or relative do not count.
bool UsableBase(const std::optional<std::string>& Value) {
  // Unset, empty and relative values are all rejected.
  return Value && !Value->empty() && fs::path(*Value).is_absolute();
}

}  // namespace

TGameFolders ResolveGameFolders(const TFolderFacts& Facts) {
  TGameFolders Folders;
  const bool Installed = !Facts.CurrentHasData;
  if (!Facts.DataOption.empty()) {
    Folders.DataRoot = Facts.DataOption;
  } else {
    Folders.DataRoot = Installed ? Facts.InstalledDataRoot : ".";
  }
  if (!Facts.HomeOption.empty()) {
    Folders.HomeDir = Facts.HomeOption;
  } else if (Installed) {
    fs::path Base;
    if (UsableBase(Facts.XdgDataHome)) {
      Base = *Facts.XdgDataHome;
    } else if (UsableBase(Facts.Home)) {
      Base = fs::path(*Facts.Home) / ".local" / "share";
    } else {
      throw ExException(
          "no home folder: neither XDG_DATA_HOME nor HOME names one (try --home DIR)");
    }
    Folders.HomeDir = (Base / "zendrik").string();
    Folders.PerUser = true;
  }
  return Folders;
}

std::string InstalledDataRoot() {
  std::error_code Ec;
  const fs::path Program = fs::read_symlink("/proc/self/exe", Ec);
  // If the program's own path cannot be read, the built-in install location is used instead.
  if (Ec) return ZENDRIK_INSTALLED_DATA;
  return (Program.parent_path() / ZENDRIK_DATA_FROM_BIN).lexically_normal().string();
}

void MakePerUserFolder(const std::string& Folder) {
  const fs::path Path(Folder);
  std::error_code Ec;
  // Parent folders get the default permissions. Only the last folder is made with mode 0700, and
  // one that already exists is accepted as it is.
  fs::create_directories(Path.parent_path(), Ec);
  if (!Ec && mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST) {
    Ec.assign(errno, std::generic_category());
  }
  if (Ec) {
    throw ExException("cannot use the home folder " + Folder + ": " + Ec.message());
  }
}

}  // namespace zendrik
