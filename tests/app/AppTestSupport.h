// What the shell's tests share: small archives built on the spot, and
// writing and reading whole files.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestHelpers.h"

namespace zendrik::test {

inline void WriteText(const std::string& Path, const std::string& Text) {
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  std::ofstream(Path, std::ios::binary) << Text;
}

inline std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// One entry of a test archive: a regular file unless LinkTarget is set
// (a symbolic link).
struct TArchiveEntry {
  TArchiveEntry(std::string AName, std::string AData, std::string ALinkTarget = "")
      : Name(std::move(AName)), Data(std::move(AData)), LinkTarget(std::move(ALinkTarget)) {}
  std::string Name;
  std::string Data;
  std::string LinkTarget;
};

// Writes a ZIP archive (AES-256 with a password) with the entries as given,
// names unchecked, so that hostile archives can be made too.
inline void WriteZip(const std::string& Path, const std::vector<TArchiveEntry>& Entries,
                     const std::string& Password = "") {
  archive* A = archive_write_new();
  archive_write_set_format_zip(A);
  if (!Password.empty()) {
    archive_write_set_options(A, "zip:encryption=aes256");
    archive_write_set_passphrase(A, Password.c_str());
  }
  if (archive_write_open_filename(A, Path.c_str()) != ARCHIVE_OK) {
    archive_write_free(A);
    throw std::runtime_error("cannot write " + Path);
  }
  for (const TArchiveEntry& Entry : Entries) {
    archive_entry* E = archive_entry_new();
    archive_entry_set_pathname(E, Entry.Name.c_str());
    if (!Entry.LinkTarget.empty()) {
      archive_entry_set_filetype(E, AE_IFLNK);
      archive_entry_set_symlink(E, Entry.LinkTarget.c_str());
      archive_entry_set_perm(E, 0777);
    } else {
      archive_entry_set_filetype(E, AE_IFREG);
      archive_entry_set_perm(E, 0644);
      archive_entry_set_size(E, static_cast<la_int64_t>(Entry.Data.size()));
    }
    archive_write_header(A, E);
    if (!Entry.Data.empty()) archive_write_data(A, Entry.Data.data(), Entry.Data.size());
    archive_entry_free(E);
  }
  archive_write_close(A);
  archive_write_free(A);
}

}  // namespace zendrik::test
