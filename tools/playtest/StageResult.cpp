/*
 * Turns stage results into text: a boss's core is the entry with the shortest name, and each
 * result prints as a fixed-width table row or a CSV row. Both row kinds share the boss and bonus
 * cell builders. The cells take a separator, so the table joins items with spaces and the CSV with
 * semicolons, which leaves commas free to split CSV columns. Each header must list its columns in
 * the same order as its row function prints them.
 */
#include "StageResult.h"

#include <cstdio>
#include <ostream>

namespace zendrik::playtest {

namespace {

// "B4 -/4000 B4L x@31/700": damage taken of health, x when destroyed and when.
std::string BossCell(const TStageResult& R, char Separator) {
  std::string Cell;
  // snprintf cuts an over-long boss name to fit the 96 bytes rather than writing past them.
  char Buffer[96];
  for (const TBossResult& B : R.Bosses) {
    if (B.Destroyed) {
      // The time is rounded to whole seconds, so 31.4 prints as "x@31s".
      std::snprintf(Buffer, sizeof Buffer, "%s x@%.0fs", B.Name.c_str(), B.DestroyedAt);
    } else {
      std::snprintf(Buffer, sizeof Buffer, "%s %d/%d", B.Name.c_str(), B.Damage, B.MaxHealth);
    }
    if (!Cell.empty()) Cell += Separator;
    Cell += Buffer;
  }
  // An empty list prints as "-", so no table column is blank and no CSV field is empty.
  return Cell.empty() ? "-" : Cell;
}

std::string BonusCell(const TStageResult& R, char Separator) {
  std::string Cell;
  for (const std::string& B : R.Bonuses) {
    // The classes without their common "T" and "Bonus".
    std::string Short = B.starts_with("T") ? B.substr(1) : B;
    if (Short.ends_with("Bonus")) Short.resize(Short.size() - 5);
    if (!Cell.empty()) Cell += Separator;
    Cell += Short;
  }
  return Cell.empty() ? "-" : Cell;
}

}  // namespace

const TBossResult* TStageResult::Core() const {
  // The parts' names extend the core's: the shortest name is the core's.
  const TBossResult* Core = nullptr;
  for (const TBossResult& B : Bosses) {
    // The strict < keeps the first of several names of equal length; with no bosses Core stays
    // null.
    if (!Core || B.Name.size() < Core->Name.size()) Core = &B;
  }
  return Core;
}

// The null check short-circuits, so the second Core() call only happens when there is a boss.
bool TStageResult::BossDestroyed() const { return Core() && Core()->Destroyed; }

const char* EndName(TStageResult::TEnd End) {
  switch (End) {
    case TStageResult::Finished:
      return "finished";
    case TStageResult::Died:
      return "died";
    case TStageResult::TimedOut:
      return "timeout";
  }
  // Reached only for a value outside the enum.
  return "?";
}

void PrintTableHeader(std::ostream& Out) {
  Out << "mode   policy seed stage end       time  hp-lost lives killed   score  bosses "
         "(damage/health, x@destroyed)  bonuses\n";
}

void PrintTableRow(std::ostream& Out, const TStageResult& R) {
  char Line[256];
  // The widths line up under PrintTableHeader's titles; a row longer than 255 characters is cut.
  std::snprintf(Line, sizeof Line, "%-6s %-6s %4u %d.%d   %-8s %5.1fs %8d %5d %3d/%-3d %7d  ",
                R.WholeGame ? "game" : "stage", PolicyName(R.Policy), R.Seed, R.Level, R.Stage,
                EndName(R.End), R.Seconds, R.HealthLost, R.LivesLost, R.Destroyed, R.Enemies,
                R.Score);
  Out << Line << BossCell(R, ' ') << "  " << BonusCell(R, ' ') << "\n";
}

void PrintCsvHeader(std::ostream& Out) {
  Out << "mode,policy,seed,level,stage,end,seconds,health_lost,lives_lost,destroyed,enemies,"
         "score,bosses,bonuses\n";
}

void PrintCsvRow(std::ostream& Out, const TStageResult& R) {
  char Line[256];
  // The trailing comma opens the bosses column that follows the snprintf text.
  std::snprintf(Line, sizeof Line, "%s,%s,%u,%d,%d,%s,%.2f,%d,%d,%d,%d,%d,",
                R.WholeGame ? "game" : "stage", PolicyName(R.Policy), R.Seed, R.Level, R.Stage,
                EndName(R.End), R.Seconds, R.HealthLost, R.LivesLost, R.Destroyed, R.Enemies,
                R.Score);
  Out << Line << BossCell(R, ';') << "," << BonusCell(R, ';') << "\n";
}

}  // namespace zendrik::playtest
