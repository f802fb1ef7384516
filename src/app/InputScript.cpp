/*
 * Reads a timed input script into SDL events sorted by frame, so scripted runs feed the program
 * the same event types as real devices. Each line is split into words. Key, text and mouse lines
 * each go to their own builder, which checks its fields and fails with the line number. The
 * single-event builders at the end are also used outside scripts.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/Exceptions.h"

namespace zendrik {

namespace {

[[noreturn]] void Fail(int Line, const std::string& Why) {
  throw EConvertError(Format("script line %d: %s", Line, Why.c_str()));
}

SDL_Event NamedKeyEvent(bool Down, const std::string& Name, int Line) {
  const SDL_Keycode Key = SDL_GetKeyFromName(Name.c_str());
  if (Key == SDLK_UNKNOWN) Fail(Line, "unknown key '" + Name + "'");
  return KeyEvent(Down, Key);
}

SDL_Event ScriptTextEvent(const std::string& Text, int Line) {
  // SDL's text field is 32 bytes and needs a terminator, so a line may carry 1 to 31 bytes.
  if (Text.empty() || Text.size() >= sizeof(SDL_TextInputEvent::text)) {
    Fail(Line, "text must hold 1 to 31 bytes");
  }
  return TextEvent(Text);
}

SDL_Event ScriptMouseEvent(const std::string& Kind, std::istringstream& Words, int Line) {
  int X, Y;
  if (!(Words >> X >> Y)) Fail(Line, "mouse events need X and Y");
  if (Kind == "move") return MouseMoveEvent(X, Y);
  if (Kind != "down" && Kind != "up") Fail(Line, "mouse events are down, up or move");
  std::string Name = "left";
  // If no button name follows, the failed read leaves "left" in place, so a bare "mouse down X Y"
  // means the left button.
  Words >> Name;
  uint8_t Button = 0;
  if (Name == "left") {
    Button = SDL_BUTTON_LEFT;
  } else if (Name == "right") {
    Button = SDL_BUTTON_RIGHT;
  } else if (Name == "middle") {
    Button = SDL_BUTTON_MIDDLE;
  } else {
    Fail(Line, "unknown mouse button '" + Name + "'");
  }
  return MouseButtonEvent(Kind == "down", X, Y, Button);
}

}  // namespace

std::vector<TScriptEvent> ParseInputScript(const std::string& Text) {
  std::vector<TScriptEvent> Events;
  std::istringstream Lines(Text);
  std::string LineText;
  for (int Line = 1; std::getline(Lines, LineText); ++Line) {
    // Files with CRLF line endings lose the '\r', since LoadInputScript reads bytes unchanged.
    if (!LineText.empty() && LineText.back() == '\r') LineText.pop_back();
    const size_t First = LineText.find_first_not_of(" \t");
    if (First == std::string::npos || LineText[First] == '#') continue;
    std::istringstream Words(LineText);
    TScriptEvent Scripted;
    std::string Device, Kind;
    if (!(Words >> Scripted.Frame >> Device)) Fail(Line, "expected FRAME and an event");
    if (Device == "key") {
      std::string Name;
      Words >> Kind >> std::ws;
      // The key name is the rest of the line, so names with blanks such as "Left Ctrl" work.
      std::getline(Words, Name);
      if (Kind != "down" && Kind != "up") Fail(Line, "key events are down or up");
      Scripted.Event = NamedKeyEvent(Kind == "down", Name, Line);
    } else if (Device == "text") {
      std::string Typed;
      // Only one blank is skipped, so any further leading blanks are part of the typed text.
      Words.get();  // the one blank before the text
      std::getline(Words, Typed);
      Scripted.Event = ScriptTextEvent(Typed, Line);
    } else if (Device == "mouse") {
      Words >> Kind;
      Scripted.Event = ScriptMouseEvent(Kind, Words, Line);
    } else {
      Fail(Line, "unknown event '" + Device + "'");
    }
    Events.push_back(Scripted);
  }
  // A stable sort keeps events that share a frame in file order.
  std::stable_sort(Events.begin(), Events.end(),
                   [](const TScriptEvent& A, const TScriptEvent& B) { return A.Frame < B.Frame; });
  return Events;
}

SDL_Event KeyEvent(bool Down, SDL_Keycode Key) {
  SDL_Event Event{};
  Event.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
  Event.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
  Event.key.keysym.sym = Key;
  Event.key.keysym.scancode = SDL_GetScancodeFromKey(Key);
  return Event;
}

SDL_Event TextEvent(const std::string& Text) {
  SDL_Event Event{};
  Event.type = SDL_TEXTINPUT;
  // The zero-initialised event keeps a terminator after at most 31 copied bytes. Longer text is
  // cut there.
  std::memcpy(Event.text.text, Text.data(), std::min(Text.size(), sizeof Event.text.text - 1));
  return Event;
}

SDL_Event MouseButtonEvent(bool Down, int X, int Y, uint8_t Button) {
  SDL_Event Event{};
  Event.type = Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  Event.button.state = Down ? SDL_PRESSED : SDL_RELEASED;
  Event.button.x = X;
  Event.button.y = Y;
  Event.button.button = Button;
  return Event;
}

SDL_Event MouseMoveEvent(int X, int Y) {
  SDL_Event Event{};
  Event.type = SDL_MOUSEMOTION;
  Event.motion.x = X;
  Event.motion.y = Y;
  return Event;
}

std::vector<TScriptEvent> LoadInputScript(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw EFOpenError(Format("Cannot open the script %s", Path.c_str()));
  std::ostringstream Text;
  Text << In.rdbuf();
  return ParseInputScript(Text.str());
}

}  // namespace zendrik
