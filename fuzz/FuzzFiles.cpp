/*
 * Gives each fuzzing process one private folder under the temporary directory, made on first use
 * and removed with all its contents when the process exits. Inputs are written there as files for
 * loaders that read only from paths. UseHeadlessSdl works through the environment, so it must run
 * before SDL starts.
 */
#include "FuzzFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace zendrik::fuzz {

namespace {

struct TFolder {
  std::string Path;
  TFolder() {
    const char* Base = std::getenv("TMPDIR");
    std::string Template = std::string(Base && *Base ? Base : "/tmp") + "/zendrik-fuzz-XXXXXX";
    std::vector<char> Name(Template.begin(), Template.end());
    Name.push_back('\0');
    // mkdtemp fills in the six X's in place, hence the writable, null-ended copy of the template.
    if (!mkdtemp(Name.data())) throw std::runtime_error("cannot create " + Template);
    Path = Name.data();
  }
  ~TFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(Path, Ec);
  }
};

}  // namespace

const std::string& FuzzFolder() {
  static TFolder Folder;
  return Folder.Path;
}

std::string WriteFuzzFile(const std::string& Name, const uint8_t* Data, size_t Size) {
  const std::string Path = FuzzFolder() + "/" + Name;
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  Out.close();
  if (!Out) throw std::runtime_error("cannot write " + Path);
  return Path;
}

void UseHeadlessSdl() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace zendrik::fuzz
