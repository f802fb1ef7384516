// The game's ".shm" archives: ZIP files whose entries sit flat at the top,
// optionally encrypted with AES-256 under a password.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace zendrik::shm {

// Writes the files, each under its own file name without folders, into a new
// archive at Path (folders created, an older archive replaced only once the
// new one is complete). A non-empty Password encrypts every entry with
// AES-256. Throws ExException on a missing file, two files of one name, or
// an archive error.
//
// The same files give the same archive, whenever and wherever they are
// packed: entries in the order of their names, each with EntryTime as its
// time, owner 0 and mode 0644. Only an encrypted archive differs from one
// packing to the next: libarchive draws each entry's AES salt at random and
// offers no way to set it, so the ciphertext differs with it.
void WriteArchive(const std::string& Path, const std::vector<std::string>& Files,
                  const std::string& Password, time_t EntryTime);

// The entries' time: SOURCE_DATE_EPOCH when given (nullptr when unset),
// else 1980-01-01 00:00 UTC, the earliest time a ZIP entry holds. Throws
// ExException when the value is no whole number of seconds from 1980 on.
time_t EntryTimeOf(const char* SourceDateEpoch);

// The entries of an archive by name, with their contents. Throws ExException
// with libarchive's reason when the archive cannot be read or an entry cannot
// be decrypted (no or a wrong password).
std::map<std::string, std::string> ReadArchive(const std::string& Path,
                                               const std::string& Password);

}  // namespace zendrik::shm
