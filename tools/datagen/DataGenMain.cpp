// datagen: builds the game's data files from their readable sources and
// checks them.
//
//   datagen tables --images images.tbl --weapons weapons.tbl --units units.tbl
//                  --weapons-out Weapons.dat --units-out Units.dat
//   datagen levels --source levels.txt --out Levels.dat
//   datagen check  --units Units.dat --weapons Weapons.dat --levels Levels.dat
//                  [--images images.tbl] [--stamp FILE]
//
// With the picture catalogue the check also measures how long boss parts
// cover their core.
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "ContentCheck.h"
#include "DataRecords.h"
#include "LevelScript.h"
#include "LevelSource.h"
#include "TableSource.h"
#include "support/Exceptions.h"
#include "support/FileUtils.h"

namespace {

using namespace zendrik;
using namespace zendrik::gamedata;

// Printed when the command is missing or unknown.
const char* const kUsage =
    "usage: datagen tables --images F --weapons F --units F --weapons-out F --units-out F\n"
    "       datagen levels --source F --out F\n"
    "       datagen check --units F --weapons F --levels F [--images F] [--stamp F]\n";

// Reads "--key value" pairs starting at argv[2]. For example, "--out L.dat" becomes {"out",
// "L.dat"}. A later repeat of a key overwrites the earlier one, unknown keys are kept but never
// read, and a key without a value throws.
std::map<std::string, std::string> Options(int Argc, char** Argv) {
  std::map<std::string, std::string> Result;
  for (int I = 2; I < Argc; I += 2) {
    const std::string Key = Argv[I];
    if (!Key.starts_with("--") || I + 1 >= Argc)
      throw ExException(Format("bad argument %s", Argv[I]));
    Result[Key.substr(2)] = Argv[I + 1];
  }
  return Result;
}

// Throws with the option's name, which main prints with the command.
std::string Need(const std::map<std::string, std::string>& Options, const char* Key) {
  const auto Found = Options.find(Key);
  if (Found == Options.end()) throw ExException(Format("missing --%s", Key));
  return Found->second;
}

void WriteText(const std::string& Path, const std::string& Text) {
  WriteFileAtomically(Path, [&](std::ostream& Stream) { Stream << Text; });
}

// The images catalogue is parsed first because both tables are parsed against it, and weapons come
// before units because the unit table is parsed against the weapons. Nothing is written until all
// three parse.
int Tables(const std::map<std::string, std::string>& O) {
  const std::string ImagesPath = Need(O, "images");
  const std::string WeaponsPath = Need(O, "weapons");
  const std::string UnitsPath = Need(O, "units");
  const ImageCatalog Images = ParseImageCatalog(ReadTextFile(ImagesPath), ImagesPath);
  const std::vector<TWeaponRecord> Weapons =
      ParseWeaponTable(ReadTextFile(WeaponsPath), WeaponsPath, Images);
  const std::vector<TUnitRecord> Units =
      ParseUnitTable(ReadTextFile(UnitsPath), UnitsPath, Images, Weapons);
  WriteWeaponsFile(Need(O, "weapons-out"), Weapons);
  WriteUnitsFile(Need(O, "units-out"), Units);
  return 0;
}

int Levels(const std::map<std::string, std::string>& O) {
  const std::string Source = Need(O, "source");
  WriteText(Need(O, "out"), ExpandLevelSource(ReadTextFile(Source), Source));
  return 0;
}

// Prints one summary line per stage to stdout and each problem to stderr, prefixed with the levels
// path. A script parse error is rethrown with that path added.
int Check(const std::map<std::string, std::string>& O) {
  const std::string LevelsPath = Need(O, "levels");
  LevelScript Script;
  try {
    Script = ParseLevelScript(ReadTextFile(LevelsPath));
  } catch (const Exception& E) {
    throw ExException(Format("%s: %s", LevelsPath.c_str(), E.what()));
  }
  std::optional<ImageCatalog> Images;
  if (const auto Path = O.find("images"); Path != O.end()) {
    Images = ParseImageCatalog(ReadTextFile(Path->second), Path->second);
  }
  const CheckReport Report =
      CheckContent(ReadUnitRecords(Need(O, "units")), ReadWeaponRecords(Need(O, "weapons")),
                   Script, Images ? &*Images : nullptr);
  for (const StageSummary& S : Report.Stages) {
    std::string Bonuses;
    for (const std::string& B : S.Bonuses) Bonuses += " " + B;
    std::printf("level %d stage %d: %2zu enemies, last gone by %5.1f s, ends by %5.1f s%s%s%s%s\n",
                S.Level, S.Stage, S.Enemies, S.LastEnemyGone, S.EndsBy,
                S.Boss.empty() ? "" : ", boss ", S.Boss.c_str(), Bonuses.empty() ? "" : ", drops",
                Bonuses.c_str());
  }
  for (const std::string& P : Report.Problems) {
    std::fprintf(stderr, "%s: %s\n", LevelsPath.c_str(), P.c_str());
  }
  // Any problem gives exit code 1 and leaves the stamp unwritten, so the stamp exists only after a
  // clean check.
  if (!Report.Problems.empty()) return 1;
  if (const auto Stamp = O.find("stamp"); Stamp != O.end()) WriteText(Stamp->second, "checked\n");
  return 0;
}

}  // namespace

// Exit codes are 2 for usage, 1 for any thrown error or failed check, and 0 otherwise. Options are
// parsed before dispatch, so a malformed argument is reported even for an unknown command.
int main(int Argc, char** Argv) {
  if (Argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string Command = Argv[1];
  try {
    const auto O = Options(Argc, Argv);
    if (Command == "tables") return Tables(O);
    if (Command == "levels") return Levels(O);
    if (Command == "check") return Check(O);
    std::fputs(kUsage, stderr);
    return 2;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "datagen %s: %s\n", Command.c_str(), E.what());
    return 1;
  }
}
