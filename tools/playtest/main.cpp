// playtest: plays the built game headless under scripted players and prints
// what each stage did to them.
//
//   playtest [--data DIR] [--seeds 1-5|1,7,9] [--mode stages|game|both]
//            [--policy idle,turret,dodger] [--csv FILE]
//
// "stages" plays every stage with a new player; "game" plays whole games
// from the first stage, keeping the player from stage to stage.
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Playtest.h"
#include "Summary.h"

namespace {

using namespace zendrik::playtest;

// Printed to stderr for any option that fails to parse.
const char* const Usage =
    "usage: playtest [--data DIR] [--seeds 1-5|1,7,9] [--mode stages|game|both]\n"
    "                [--policy idle,turret,dodger] [--csv FILE]\n";

struct TOptions {
  // Defaults to a directory fixed at build time through the macro.
  std::string Data = ZENDRIK_GAME_FILES_DIR;
  std::vector<uint32_t> Seeds = {1, 2, 3, 4, 5};
  // Both modes run unless --mode turns one off.
  bool Stages = true, Game = true;
  std::vector<TPolicyKind> Policies = {TPolicyKind::Idle, TPolicyKind::Turret,
                                       TPolicyKind::Dodger};
  std::string Csv;
};

// A part between two commas comes back as an empty string; a trailing comma adds no part.
std::vector<std::string> Split(const std::string& Text) {
  std::vector<std::string> Parts;
  std::stringstream Stream(Text);
  for (std::string Part; std::getline(Stream, Part, ',');) Parts.push_back(Part);
  return Parts;
}

// "1-5" adds 1 to 5 and "7" adds just 7. A range written backwards, such as "5-1", adds nothing,
// and it fails only if no other part adds a seed.
bool ParseSeeds(const std::string& Text, std::vector<uint32_t>& Seeds) {
  Seeds.clear();
  for (const std::string& Part : Split(Text)) {
    unsigned long First = 0, Last = 0;
    char Dash = 0;
    std::stringstream Stream(Part);
    if (!(Stream >> First)) return false;
    Last = First;
    // With nothing after the number, reading Dash fails and the part is a single seed; "3x" fails
    // because 'x' is no dash.
    if (Stream >> Dash && (Dash != '-' || !(Stream >> Last))) return false;
    for (unsigned long Seed = First; Seed <= Last; ++Seed) Seeds.push_back(Seed);
  }
  return !Seeds.empty();
}

bool ParseOptions(int Argc, char** Argv, TOptions& O) {
  // Options come in key-value pairs, hence the step of two; a key left without a value fails.
  for (int I = 1; I < Argc; I += 2) {
    const std::string Key = Argv[I];
    if (I + 1 >= Argc) return false;
    const std::string Value = Argv[I + 1];
    if (Key == "--data") {
      O.Data = Value;
    } else if (Key == "--seeds") {
      if (!ParseSeeds(Value, O.Seeds)) return false;
    } else if (Key == "--mode") {
      // "stages" clears Game, "game" clears Stages, and "both" keeps both.
      if (Value != "stages" && Value != "game" && Value != "both") return false;
      O.Stages = Value != "game";
      O.Game = Value != "stages";
    } else if (Key == "--policy") {
      // The list replaces the defaults instead of adding to them.
      O.Policies.clear();
      for (const std::string& Name : Split(Value)) {
        TPolicyKind Kind;
        if (!ParsePolicy(Name, Kind)) return false;
        O.Policies.push_back(Kind);
      }
    } else if (Key == "--csv") {
      O.Csv = Value;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int Argc, char** Argv) {
  TOptions O;
  if (!ParseOptions(Argc, Argv, O)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  // Headless: nothing is shown or heard.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  std::ofstream Csv;
  if (!O.Csv.empty()) {
    // The CSV is opened before any play, so a bad path fails at once; its header is written only
    // once.
    Csv.open(O.Csv);
    if (!Csv) {
      std::fprintf(stderr, "playtest: cannot write %s\n", O.Csv.c_str());
      return 1;
    }
    PrintCsvHeader(Csv);
  }
  try {
    TPlaytest Playtest(O.Data);
    std::vector<TStageResult> All;
    PrintTableHeader(std::cout);
    // Stage runs come before whole games, each over every policy and seed.
    for (const bool WholeGame : {false, true}) {
      if (!(WholeGame ? O.Game : O.Stages)) continue;
      for (const TPolicyKind Policy : O.Policies) {
        for (const uint32_t Seed : O.Seeds) {
          const std::vector<TStageResult> Rows =
              WholeGame ? Playtest.PlayGame(Policy, Seed) : Playtest.PlayEachStage(Policy, Seed);
          for (const TStageResult& R : Rows) {
            PrintTableRow(std::cout, R);
            if (Csv.is_open()) PrintCsvRow(Csv, R);
          }
          // Flushed after each seed, so rows show up during a long batch.
          std::cout.flush();
          // Rows are gathered for the summary printed after the table.
          All.insert(All.end(), Rows.begin(), Rows.end());
        }
      }
    }
    std::cout << "\n";
    PrintSummary(std::cout, All);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "playtest: %s\n", E.what());
    return 1;
  }
  return 0;
}
