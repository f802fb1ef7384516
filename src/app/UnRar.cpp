/*
 * Unpacks or lists an archive through libarchive, one entry at a time. Extract opens the reader
 * and makes Directory; ExtractEntries checks each header and sends the entry to SkipEntry, to a
 * folder, or to WriteEntry. The first failure is reported through OnError and ends the whole run.
 * Entry paths must pass SafeEntryPath and are joined to Directory by WithSlash. StopProcessing,
 * set from a callback, ends the run after the current step.
 */
#include "app/UnRar.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace zendrik {

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// Creates Path and its missing parents below an existing root; false on the
// first folder that cannot be made.
bool MakeFolders(const std::string& Path) {
  // Makes every prefix up to each '/' in turn: "out/a/b" makes "out", then "out/a", then
  // "out/a/b". An existing folder (EEXIST) is accepted. The search starts at 1, so a leading '/'
  // never yields an empty prefix.
  std::string Part;
  size_t Pos = 0;
  while (Pos != std::string::npos) {
    Pos = Path.find('/', Pos + 1);
    Part = Path.substr(0, Pos);
    if (Part.empty()) continue;
    if (mkdir(Part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also covers an existing file of that name, so the final stat confirms a folder. An
  // empty Path fails here.
  struct stat Info;
  return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

std::string WithSlash(const std::string& Folder) {
  // An empty folder stays empty, so the entry path is used as it is.
  if (Folder.empty() || Folder.back() == '/') return Folder;
  return Folder + "/";
}

}  // namespace

bool SafeEntryPath(const std::string& Path) {
  // A backslash is refused outright, so a separator of another system cannot hide a ".." part.
  if (Path.empty() || Path.front() == '/' || Path.find('\\') != std::string::npos) return false;
  size_t Start = 0;
  // Splits on '/' and checks each part: "a/b/" gives "a", "b" and a final empty part, which
  // passes. "a//b" and "a/../b" are refused.
  while (Start <= Path.size()) {
    size_t End = Path.find('/', Start);
    if (End == std::string::npos) End = Path.size();
    const std::string Part = Path.substr(Start, End - Start);
    // An empty part is only allowed as the trailing slash of a folder.
    if (Part == "." || Part == ".." || (Part.empty() && End != Path.size())) return false;
    Start = End + 1;
  }
  return true;
}

TDFUnRar::TDFUnRar() : dllVersion_(archive_version_string()) {}

void TDFUnRar::Error(int Code, const std::string& Message) {
  if (OnError) OnError(this, Message, Code);
}

void TDFUnRar::Status(const std::string& Message, TRarStatus Status) {
  if (OnRarStatus) OnRarStatus(this, Message, Status);
}

bool TDFUnRar::Extract() {
  // Cleared here so that a stop left over from an earlier run does not end this one.
  StopProcessing = false;
  archivComment_.clear();
  ArchivePtr A(archive_read_new(), archive_read_free);
  if (!A) {
    Error(ERAR_NO_MEMORY, "Kein Speicher");
    return false;
  }
  archive_read_support_filter_all(A.get());
  archive_read_support_format_zip(A.get());
  archive_read_support_format_rar(A.get());
  archive_read_support_format_rar5(A.get());
  // The passphrase is given before opening, so encrypted entries can be read from the first
  // header.
  if (!Password.empty()) archive_read_add_passphrase(A.get(), Password.c_str());

  Status(FileName, RAR_ONBEFOREOPEN);
  // A missing or unreadable archive ends here, without a report: what it
  // should have held surfaces as the files that are then missing.
  if (access(FileName.c_str(), R_OK) != 0) return false;
  // The format is recognised as the archive opens.
  if (archive_read_open_filename(A.get(), FileName.c_str(), 64 * 1024) != ARCHIVE_OK) {
    Error(ERAR_UNKNOWN_FORMAT, "Unbekanntes Datenformat");
    return false;
  }
  Status(FileName, RAR_ONOPEN);
  // List mode writes nothing and makes no folder; otherwise the target folder must exist before
  // any entry is read.
  const bool Done = Mode == DFRAR_LIST || MakeFolders(Directory)
                        ? ExtractEntries(A.get())
                        : (Error(ERAR_ECREATE, "Fehler beim Erstellen der Datei"), false);
  // A failing close is reported, but Done keeps the result of the reading.
  if (archive_read_close(A.get()) != ARCHIVE_OK) Error(ERAR_ECLOSE, "Fehler beim Schließen");
  Status(FileName, RAR_AFTERCLOSE);
  return Done;
}

bool TDFUnRar::ExtractEntries(archive* A) {
  bool PasswordReported = false;
  for (;;) {
    archive_entry* Entry = nullptr;
    const int Result = archive_read_next_header(A, &Entry);
    if (Result == ARCHIVE_EOF) return true;
    // Warnings are accepted and the entry is used. A worse code with no entry read and no format
    // found means the file was not an archive at all.
    if (Result < ARCHIVE_WARN) {
      if (archive_file_count(A) == 0 && archive_format(A) == 0) {
        Error(ERAR_UNKNOWN_FORMAT, "Unbekanntes Datenformat");
      } else {
        Error(ERAR_BAD_DATA, "Datei-Header defekt");
      }
      return false;
    }
    const char* RawName = archive_entry_pathname(Entry);
    const std::string Name = RawName ? RawName : "";
    // -1 when the header gives no size; such an entry is bounded only while it is written.
    const int64_t Size = archive_entry_size_is_set(Entry) ? archive_entry_size(Entry) : -1;
    if (OnFileProcessing) OnFileProcessing(this, Name, Size);
    // OnFileProcessing may set StopProcessing to end the run before this entry is touched.
    if (StopProcessing) return false;

    if (archive_entry_is_encrypted(Entry)) {
      // The password is asked for only when none is set. A new one is handed to the reader, so it
      // serves every later encrypted entry too.
      if (Password.empty() && OnPassword) {
        OnPassword(this, Password);
        if (!Password.empty()) archive_read_add_passphrase(A, Password.c_str());
      }
      if (Password.empty()) {
        Error(ERAR_NO_LIBRARY, "Kein Passwort angegeben!");
        return false;
      }
      // The password is reported once per run, not once per encrypted entry.
      if (!PasswordReported) {
        Status("Verwendetes Passwort: " + Password, RAR_ONPASSWORD);
        PasswordReported = true;
      }
    }

    const mode_t Type = archive_entry_filetype(Entry);
    // Links, devices and unsafe paths are refused even in list mode, so listing flags the archives
    // that extraction would refuse.
    if ((Type != AE_IFREG && Type != AE_IFDIR) || !SafeEntryPath(Name) ||
        archive_entry_hardlink(Entry) != nullptr) {
      Error(ERAR_ECREATE, "Fehler beim Erstellen der Datei");
      return false;
    }
    // A stated size is checked before any data is read; WriteEntry checks the bytes actually
    // written as well.
    if (Size > MaxEntrySize) {
      Error(ERAR_BAD_DATA, "Fehlerhafte Daten");
      return false;
    }
    bool Ok;
    if (Mode == DFRAR_LIST || !Wanted(Name)) {
      Ok = SkipEntry(A);
    } else if (Type == AE_IFDIR) {
      Ok = MakeFolders(WithSlash(Directory) + Name);
      if (!Ok) Error(ERAR_ECREATE, "Fehler beim Erstellen der Datei");
    } else {
      Ok = WriteEntry(A, Name, Size);
    }
    if (!Ok || StopProcessing) return false;
  }
}

bool TDFUnRar::Wanted(const std::string& EntryName) const {
  // Otherwise, only the exact stored paths in FileList pass.
  if (OverrideEvent == OR_ALWAYS || FileList.empty()) return true;
  return std::find(FileList.begin(), FileList.end(), EntryName) != FileList.end();
}

bool TDFUnRar::SkipEntry(archive* A) {
  // Reading the data checks it (and the password) as a test run would.
  char Buffer[64 * 1024];
  la_ssize_t Got;
  // Reads to the end of the entry's data (0); a negative result is a read or decryption failure.
  while ((Got = archive_read_data(A, Buffer, sizeof Buffer)) > 0) {
  }
  if (Got < 0) {
    Error(ERAR_BAD_DATA, "Fehlerhafte Daten");
    return false;
  }
  return true;
}

bool TDFUnRar::WriteEntry(archive* A, const std::string& EntryName, int64_t Size) {
  const std::string Target = WithSlash(Directory) + EntryName;
  const size_t Slash = Target.rfind('/');
  // Slash > 0 keeps a path under "/" from asking for an empty folder.
  if (Slash != std::string::npos && Slash > 0 && !MakeFolders(Target.substr(0, Slash))) {
    Error(ERAR_ECREATE, "Fehler beim Erstellen der Datei");
    return false;
  }
  // With OR_NEVER, or when OnOverride keeps Overwrite false, the existing file stays. The entry's
  // data is still read and checked through SkipEntry.
  if (OverrideEvent != OR_ALWAYS && access(Target.c_str(), F_OK) == 0) {
    bool Overwrite = false;
    if (OverrideEvent == OR_EVENT && OnOverride) OnOverride(this, Target, Overwrite);
    if (!Overwrite) return SkipEntry(A);
  }
  // No link is followed: an existing link at the target makes the open fail.
  const int File = open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (File < 0) {
    Error(ERAR_ECREATE, "Fehler beim Erstellen der Datei");
    return false;
  }
  char Buffer[64 * 1024];
  int64_t Written = 0;
  la_ssize_t Got;
  bool Ok = true;
  while (Ok && (Got = archive_read_data(A, Buffer, sizeof Buffer)) != 0) {
    // Counting the bytes written also bounds entries whose size was unset or stated too small.
    if (Got < 0 || Written + Got > MaxEntrySize) {
      Error(ERAR_BAD_DATA, "Fehlerhafte Daten");
      Ok = false;
      break;
    }
    // write may take only part of the buffer, so the rest is written from Off. An EINTR is
    // retried; 0 or any other error ends the entry.
    for (la_ssize_t Off = 0; Off < Got;) {
      const ssize_t Put = write(File, Buffer + Off, static_cast<size_t>(Got - Off));
      if (Put <= 0) {
        if (Put < 0 && errno == EINTR) continue;
        Error(ERAR_EWRITE, "Schreibfehler");
        Ok = false;
        break;
      }
      Off += Put;
    }
    Written += Got;
    // Size is -1 when the header gave none.
    if (OnProgress) OnProgress(this, Written, Size);
  }
  // A close error is reported only when nothing failed before, so each failure gives one report.
  if (close(File) != 0 && Ok) {
    Error(ERAR_ECLOSE, "Fehler beim Schließen der Datei");
    Ok = false;
  }
  // A file that could not be written whole is not left behind half-written.
  if (!Ok) unlink(Target.c_str());
  return Ok;
}

}  // namespace zendrik
