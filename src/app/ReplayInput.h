// The inputs a recording keeps, taken from SDL's events and made into them
// again. Only what can act on a game is kept: keys, typed text, mouse
// buttons, the pointer's moves while they can reach a widget, and the
// window's focus and minimising.
#pragma once

#include <SDL2/SDL.h>

#include <optional>

#include "core/Replay.h"

namespace zendrik {

// None for an event that cannot act on a game; moves only when
// PointerMatters.
std::optional<TReplayInput> ReplayInputOf(const SDL_Event& Event, bool PointerMatters);
SDL_Event EventOf(const TReplayInput& Input);

}  // namespace zendrik
