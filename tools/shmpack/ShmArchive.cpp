/*
 * Packs a flat set of files into a ZIP archive through libarchive, optionally AES-256 encrypted,
 * and reads an archive back into a map from entry name to contents. Entries are named by file name
 * only and written in name order. Each has the same owner, permissions and time, taken from
 * EntryTimeOf, so the files' own metadata never reaches the archive. WriteArchive writes to a
 * ".part" file and renames it onto the target only after the archive closes without error; any
 * failure removes the partial file. Library errors become ExException through Fail, carrying
 * libarchive's own message.
 */
#include "ShmArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "support/Exceptions.h"

namespace zendrik::shm {

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;
using EntryPtr = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;

// Reads A's error string before throwing; a null string becomes "unknown error". Being noreturn,
// it can end any failing branch.
[[noreturn]] void Fail(const char* Doing, const std::string& Path, archive* A) {
  const char* Reason = archive_error_string(A);
  throw ExException(Format("Cannot %s \"%s\": %s", Doing, Path.c_str(),
                           Reason != nullptr ? Reason : "unknown error"));
}

// Binary mode keeps the bytes unchanged; the whole file is held in memory.
std::string ReadFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  if (!Stream) throw ExException(Format("Cannot open file \"%s\"", Path.c_str()));
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Directories are dropped, so "a/b/c.png" becomes "c.png".
std::string NameOf(const std::string& File) {
  return std::filesystem::path(File).filename().string();
}

// Files comes by value so the sort leaves the caller's order alone.
void WriteEntries(archive* A, const std::string& Path, std::vector<std::string> Files,
                  time_t EntryTime) {
  // Sorting by entry name rather than full path keeps the archive order the same wherever the
  // files lie.
  std::sort(Files.begin(), Files.end(),
            [](const std::string& L, const std::string& R) { return NameOf(L) < NameOf(R); });
  for (const std::string& File : Files) {
    const std::string Data = ReadFile(File);
    EntryPtr Entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(Entry.get(), NameOf(File).c_str());
    archive_entry_set_filetype(Entry.get(), AE_IFREG);
    archive_entry_set_perm(Entry.get(), 0644);
    archive_entry_set_uid(Entry.get(), 0);
    archive_entry_set_gid(Entry.get(), 0);
    archive_entry_set_size(Entry.get(), static_cast<la_int64_t>(Data.size()));
    // The one shared time goes on every entry.
    archive_entry_set_mtime(Entry.get(), EntryTime, 0);
    if (archive_write_header(A, Entry.get()) != ARCHIVE_OK) Fail("write", Path, A);
    // Empty files skip the data call; a write shorter than the data counts as a failure.
    if (!Data.empty() &&
        archive_write_data(A, Data.data(), Data.size()) != static_cast<la_ssize_t>(Data.size())) {
      Fail("write", Path, A);
    }
  }
}

}  // namespace

// Unset gives ZipEpoch, the earliest time a ZIP entry can hold. Input such as "12abc", "" or a
// value below ZipEpoch throws, because from_chars stops early, reads nothing or the value is too
// small.
time_t EntryTimeOf(const char* SourceDateEpoch) {
  constexpr time_t ZipEpoch = 315532800;  // 1980-01-01 00:00:00 UTC
  if (SourceDateEpoch == nullptr) return ZipEpoch;
  const std::string Text = SourceDateEpoch;
  long long Seconds = 0;
  const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Seconds);
  if (Text.empty() || Result.ec != std::errc() || Result.ptr != Text.data() + Text.size() ||
      Seconds < ZipEpoch) {
    throw ExException(Format("SOURCE_DATE_EPOCH \"%s\" is no time from 1980 on", Text.c_str()));
  }
  return static_cast<time_t>(Seconds);
}

void WriteArchive(const std::string& Path, const std::vector<std::string>& Files,
                  const std::string& Password, time_t EntryTime) {
  std::set<std::string> Names;
  for (const std::string& File : Files) {
    // Names are checked before anything is created, since two files in different directories would
    // collide once their directories are dropped.
    if (!Names.insert(NameOf(File)).second) {
      throw ExException(Format("Two files named \"%s\" for \"%s\"",
                               std::filesystem::path(File).filename().c_str(), Path.c_str()));
    }
  }
  const std::filesystem::path Target(Path);
  // Missing parent directories are created so the temporary file can be opened.
  if (Target.has_parent_path()) std::filesystem::create_directories(Target.parent_path());
  // The temporary file sits beside the target, so the final rename stays on one filesystem.
  const std::string Temp = Path + ".part";
  try {
    ArchivePtr A(archive_write_new(), archive_write_free);
    if (archive_write_set_format_zip(A.get()) != ARCHIVE_OK) Fail("create", Path, A.get());
    // An empty password writes a plain, unencrypted archive.
    if (!Password.empty() &&
        (archive_write_set_options(A.get(), "zip:encryption=aes256") != ARCHIVE_OK ||
         archive_write_set_passphrase(A.get(), Password.c_str()) != ARCHIVE_OK)) {
      Fail("encrypt", Path, A.get());
    }
    if (archive_write_open_filename(A.get(), Temp.c_str()) != ARCHIVE_OK) {
      Fail("create", Path, A.get());
    }
    WriteEntries(A.get(), Path, Files, EntryTime);
    if (archive_write_close(A.get()) != ARCHIVE_OK) Fail("write", Path, A.get());
    // std::filesystem::rename replaces any file already at Path.
    std::filesystem::rename(Temp, Path);
  } catch (...) {
    // The archive handle is freed during unwinding before this runs; a failed remove is ignored
    // and the original error is rethrown.
    std::remove(Temp.c_str());
    throw;
  }
}

std::map<std::string, std::string> ReadArchive(const std::string& Path,
                                               const std::string& Password) {
  ArchivePtr A(archive_read_new(), archive_read_free);
  // Only the ZIP format is enabled for reading.
  archive_read_support_format_zip(A.get());
  // Without a passphrase, an encrypted entry fails to read and throws.
  if (!Password.empty()) archive_read_add_passphrase(A.get(), Password.c_str());
  if (archive_read_open_filename(A.get(), Path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    Fail("open", Path, A.get());
  }
  std::map<std::string, std::string> Entries;
  archive_entry* Entry = nullptr;
  for (;;) {
    const int Result = archive_read_next_header(A.get(), &Entry);
    if (Result == ARCHIVE_EOF) break;
    if (Result != ARCHIVE_OK) Fail("read", Path, A.get());
    // The entry is created before its data is read, so an empty file maps to an empty string.
    std::string& Data = Entries[archive_entry_pathname(Entry)];
    char Buffer[64 * 1024];
    for (;;) {
      const la_ssize_t Got = archive_read_data(A.get(), Buffer, sizeof Buffer);
      // A negative count is an error, and zero marks the end of this entry's data.
      if (Got < 0) Fail("read", Path, A.get());
      if (Got == 0) break;
      Data.append(Buffer, static_cast<size_t>(Got));
    }
  }
  return Entries;
}

}  // namespace zendrik::shm
