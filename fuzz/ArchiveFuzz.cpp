// Feeds an archive (ZIP or RAR) to the game's unpacker with the game's
// password, into a fresh folder per input. Besides not crashing, nothing may
// appear outside that folder and nothing inside it may be a link.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFiles.h"
#include "app/UnRar.h"

using namespace zendrik;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Escaped(const fs::path& Path) {
  std::fprintf(stderr, "the unpacker wrote %s\n", Path.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Two levels of folders around the target, so that an entry climbing out
  // of it with ".." still lands where the check below looks.
  const fs::path Folder = fuzz::FuzzFolder();
  const fs::path Jail = Folder / "jail", Out = Jail / "out";
  const std::string Archive = fuzz::WriteFuzzFile("input.shm", Data, Size);
  TDFUnRar UnRar;
  UnRar.FileName = Archive;
  UnRar.Directory = Out.string();
  UnRar.Password = "qjx";
  UnRar.Extract();
  for (auto It = fs::recursive_directory_iterator(Folder); It != fs::recursive_directory_iterator();
       ++It) {
    const fs::path& Path = It->path();
    if (Path == Archive || Path == Jail || Path == Out) continue;
    if (std::mismatch(Out.begin(), Out.end(), Path.begin(), Path.end()).first != Out.end()) {
      Escaped(Path);
    }
    if (It->is_symlink() || !(It->is_regular_file() || It->is_directory())) Escaped(Path);
  }
  std::error_code Ec;
  fs::remove_all(Jail, Ec);
  return 0;
}
