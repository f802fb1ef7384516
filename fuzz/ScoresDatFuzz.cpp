// Feeds "Scores.dat" to the high-score table, then uses the table as the
// game does after a game: the lowest score, a new entry, and saving it.
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "core/ScoresTable.h"
#include "support/Exceptions.h"

using namespace zendrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Path = fuzz::WriteFuzzFile("Scores.dat", Data, Size);
  TScoresTable Table;
  try {
    if (!Table.LoadFromFile(Path)) return 0;
    Table.Qualifies(Table.LowestScore().value_or(0));
    for (int I = 0; I < Table.Count(); ++I) Table.Entries(I)->Name();
    Table.AddScore("Fuzzer", 12345);
    Table.SaveToFile(fuzz::FuzzFolder() + "/Saved.dat");
  } catch (const Exception&) {
  }
  return 0;
}
