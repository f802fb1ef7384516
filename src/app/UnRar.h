// The unpacker of the game's data archives. It keeps the interface of the
// RAR unpacker the game was designed around (properties, status and error
// events with their codes and texts) and reads every format libarchive knows:
// our ZIP archives, with or without a password, and RAR archives.
//
// Extraction writes regular files and folders only, each strictly below
// Directory: absolute paths, ".." parts, links and device entries are refused
// and reported, so a hostile archive can never write elsewhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/Object.h"

struct archive;

namespace zendrik {

enum TDFRarMode { DFRAR_EXTRACT, DFRAR_LIST };
enum TDFRarOverride { OR_ALWAYS, OR_NEVER, OR_EVENT };
enum TRarStatus { RAR_ONOPEN, RAR_ONBEFOREOPEN, RAR_AFTERCLOSE, RAR_ONPASSWORD };

// The error codes of the reports, with the texts the unpacker gives them.
enum TRarError : int {
  ERAR_NO_LIBRARY = 0,
  ERAR_NO_MEMORY = 11,
  ERAR_BAD_DATA = 12,
  ERAR_BAD_ARCHIVE = 13,
  ERAR_UNKNOWN_FORMAT = 14,
  ERAR_EOPEN = 15,
  ERAR_ECREATE = 16,
  ERAR_ECLOSE = 17,
  ERAR_EREAD = 18,
  ERAR_EWRITE = 19,
  ERAR_SMALL_BUF = 20
};

class TDFUnRar : public TObject {
 public:
  TDFUnRar();
  const char* ClassName() const override { return "TDFUnRar"; }

  std::string FileName;   // the archive
  std::string Directory;  // where entries are written, with their stored paths
  std::string Password;   // empty for an archive without one
  TDFRarMode Mode = DFRAR_EXTRACT;
  TDFRarOverride OverrideEvent = OR_ALWAYS;
  bool CanProgress = false;
  bool PromptForPass = false;
  bool PromptForVolumn = false;
  bool StopProcessing = false;
  // Entries to extract, consulted only when OverrideEvent is not OR_ALWAYS;
  // empty lets every entry through.
  std::vector<std::string> FileList;

  const std::string& DllVersion() const { return dllVersion_; }
  const std::string& ArchivComment() const { return archivComment_; }
  int CommentSize() const { return static_cast<int>(archivComment_.size()); }

  std::function<void(TObject* Sender, const std::string& Message, int MessageID)> OnError;
  std::function<void(TObject* Sender, const std::string& Message, TRarStatus Status)> OnRarStatus;
  // Asked for a password when none is set; an empty answer gives up.
  std::function<void(TObject* Sender, std::string& Password)> OnPassword;
  std::function<void(TObject* Sender, const std::string& VolumeName, bool& Continue)> OnVolChange;
  std::function<void(TObject* Sender, const std::string& Comment)> OnComment;
  std::function<void(TObject* Sender, const std::string& EntryName, int64_t Size)> OnFileProcessing;
  std::function<void(TObject* Sender, int64_t Done, int64_t Total)> OnProgress;
  // OR_EVENT: whether an existing file may be overwritten.
  std::function<void(TObject* Sender, const std::string& Path, bool& Overwrite)> OnOverride;

  // Unpacks FileName into Directory (DFRAR_LIST reads every entry without
  // writing). Every failure goes to OnError and ends the archive; true when
  // the whole archive was read without one.
  bool Extract();

  // The largest entry that is written; a bigger one is refused as damaged.
  static constexpr int64_t MaxEntrySize = int64_t{512} << 20;

 private:
  bool ExtractEntries(archive* A);
  bool Wanted(const std::string& EntryName) const;
  bool WriteEntry(archive* A, const std::string& EntryName, int64_t Size);
  bool SkipEntry(archive* A);
  void Error(int Code, const std::string& Message);
  void Status(const std::string& Message, TRarStatus Status);

  std::string dllVersion_;
  std::string archivComment_;
};

// Whether an archive entry's path stays inside the folder it is extracted to:
// relative, not empty, and without "." or ".." parts.
bool SafeEntryPath(const std::string& Path);

}  // namespace zendrik
