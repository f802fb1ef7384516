// A digest of the game's state, taken now and then while a game is recorded
// and compared while it is played again: any difference in the play shows
// within a few frames of where it began.
#pragma once

#include <cstdint>

namespace zendrik {

class TScene;

// The player's score, lives and health, the level and stage, every unit of
// the stage (its name, place and health) and the random generator's state.
uint64_t GameStateDigest(const TScene& Scene);

}  // namespace zendrik
