/*
 * Converts between SDL events and the inputs a replay stores, in both directions. ReplayInputOf
 * keeps keys, text, mouse buttons, pointer moves when asked, and the four window events listed in
 * WindowInputs, and returns nothing for any other event. EventOf rebuilds an SDL event from a
 * stored input. Both directions use the one WindowInputs table, so a window event maps to its kind
 * and back to the same event.
 */
#include "app/ReplayInput.h"

#include <algorithm>
#include <cstring>

namespace zendrik {

namespace {

// The window's events a recording keeps, each with its kind of input.
constexpr struct {
  SDL_WindowEventID Event;
  TReplayInputKind Kind;
} WindowInputs[] = {
    {SDL_WINDOWEVENT_FOCUS_GAINED, TReplayInputKind::FocusGained},
    {SDL_WINDOWEVENT_FOCUS_LOST, TReplayInputKind::FocusLost},
    {SDL_WINDOWEVENT_MINIMIZED, TReplayInputKind::Minimized},
    {SDL_WINDOWEVENT_RESTORED, TReplayInputKind::Restored},
};

}  // namespace

std::optional<TReplayInput> ReplayInputOf(const SDL_Event& Event, bool PointerMatters) {
  TReplayInput Input;
  switch (Event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Symbol, scancode and modifiers are all kept. The scancode is narrowed to 16 bits for
      // storage.
      Input.Kind = Event.type == SDL_KEYDOWN ? TReplayInputKind::KeyDown : TReplayInputKind::KeyUp;
      Input.Key = Event.key.keysym.sym;
      Input.Scancode = static_cast<uint16_t>(Event.key.keysym.scancode);
      Input.Modifiers = Event.key.keysym.mod;
      return Input;
    case SDL_TEXTINPUT:
      Input.Kind = TReplayInputKind::Text;
      Input.Text = Event.text.text;
      // Text longer than TReplayInput::MaxText bytes is cut to that length.
      Input.Text.resize(std::min(Input.Text.size(), TReplayInput::MaxText));
      return Input;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Input.Kind = Event.type == SDL_MOUSEBUTTONDOWN ? TReplayInputKind::MouseDown
                                                     : TReplayInputKind::MouseUp;
      Input.Button = Event.button.button;
      Input.X = Event.button.x;
      Input.Y = Event.button.y;
      return Input;
    case SDL_MOUSEMOTION:
      // Without PointerMatters, a move gives nothing, the same as any event that cannot act on a
      // game.
      if (!PointerMatters) return std::nullopt;
      Input.Kind = TReplayInputKind::MouseMove;
      Input.X = Event.motion.x;
      Input.Y = Event.motion.y;
      return Input;
    case SDL_WINDOWEVENT:
      // Only the four window events in the table are kept. Any other window event, such as a
      // resize, gives nothing.
      for (const auto& Window : WindowInputs) {
        if (Window.Event != Event.window.event) continue;
        Input.Kind = Window.Kind;
        return Input;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

SDL_Event EventOf(const TReplayInput& Input) {
  // The event is zero-initialised, so every field not set below is zero, such as the timestamp or
  // the window id. For text this leaves a terminating zero after the copied bytes.
  SDL_Event Event{};
  switch (Input.Kind) {
    case TReplayInputKind::KeyDown:
    case TReplayInputKind::KeyUp:
      Event.type = Input.Kind == TReplayInputKind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      // Key events carry both a type and a state, so both are set from the same kind.
      Event.key.state = Input.Kind == TReplayInputKind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      Event.key.keysym.sym = Input.Key;
      Event.key.keysym.scancode = static_cast<SDL_Scancode>(Input.Scancode);
      Event.key.keysym.mod = Input.Modifiers;
      break;
    case TReplayInputKind::Text:
      Event.type = SDL_TEXTINPUT;
      // At most one byte fewer than the buffer is copied, so the last byte stays zero even for a
      // stored text longer than SDL's buffer.
      std::memcpy(Event.text.text, Input.Text.data(),
                  std::min(Input.Text.size(), sizeof Event.text.text - 1));
      break;
    case TReplayInputKind::MouseDown:
    case TReplayInputKind::MouseUp:
      Event.type =
          Input.Kind == TReplayInputKind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      Event.button.button = Input.Button;
      Event.button.state = Input.Kind == TReplayInputKind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
      Event.button.x = Input.X;
      Event.button.y = Input.Y;
      break;
    case TReplayInputKind::MouseMove:
      Event.type = SDL_MOUSEMOTION;
      Event.motion.x = Input.X;
      Event.motion.y = Input.Y;
      break;
    case TReplayInputKind::FocusGained:
    case TReplayInputKind::FocusLost:
    case TReplayInputKind::Minimized:
    case TReplayInputKind::Restored:
      Event.type = SDL_WINDOWEVENT;
      // The kind is looked up in the same table ReplayInputOf used, so a stored FocusLost becomes
      // SDL_WINDOWEVENT_FOCUS_LOST again.
      for (const auto& Window : WindowInputs) {
        if (Window.Kind == Input.Kind) Event.window.event = Window.Event;
      }
      break;
  }
  return Event;
}

}  // namespace zendrik
