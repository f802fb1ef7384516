/*
 * Boils a batch of stage results down to a few figures for each pair of mode and policy.
 * PrintSummary buckets pointers to the results by that pair in map order, so stage runs print
 * before whole games and policies print in enum order. SummariseGroup then tallies by level and by
 * stage in ordered maps, so levels print in ascending order. The pointers point into the caller's
 * vector, which must outlive the call.
 */
#include "Summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace zendrik::playtest {

namespace {

// Takes its values by value so the sort leaves the caller's vector alone; {5,1,3,9} sorts to
// {1,3,5,9}, and the median is (3+5)/2 = 4.
double Median(std::vector<int> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const size_t N = Values.size();
  return N % 2 ? Values[N / 2] : (Values[N / 2 - 1] + Values[N / 2]) / 2.0;
}

// Output longer than 511 characters is cut by snprintf.
void Line(std::ostream& Out, const char* Format, auto... Args) {
  char Buffer[512];
  std::snprintf(Buffer, sizeof Buffer, Format, Args...);
  Out << Buffer;
}

void SummariseGroup(std::ostream& Out, bool WholeGame, TPolicyKind Policy,
                    const std::vector<const TStageResult*>& Rows) {
  Line(Out, "%s / %s\n", WholeGame ? "whole game" : "each stage", PolicyName(Policy));
  std::map<int, std::vector<int>> LevelLosses;
  std::map<std::pair<int, int>, std::vector<int>> StageLosses;
  std::map<int, std::pair<int, int>> LevelFinished;  // finished, played
  std::map<int, std::pair<int, int>> BossKills;      // destroyed, fought
  std::map<std::string, int> PieceDamaged;           // "1.3 B1" -> runs with damage
  for (const TStageResult* R : Rows) {
    LevelLosses[R->Level].push_back(R->HealthLost);
    StageLosses[{R->Level, R->Stage}].push_back(R->HealthLost);
    // The first mention of a level creates a zero pair, and the bindings update it in place.
    auto& [Finished, Played] = LevelFinished[R->Level];
    ++Played;
    if (R->End == TStageResult::Finished) ++Finished;
    // Stages without a boss add nothing to the boss tallies.
    if (R->Bosses.empty()) continue;
    auto& [Destroyed, Fought] = BossKills[R->Level];
    ++Fought;
    if (R->BossDestroyed()) ++Destroyed;
    for (const TBossResult& B : R->Bosses) {
      const std::string Key = std::to_string(R->Level) + "." + std::to_string(R->Stage) + " " +
                              B.Name;
      // Adding 0 still creates the key, so a piece that was never hit is listed with 0 runs, which
      // is what the untouched list looks for.
      PieceDamaged[Key] += B.Damage > 0 ? 1 : 0;
    }
  }
  for (const auto& [Level, Losses] : LevelLosses) {
    // Both maps were filled in the same loop, so every level here has a finished/played pair.
    const auto [Finished, Played] = LevelFinished[Level];
    Line(Out, "  level %d: median health lost per stage %6.1f, finished %d/%d", Level,
         Median(Losses), Finished, Played);
    if (const auto Kills = BossKills.find(Level); Kills != BossKills.end()) {
      Line(Out, ", boss destroyed %d/%d", Kills->second.first, Kills->second.second);
    }
    Out << "\n";
  }
  std::pair<int, int> Hardest{0, 0};
  // Starting below zero means even a median loss of 0 picks a stage; the strict > keeps the lowest
  // level.stage among ties.
  double HardestLoss = -1;
  for (const auto& [Stage, Losses] : StageLosses) {
    if (Median(Losses) > HardestLoss) {
      HardestLoss = Median(Losses);
      Hardest = Stage;
    }
  }
  Line(Out, "  hardest stage %d.%d (median %.1f)\n", Hardest.first, Hardest.second, HardestLoss);
  std::string Untouched;
  for (const auto& [Piece, Runs] : PieceDamaged) {
    if (Runs == 0) Untouched += " " + Piece;
  }
  // The line is skipped when no group row fought a boss.
  if (!PieceDamaged.empty()) {
    Line(Out, "  boss pieces never damaged:%s\n", Untouched.empty() ? " none" : Untouched.c_str());
  }
  if (!WholeGame) return;
  // A game is the run of rows of one seed; it stops at the first stage it
  // does not finish, so a game whose last stage was finished is won.
  std::map<uint32_t, const TStageResult*> Last;
  // Rows are in play order, so later rows overwrite earlier ones and each seed keeps its final
  // row.
  for (const TStageResult* R : Rows) Last[R->Seed] = R;
  int ReachedThree = 0, Won = 0;
  for (const auto& [Seed, R] : Last) {
    // Counted from the final row, so a game that died in level 3 still reached it.
    if (R->Level >= 3) ++ReachedThree;
    if (R->End == TStageResult::Finished) ++Won;
  }
  Line(Out, "  games reaching level 3: %d/%zu, won: %d/%zu\n", ReachedThree, Last.size(), Won,
       Last.size());
}

}  // namespace

void PrintSummary(std::ostream& Out, const std::vector<TStageResult>& Results) {
  std::map<std::pair<bool, int>, std::vector<const TStageResult*>> Groups;
  for (const TStageResult& R : Results) {
    Groups[{R.WholeGame, static_cast<int>(R.Policy)}].push_back(&R);
  }
  for (const auto& [Key, Rows] : Groups) {
    SummariseGroup(Out, Key.first, static_cast<TPolicyKind>(Key.second), Rows);
  }
}

}  // namespace zendrik::playtest
