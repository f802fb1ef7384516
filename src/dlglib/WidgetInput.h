// What the owner of the widgets hands them, read from SDL's events: the
// mouse button, the shift state, and typed text as whole characters (one
// KeyPress each, see DecodeUtf8). Key codes come from VirtualKeyOf.
#pragma once

#include <SDL2/SDL.h>

#include "dlglib/Widget.h"

namespace zendrik {

// Left, right or middle; false for the other buttons, which widgets ignore.
bool MouseButtonOf(Uint8 SDLButton, TMouseButton& Button);

// The modifier keys (SDL_GetModState) and the mouse buttons held
// (SDL_GetMouseState's mask); Clicks of 2 or more mark a double click.
TShiftState ShiftStateOf(SDL_Keymod Mod, Uint32 MouseButtons, int Clicks = 1);

}  // namespace zendrik
