// The replays kept in the player's home folder: "last.zrp" holds the last
// game played, and every game in the high-score table has a file of its own.
// A side index ("index.txt", one line per kept game: its score, its file and
// its name as the table stores it) ties the table's rows to their files, so
// that Scores.dat stays exactly as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zendrik {

class TScoresTable;

class TReplayLibrary {
 public:
  explicit TReplayLibrary(std::string Folder) : folder_(std::move(Folder)) {}

  const std::string& Folder() const { return folder_; }
  std::string LastPath() const { return folder_ + "/last.zrp"; }

  // Writes the last game's replay atomically; raises on failure, leaving
  // the old file.
  void SaveLast(const std::string& Bytes);
  // The last game entered the table as (Name, Score): a copy of its replay
  // is kept under a file of its own. Nothing happens without a last game.
  void KeepLast(const std::string& Name, int32_t Score);
  // Deletes the files of kept games that are no longer in Table.
  void Prune(const TScoresTable& Table);
  // For each row of Table, the file of its game's replay, empty for none.
  std::vector<std::string> Files(const TScoresTable& Table) const;

 private:
  struct TEntry {
    int32_t Score = 0;
    std::string File;  // within the folder
    std::string Name;
  };
  std::string IndexPath() const { return folder_ + "/index.txt"; }
  std::vector<TEntry> ReadIndex() const;
  void WriteIndex(const std::vector<TEntry>& Entries) const;
  // For each row of Table, the index entry that holds its game, or -1.
  static std::vector<int> MatchRows(const TScoresTable& Table, const std::vector<TEntry>& Entries);

  std::string folder_;
};

}  // namespace zendrik
