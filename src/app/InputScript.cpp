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

SDL_Event KeyEvent(bool Down, const std::string& Name, int Line) {
  const SDL_Keycode Key = SDL_GetKeyFromName(Name.c_str());
  if (Key == SDLK_UNKNOWN) Fail(Line, "unknown key '" + Name + "'");
  SDL_Event Event{};
  Event.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
  Event.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
  Event.key.keysym.sym = Key;
  Event.key.keysym.scancode = SDL_GetScancodeFromKey(Key);
  return Event;
}

SDL_Event TextEvent(const std::string& Text, int Line) {
  SDL_Event Event{};
  if (Text.empty() || Text.size() >= sizeof Event.text.text) {
    Fail(Line, "text must hold 1 to 31 bytes");
  }
  Event.type = SDL_TEXTINPUT;
  std::memcpy(Event.text.text, Text.data(), Text.size());
  return Event;
}

SDL_Event MouseEvent(const std::string& Kind, std::istringstream& Words, int Line) {
  int X, Y;
  if (!(Words >> X >> Y)) Fail(Line, "mouse events need X and Y");
  SDL_Event Event{};
  if (Kind == "move") {
    Event.type = SDL_MOUSEMOTION;
    Event.motion.x = X;
    Event.motion.y = Y;
    return Event;
  }
  if (Kind != "down" && Kind != "up") Fail(Line, "mouse events are down, up or move");
  std::string Button = "left";
  Words >> Button;
  Event.type = Kind == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  Event.button.state = Kind == "down" ? SDL_PRESSED : SDL_RELEASED;
  Event.button.x = X;
  Event.button.y = Y;
  if (Button == "left") {
    Event.button.button = SDL_BUTTON_LEFT;
  } else if (Button == "right") {
    Event.button.button = SDL_BUTTON_RIGHT;
  } else if (Button == "middle") {
    Event.button.button = SDL_BUTTON_MIDDLE;
  } else {
    Fail(Line, "unknown mouse button '" + Button + "'");
  }
  return Event;
}

}  // namespace

std::vector<TScriptEvent> ParseInputScript(const std::string& Text) {
  std::vector<TScriptEvent> Events;
  std::istringstream Lines(Text);
  std::string LineText;
  for (int Line = 1; std::getline(Lines, LineText); ++Line) {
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
      std::getline(Words, Name);
      if (Kind != "down" && Kind != "up") Fail(Line, "key events are down or up");
      Scripted.Event = KeyEvent(Kind == "down", Name, Line);
    } else if (Device == "text") {
      std::string Typed;
      Words.get();  // the one blank before the text
      std::getline(Words, Typed);
      Scripted.Event = TextEvent(Typed, Line);
    } else if (Device == "mouse") {
      Words >> Kind;
      Scripted.Event = MouseEvent(Kind, Words, Line);
    } else {
      Fail(Line, "unknown event '" + Device + "'");
    }
    Events.push_back(Scripted);
  }
  std::stable_sort(Events.begin(), Events.end(),
                   [](const TScriptEvent& A, const TScriptEvent& B) { return A.Frame < B.Frame; });
  return Events;
}

std::vector<TScriptEvent> LoadInputScript(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw EFOpenError(Format("Cannot open the script %s", Path.c_str()));
  std::ostringstream Text;
  Text << In.rdbuf();
  return ParseInputScript(Text.str());
}

}  // namespace zendrik
