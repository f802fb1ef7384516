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

// Single events as SDL makes them, for scripted and generated input. Text
// holds 1 to 31 bytes.
SDL_Event KeyEvent(bool Down, SDL_Keycode Key);
SDL_Event TextEvent(const std::string& Text);
SDL_Event MouseButtonEvent(bool Down, int X, int Y, uint8_t Button);
SDL_Event MouseMoveEvent(int X, int Y);

}  // namespace zendrik
