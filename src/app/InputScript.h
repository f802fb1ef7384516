// Timed input for scripted runs: each line of a script is one event and
// the frame before which it happens. Events are made as SDL's own, so the
// program handles them exactly as the keyboard's and the pointer's.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zendrik {

struct TScriptEvent {
  uint64_t Frame = 0;  // delivered once this many frames have been drawn
  SDL_Event Event{};
};

// Lines: "FRAME key down|up KEYNAME", "FRAME text TEXT",
// "FRAME mouse down|up X Y [left|right|middle]", "FRAME mouse move X Y";
// blank lines and lines starting with "#" are skipped. Key names are SDL's
// ("Return", "Left Ctrl", "A"). A wrong line raises EConvertError naming
// its number. Events come out in frame order, same frames in file order.
std::vector<TScriptEvent> ParseInputScript(const std::string& Text);
std::vector<TScriptEvent> LoadInputScript(const std::string& Path);

}  // namespace zendrik
