// The game's ".shm" archives: ZIP files whose entries sit flat at the top,
// optionally encrypted with AES-256 under a password.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zendrik::shm {

// Writes the files, each under its own file name without folders, into a new
// archive at Path (folders created, an older archive replaced only once the
// new one is complete). A non-empty Password encrypts every entry with
// AES-256. Throws ExException on a missing file, two files of one name, or
// an archive error.
void WriteArchive(const std::string& Path, const std::vector<std::string>& Files,
                  const std::string& Password);

// The entries of an archive by name, with their contents. Throws ExException
// with libarchive's reason when the archive cannot be read or an entry cannot
// be decrypted (no or a wrong password).
std::map<std::string, std::string> ReadArchive(const std::string& Path,
                                               const std::string& Password);

}  // namespace zendrik::shm
