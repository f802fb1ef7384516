// What one stage of a playtest showed, and the table and CSV it is printed as.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Policy.h"

namespace zendrik::playtest {

// A boss core or one of its parts.
struct TBossResult {
  std::string Name;
  int MaxHealth = 0;
  int Damage = 0;          // taken from the player, never more than MaxHealth
  bool Destroyed = false;  // before its time of life ran out
  double DestroyedAt = 0;  // seconds into the stage
};

struct TStageResult {
  enum TEnd { Finished, Died, TimedOut };
  int Level = 0;
  int Stage = 0;
  TPolicyKind Policy = TPolicyKind::Idle;
  uint32_t Seed = 0;
  bool WholeGame = false;
  TEnd End = Finished;
  double Seconds = 0;
  int HealthLost = 0;  // all damage, across lives
  int LivesLost = 0;
  int Destroyed = 0;  // enemies shot down (not those that flew off)
  int Enemies = 0;
  int Score = 0;  // earned in this stage
  std::vector<TBossResult> Bosses;  // in name order: the core first
  std::vector<std::string> Bonuses;  // classes taken, in order

  const TBossResult* Core() const;  // none in a stage without a boss
  bool BossDestroyed() const;       // the core, which takes the parts with it
};

const char* EndName(TStageResult::TEnd End);
void PrintTableHeader(std::ostream& Out);
void PrintTableRow(std::ostream& Out, const TStageResult& R);
void PrintCsvHeader(std::ostream& Out);
void PrintCsvRow(std::ostream& Out, const TStageResult& R);

}  // namespace zendrik::playtest
