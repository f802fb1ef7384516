/*
 * Keeps the best ten results in memory and in a file of 24-byte records. Each record holds a
 * length byte, 16 name bytes and a little-endian score at byte 20. New results are inserted by
 * rank and the table is cut back to ten. added_ remembers the results gained since the last load
 * or save, so that SaveToFile can merge them, under a lock, into whatever the file holds at that
 * moment.
 */
#include "core/ScoresTable.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

#include "support/FileUtils.h"
#include "support/Utf8.h"

namespace zendrik {

ScoreEntry::ScoreEntry(const std::string& Name, int32_t Score) : score_(Score) {
  // The name is cut to 16 bytes, so its length always fits the byte.
  const std::string Stored = CutUtf8(Name, MaxNameLength);
  nameLength_ = static_cast<uint8_t>(Stored.size());
  std::memcpy(name_, Stored.data(), nameLength_);
}

void ScoreEntry::WriteRecord(uint8_t (&Record)[RecordSize]) const {
  std::memset(Record, 0, RecordSize);
  Record[0] = nameLength_;
  std::memcpy(Record + 1, name_, MaxNameLength);
  const auto U = static_cast<uint32_t>(score_);
  // The score is stored low byte first. For example, 1200 (0x4B0) is stored as B0 04 00 00.
  for (int I = 0; I < 4; ++I) Record[20 + I] = static_cast<uint8_t>(U >> (8 * I));
}

ScoreEntry* ScoreEntry::FromRecord(const uint8_t (&Record)[RecordSize]) {
  auto* Entry = new ScoreEntry("", 0);
  // Older tables cut names at 16 bytes, sometimes inside a character: the
  // part of it is dropped rather than shown as a broken glyph.
  const std::string Stored(reinterpret_cast<const char*>(Record + 1),
                           std::min<uint8_t>(Record[0], MaxNameLength));
  // All 16 bytes are copied, but the length counts only the whole characters within the clamped
  // length, and Name() shows just those.
  Entry->nameLength_ = static_cast<uint8_t>(WithoutCutCharacter(Stored).size());
  std::memcpy(Entry->name_, Record + 1, MaxNameLength);
  Entry->score_ = static_cast<int32_t>(uint32_t(Record[20]) | uint32_t(Record[21]) << 8 |
                                       uint32_t(Record[22]) << 16 | uint32_t(Record[23]) << 24);
  return Entry;
}

TScoresTable::TScoresTable() : TStorageList(FreeObjectProc, true) {
  RecordSize = ScoreEntry::RecordSize;
  OnSave = [this](TObject*, std::ostream& Stream) {
    for (TObject* Item : *this) {
      uint8_t Record[ScoreEntry::RecordSize];
      static_cast<ScoreEntry*>(Item)->WriteRecord(Record);
      Stream.write(reinterpret_cast<const char*>(Record), sizeof Record);
    }
  };
  OnLoad = [this](TObject*, std::istream& Stream) {
    // Whole records only; trailing bytes short of a record are ignored.
    for (;;) {
      uint8_t Record[ScoreEntry::RecordSize];
      Stream.read(reinterpret_cast<char*>(Record), sizeof Record);
      if (Stream.gcount() != static_cast<std::streamsize>(sizeof Record)) break;
      Add(ScoreEntry::FromRecord(Record));
    }
  };
}

TScoresTable::~TScoresTable() = default;

void TScoresTable::SetDefaults() {
  Clear();
  // The default scores run from 20000 down to 2000 in steps of 2000.
  for (int I = 1; I <= Capacity; ++I) Add(new ScoreEntry("Anonymous", 22000 - 2000 * I));
}

void TScoresTable::ClearToDefaults() {
  SetDefaults();
  added_.clear();
  clearedByPlayer_ = true;
}

void TScoresTable::AddScore(const std::string& Name, int32_t Score) {
  if (CheatMode) return;
  // An empty table is filled with the defaults first, so the new result is ranked against them.
  if (Count() == 0) SetDefaults();
  auto* Entry = new ScoreEntry(Name, Score);
  added_.emplace_back(Entry->Name(), Score);
  InsertRanked(Entry);
}

void TScoresTable::InsertRanked(ScoreEntry* Entry) {
  // The entry is put first and the sort is stable, so it ranks above any equal score. A new 4000
  // goes above the default 4000.
  Insert(0, Entry);
  std::vector<TObject*> Sorted(begin(), end());
  std::stable_sort(Sorted.begin(), Sorted.end(), [](TObject* A, TObject* B) {
    return static_cast<ScoreEntry*>(A)->Score() > static_cast<ScoreEntry*>(B)->Score();
  });
  for (int I = 0; I < Count(); ++I) {
    // Entries are moved into their sorted places; none is freed here.
    if (Items(I) != Sorted[static_cast<size_t>(I)]) Move(IndexOf(Sorted[static_cast<size_t>(I)]), I);
  }
  // Qualified is decided before the cut, because the cut can free the new entry.
  Qualified = IndexOf(Entry) < Capacity;
  while (Count() > Capacity) DeleteAndRelease(Count() - 1);
}

bool TScoresTable::LoadFromFile(const std::string& Path) {
  added_.clear();
  clearedByPlayer_ = false;
  return TStorageList::LoadFromFile(Path);
}

bool TScoresTable::SaveToFile(const std::string& Path) {
  if (Count() == 0) return false;
  TFileLock Lock(Path + ".lock");
  if (!clearedByPlayer_) {
    TScoresTable OnDisk;
    std::error_code Ec;
    // The merge happens only when the file exists, loads and is not empty. Otherwise this table is
    // written as it is.
    if (std::filesystem::exists(Path, Ec) && OnDisk.LoadFromFile(Path) && OnDisk.Count() > 0) {
      for (const auto& [Name, Score] : added_) OnDisk.InsertRanked(new ScoreEntry(Name, Score));
      Clear();
      while (OnDisk.Count() > 0) Add(OnDisk.Extract(OnDisk.Items(0)));
    }
  }
  if (!TStorageList::SaveToFile(Path)) return false;
  added_.clear();
  clearedByPlayer_ = false;
  return true;
}

std::optional<int32_t> TScoresTable::LowestScore() const {
  if (Count() == 0) return std::nullopt;
  int32_t Lowest = Entries(0)->Score();
  for (int I = 1; I < Count(); ++I) Lowest = std::min(Lowest, Entries(I)->Score());
  return Lowest;
}

bool TScoresTable::Qualifies(int32_t Score) const {
  const auto Lowest = LowestScore();
  // A score equal to the lowest one also qualifies.
  return !Lowest || Score >= *Lowest;
}

TScoresTable& ScoresTable() {
  static TScoresTable Table;
  return Table;
}

}  // namespace zendrik
