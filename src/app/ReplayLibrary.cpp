/*
 * Keeps replay files in one folder. SaveLast writes last.zrp, and KeepLast copies it to a file
 * named after the time and score and adds a line for it to index.txt. Prune deletes the files of
 * games that left the high-score table, and Files maps each table row to its file. ReadIndex drops
 * any index line that does not parse or whose file is not a plain .zrp name in the folder.
 * KeepLast and Prune hold a lock file beside the index while they read and rewrite it.
 */
#include "app/ReplayLibrary.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ScoresTable.h"
#include "support/Exceptions.h"
#include "support/FileUtils.h"

namespace zendrik {

namespace fs = std::filesystem;

namespace {

// Names may hold any byte but a line break or a tab must not end the line.
std::string Escaped(const std::string& Name) {
  // Bytes below 0x20 and the percent sign itself become %XX, so a tab becomes %09 and '%' becomes
  // %25. The name then holds no tab or line break, and an escape can be told apart from a literal
  // percent.
  std::string Text;
  for (unsigned char Ch : Name) {
    if (Ch < 0x20 || Ch == '%') {
      Text += Format("%%%02X", Ch);
    } else {
      Text += static_cast<char>(Ch);
    }
  }
  return Text;
}

std::string Unescaped(const std::string& Text) {
  std::string Name;
  for (size_t I = 0; I < Text.size(); ++I) {
    // Both hex digits must be present. A '%' without two hex digits after it is kept as it is, and
    // "a%09b" gives a, tab, b.
    if (Text[I] == '%' && I + 2 < Text.size() &&
        std::isxdigit(static_cast<unsigned char>(Text[I + 1])) &&
        std::isxdigit(static_cast<unsigned char>(Text[I + 2]))) {
      Name += static_cast<char>(std::stoi(Text.substr(I + 1, 2), nullptr, 16));
      I += 2;
    } else {
      Name += Text[I];
    }
  }
  return Name;
}

bool IsPlainFileName(const std::string& Name) {
  return !Name.empty() && Name.find('/') == std::string::npos && Name != "." && Name != ".." &&
         Name != "last.zrp" && fs::path(Name).extension() == ".zrp";
}

}  // namespace

void TReplayLibrary::SaveLast(const std::string& Bytes) {
  // The folder is created first, so the first save into a fresh home folder works.
  fs::create_directories(folder_);
  WriteFileAtomically(LastPath(), [&](std::ostream& Stream) { Stream << Bytes; });
}

void TReplayLibrary::KeepLast(const std::string& Name, int32_t Score) {
  std::error_code Ec;
  // The error-code overload makes a missing folder count as "no last game" instead of throwing.
  if (!fs::is_regular_file(LastPath(), Ec)) return;
  TFileLock Lock(IndexPath() + ".lock");
  char Stamp[32];
  const std::time_t Now = std::time(nullptr);
  // The stamp is local time: year, month, day, then hour, minute, second.
  std::strftime(Stamp, sizeof Stamp, "%Y%m%d-%H%M%S", std::localtime(&Now));
  std::string File;
  // A name already taken gets a suffix. A second game of score 500 in the same second gets
  // "<stamp>-500-2.zrp" after "<stamp>-500.zrp".
  for (int Try = 1;; ++Try) {
    File = Format("%s-%d%s.zrp", Stamp, Score, Try > 1 ? Format("-%d", Try).c_str() : "");
    if (!fs::exists(folder_ + "/" + File, Ec)) break;
  }
  std::ifstream Last(LastPath(), std::ios::binary);
  const std::string Bytes = ReadRest<std::string>(Last);
  // Only a hard read error throws.
  if (Last.bad()) throw Exception("cannot read " + LastPath());
  // The copy is written before its index line is added, so the index never names a file that has
  // not been written.
  WriteFileAtomically(folder_ + "/" + File, [&](std::ostream& Stream) { Stream << Bytes; });
  std::vector<TEntry> Entries = ReadIndex();
  // The table keeps names cut to its field: the index names them alike.
  Entries.push_back({Score, File, ScoreEntry(Name, Score).Name()});
  WriteIndex(Entries);
}

void TReplayLibrary::Prune(const TScoresTable& Table) {
  std::error_code Ec;
  // Without an index there is no kept file to prune, and no lock is taken.
  if (!fs::exists(IndexPath(), Ec)) return;
  TFileLock Lock(IndexPath() + ".lock");
  const std::vector<TEntry> Entries = ReadIndex();
  const std::vector<int> Rows = MatchRows(Table, Entries);
  std::vector<bool> Kept(Entries.size(), false);
  // Entries that match no row are those whose game has left the table, and they stay unkept.
  for (int Entry : Rows) {
    if (Entry >= 0) Kept[static_cast<size_t>(Entry)] = true;
  }
  std::vector<TEntry> Left;
  for (size_t I = 0; I < Entries.size(); ++I) {
    if (Kept[I]) {
      Left.push_back(Entries[I]);
    } else {
      // A failed removal is ignored, and the entry leaves the index anyway.
      fs::remove(folder_ + "/" + Entries[I].File, Ec);
    }
  }
  // The index is rewritten only when an entry went.
  if (Left.size() != Entries.size()) WriteIndex(Left);
}

std::vector<std::string> TReplayLibrary::Files(const TScoresTable& Table) const {
  const std::vector<TEntry> Entries = ReadIndex();
  std::vector<std::string> Paths;
  for (int Entry : MatchRows(Table, Entries)) {
    std::string Path;
    std::error_code Ec;
    if (Entry >= 0) Path = folder_ + "/" + Entries[static_cast<size_t>(Entry)].File;
    // An unmatched row leaves Path empty and fails the file test, so it gets "". A matched row
    // whose file is gone also gets "".
    Paths.push_back(fs::is_regular_file(Path, Ec) ? Path : "");
  }
  return Paths;
}

std::vector<TReplayLibrary::TEntry> TReplayLibrary::ReadIndex() const {
  std::vector<TEntry> Entries;
  std::ifstream Stream(IndexPath());
  std::string Line;
  // A line that does not parse names no game: it is dropped, never trusted.
  while (std::getline(Stream, Line)) {
    const size_t First = Line.find('\t');
    // A line needs two tabs. The name after the second tab may be empty.
    const size_t Second = First == std::string::npos ? First : Line.find('\t', First + 1);
    if (Second == std::string::npos) continue;
    TEntry Entry;
    try {
      size_t Used = 0;
      Entry.Score = std::stoi(Line.substr(0, First), &Used);
      // Used must reach the first tab, so a score with trailing text such as "12x" rejects the
      // line. stoi throws on no digits or an out-of-range number.
      if (Used != First) continue;
    } catch (const std::exception&) {
      continue;
    }
    Entry.File = Line.substr(First + 1, Second - First - 1);
    Entry.Name = Unescaped(Line.substr(Second + 1));
    if (IsPlainFileName(Entry.File)) Entries.push_back(std::move(Entry));
  }
  return Entries;
}

void TReplayLibrary::WriteIndex(const std::vector<TEntry>& Entries) const {
  WriteFileAtomically(IndexPath(), [&](std::ostream& Stream) {
    for (const TEntry& Entry : Entries) {
      Stream << Entry.Score << '\t' << Entry.File << '\t' << Escaped(Entry.Name) << '\n';
    }
  });
}

std::vector<int> TReplayLibrary::MatchRows(const TScoresTable& Table,
                                           const std::vector<TEntry>& Entries) {
  std::vector<int> Rows(static_cast<size_t>(Table.Count()), -1);
  std::vector<bool> Used(Entries.size(), false);
  // The newest file of a name and score serves the first such row.
  for (int Row = 0; Row < Table.Count(); ++Row) {
    const ScoreEntry* Game = Table.Entries(Row);
    // The scan runs from the end, so the most recently appended entry wins. Used keeps one entry
    // from serving two rows: with two rows of the same name and 500, the first row gets the later
    // entry and the second row the earlier one.
    for (size_t I = Entries.size(); I-- > 0;) {
      if (Used[I] || Entries[I].Score != Game->Score() || Entries[I].Name != Game->Name()) continue;
      Used[I] = true;
      Rows[static_cast<size_t>(Row)] = static_cast<int>(I);
      break;
    }
  }
  return Rows;
}

}  // namespace zendrik
