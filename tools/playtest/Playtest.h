// Plays the built game headless: the game's own model, pictures and sprite
// engine on the manual clock, one 10-ms frame at a time, with the game
// flow's rules around them (enemy and carrier images, a lost life's blinking
// and invulnerability, a boss's parts falling with it, the end of a stage).
// A policy steers the ship through the player control's input only.
//
// One TPlaytest at a time: it owns the main clock and the shared image lists
// while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Policy.h"
#include "StageResult.h"

namespace zendrik::playtest {

class TPlaytest {
 public:
  // GameFiles holds Units.dat, Weapons.dat, Levels.dat and the five unit
  // image lists.
  explicit TPlaytest(const std::string& GameFiles);
  ~TPlaytest();
  TPlaytest(const TPlaytest&) = delete;
  TPlaytest& operator=(const TPlaytest&) = delete;

  // Every stage of the level file, each with a new player.
  std::vector<TStageResult> PlayEachStage(TPolicyKind Policy, uint32_t Seed);
  // A whole game from the first stage: the player keeps weapons, bonuses and
  // lives from stage to stage, until it dies or the levels run out.
  std::vector<TStageResult> PlayGame(TPolicyKind Policy, uint32_t Seed);

 private:
  class TWorld;
  std::unique_ptr<TWorld> world_;
};

}  // namespace zendrik::playtest
