// Small helpers shared by the test suites.
#pragma once

#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace zendrik::test {

// The message of what Action throws; empty when it throws nothing.
inline std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "";
}

// A fresh folder, removed with everything in it at destruction. It lies in
// the build's scratch folder (TEST_TMPDIR) when there is one.
class TTempDir {
 public:
  TTempDir() {
    const char* Scratch = std::getenv("TEST_TMPDIR");
    const std::filesystem::path Root =
        Scratch && *Scratch ? std::filesystem::path(Scratch) : std::filesystem::temp_directory_path();
    std::string Template = (Root / "zendrik-test-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw std::runtime_error("cannot create a test folder");
    path_ = Template;
  }
  ~TTempDir() {
    std::error_code Ignored;
    std::filesystem::remove_all(path_, Ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string Path(const std::string& Name) const { return path_ + "/" + Name; }
  const std::string& Folder() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zendrik::test
