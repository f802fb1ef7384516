/*
 * Drives the game with seeded random input: each call to Next looks at the form's state and
 * returns the SDL events for the coming frame. Keys pressed through Hold stay in held_ until their
 * release frame, and ReleaseDue lets them up. quietUntil_ blocks new actions until an earlier one
 * has had time to act. On a menu the player leaves it or clicks Start, it answers any dialog, and
 * in play it draws moves, fire, pauses and, with cheats on, cheat keys by chance.
 */
#include "app/RandomPlayer.h"

#include <algorithm>

#include "app/InputScript.h"
#include "app/MainForm.h"
#include "dlglib/Button.h"
#include "dlglib/Dialog.h"

namespace zendrik {

// The modifier goes down before the key and up after it, so the window sees the key while the
// modifier is held: Ctrl down, Q down, Q up, Ctrl up.
void TRandomPlayer::Tap(std::vector<SDL_Event>& Events, SDL_Keycode Key, SDL_Keycode Modifier) {
  if (Modifier != SDLK_UNKNOWN) Events.push_back(KeyEvent(true, Modifier));
  Events.push_back(KeyEvent(true, Key));
  Events.push_back(KeyEvent(false, Key));
  if (Modifier != SDLK_UNKNOWN) Events.push_back(KeyEvent(false, Modifier));
}

void TRandomPlayer::Hold(std::vector<SDL_Event>& Events, SDL_Keycode Key, uint64_t Frame,
                         int Frames) {
  // A key already held is not pressed again, and its first release frame stands.
  const bool Down = std::any_of(held_.begin(), held_.end(),
                                [Key](const THeld& Held) { return Held.Key == Key; });
  if (Down) return;
  Events.push_back(KeyEvent(true, Key));
  // ReleaseDue lets it up at the first Next whose frame reaches this one: pressed at frame 100 for
  // 30 frames, it is released at frame 130 or later.
  held_.push_back({Key, Frame + static_cast<uint64_t>(Frames)});
}

// With All set, every held key is let up whatever its time. Otherwise only the keys that are due
// are let up. erase returns the following element, so the loop advances only when nothing is
// erased.
void TRandomPlayer::ReleaseDue(std::vector<SDL_Event>& Events, uint64_t Frame, bool All) {
  for (auto Held = held_.begin(); Held != held_.end();) {
    if (All || Held->ReleaseAt <= Frame) {
      Events.push_back(KeyEvent(false, Held->Key));
      Held = held_.erase(Held);
    } else {
      ++Held;
    }
  }
}

std::vector<SDL_Event> TRandomPlayer::Next(const TMainForm& Form) {
  std::vector<SDL_Event> Events;
  const uint64_t Frame = Form.FrameNumber;
  const bool InPlay = Form.GameState == gsPlaying || Form.GameState == gsPaused;
  // Outside play, or under a dialog, every key is let up at once so none stays down into a menu or
  // dialog. Releases come before the quiet check, so they still happen during a quiet spell.
  ReleaseDue(Events, Frame, !InPlay || Form.Dialog != nullptr);
  if (Frame < quietUntil_) return Events;
  if (Form.Dialog) {
    AnswerDialog(Events, Form);
  } else if (Form.GameState == gsMenu) {
    // Any menu screen but the first is left with escape.
    if (Form.MenuScreen != 0) {
      Tap(Events, SDLK_ESCAPE);
    } else if (Chance(4)) {
      Tap(Events, SDLK_ESCAPE);  // the leave dialog, cancelled when it shows
    } else {
      // The Start button.
      const TDXImageButton& Start = *Form.MainMenuButtons.front();
      // The click lands at the button's centre: a button with left 100 and width 40 gives X 120.
      // The move comes first, so the press finds the pointer already over the button.
      const int X = Start.Left() + Start.Width / 2, Y = Start.Top() + Start.Height / 2;
      Events.push_back(MouseMoveEvent(X, Y));
      Events.push_back(MouseButtonEvent(true, X, Y, SDL_BUTTON_LEFT));
      Events.push_back(MouseButtonEvent(false, X, Y, SDL_BUTTON_LEFT));
    }
    // Fifty frames pass before the menu is acted on again, whichever of the three actions was
    // taken.
    quietUntil_ = Frame + 50;
  } else if (InPlay) {
    Play(Events, Form);
  }
  return Events;
}

void TRandomPlayer::AnswerDialog(std::vector<SDL_Event>& Events, const TMainForm& Form) {
  // Only a TDXDialog2 gets a typed name. Any other dialog is closed with escape.
  if (dynamic_cast<const TDXDialog2*>(Form.Dialog.get())) {
    // The name dialog: a name, then enter.
    Events.push_back(TextEvent(Chance(2) ? "Soak" : "R\xC3\xA9my"));
    Tap(Events, SDLK_RETURN);
  } else {
    // Leave, send the result: no.
    Tap(Events, SDLK_ESCAPE);
  }
  // A fresh wait of 5 to 40 frames is drawn for each answer.
  quietUntil_ = Form.FrameNumber + static_cast<uint64_t>(Between(5, 40));
}

void TRandomPlayer::Play(std::vector<SDL_Event>& Events, const TMainForm& Form) {
  const uint64_t Frame = Form.FrameNumber;
  // While paused the player only unpauses, about once in 60 frames, and holds no new keys.
  if (Form.GameState == gsPaused) {
    if (Chance(60)) Tap(Events, SDLK_p);
    return;
  }
  static constexpr SDL_Keycode Moves[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
  // Each frame has a 1 in 8 chance to hold an arrow for 5 to 60 frames. A draw of an arrow that is
  // already down does nothing.
  if (Chance(8)) Hold(Events, Moves[Between(0, 3)], Frame, Between(5, 60));
  if (Chance(10)) Hold(Events, SDLK_SPACE, Frame, Between(10, 120));
  if (Chance(400)) Tap(Events, SDLK_LSHIFT);  // the other weapon
  if (Chance(2000)) Tap(Events, SDLK_p);
  if (Chance(3000)) Tap(Events, SDLK_ESCAPE);  // the leave dialog, then no
  // Cheat keys come only when cheats are enabled, about once in 300 frames. One in three of these
  // uses Alt with one of its three keys, and the rest use Ctrl with one of eight.
  if (Form.CheatsEnabled && Chance(300)) {
    static constexpr SDL_Keycode CtrlCheats[] = {SDLK_q, SDLK_w, SDLK_r, SDLK_l,
                                                 SDLK_h, SDLK_k, SDLK_n, SDLK_g};
    static constexpr SDL_Keycode AltCheats[] = {SDLK_d, SDLK_l, SDLK_h};
    if (Chance(3)) {
      Tap(Events, AltCheats[Between(0, 2)], SDLK_LALT);
    } else {
      Tap(Events, CtrlCheats[Between(0, 7)], SDLK_LCTRL);
    }
  }
}

}  // namespace zendrik
