/*
 * Translates SDL mouse buttons, modifier keys and held buttons into the widgets' button and
 * shift-state values.
 */
#include "dlglib/WidgetInput.h"

namespace zendrik {

bool MouseButtonOf(Uint8 SDLButton, TMouseButton& Button) {
  switch (SDLButton) {
    case SDL_BUTTON_LEFT:
      Button = TMouseButton::mbLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      Button = TMouseButton::mbRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      Button = TMouseButton::mbMiddle;
      return true;
    default:
      // Button is left untouched here, so callers must check the result before using it.
      return false;
  }
}

TShiftState ShiftStateOf(SDL_Keymod Mod, Uint32 MouseButtons, int Clicks) {
  TShiftState Shift = 0;
  // SDL's KMOD_SHIFT, KMOD_ALT and KMOD_CTRL each cover both the left and the right key.
  if (Mod & KMOD_SHIFT) Shift |= ssShift;
  if (Mod & KMOD_ALT) Shift |= ssAlt;
  if (Mod & KMOD_CTRL) Shift |= ssCtrl;
  if (MouseButtons & SDL_BUTTON_LMASK) Shift |= ssLeft;
  if (MouseButtons & SDL_BUTTON_RMASK) Shift |= ssRight;
  if (MouseButtons & SDL_BUTTON_MMASK) Shift |= ssMiddle;
  // A triple click also counts as double.
  if (Clicks >= 2) Shift |= ssDouble;
  return Shift;
}

}  // namespace zendrik
