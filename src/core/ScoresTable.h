// The local table of the ten best results, stored in "Scores.dat" as 24-byte
// records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ReleaseList.h"

namespace zendrik {

class ScoreEntry : public TObject {
 public:
  static constexpr int RecordSize = 24;
  static constexpr int MaxNameLength = 16;

  ScoreEntry(const std::string& Name, int32_t Score);
  const char* ClassName() const override { return "ScoreEntry"; }

  // The name as stored: at most 16 bytes, cut before a character that
  // would not fit whole.
  std::string Name() const { return std::string(name_, nameLength_); }
  int32_t Score() const { return score_; }

  void WriteRecord(uint8_t (&Record)[RecordSize]) const;
  // A length byte beyond the name field is clamped to it.
  static ScoreEntry* FromRecord(const uint8_t (&Record)[RecordSize]);

 private:
  uint8_t nameLength_ = 0;
  char name_[MaxNameLength] = {};
  int32_t score_ = 0;
};

class TScoresTable : public TStorageList {
 public:
  static constexpr int Capacity = 10;

  TScoresTable();
  ~TScoresTable() override;
  const char* ClassName() const override { return "TScoresTable"; }

  ScoreEntry* Entries(int Index) const { return static_cast<ScoreEntry*>(Items(Index)); }

  // Set by the shell while the cheat keys are on: the table then never changes.
  bool CheatMode = false;
  // Whether the entry of the last AddScore made it into the ten.
  bool Qualified = false;

  void SetDefaults();
  // The player cleared the table: the defaults, and the next save writes
  // the table as it is instead of merging what is on disk back into it.
  void ClearToDefaults();
  // Inserts the result, ranks by descending score and keeps the best ten.
  void AddScore(const std::string& Name, int32_t Score);
  // None for an empty table: any score then qualifies.
  std::optional<int32_t> LowestScore() const;
  // Whether a finished game with Score asks for a name.
  bool Qualifies(int32_t Score) const;

  // Another copy of the game may share the file: under a lock beside it,
  // the results this table gained since it was loaded or last saved are
  // merged into what the file holds now, the best ten are kept (here too)
  // and written. A file that cannot be read is replaced by this table.
  bool SaveToFile(const std::string& Path) override;
  bool LoadFromFile(const std::string& Path) override;

 private:
  void InsertRanked(ScoreEntry* Entry);

  // Results added since the last load or save, in the order they came.
  std::vector<std::pair<std::string, int32_t>> added_;
  bool clearedByPlayer_ = false;
};

// The program's one table.
TScoresTable& ScoresTable();

}  // namespace zendrik
