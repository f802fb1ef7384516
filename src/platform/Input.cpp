/*
 * Translates SDL keyboard events into Windows virtual-key codes and keeps a 256-bit set of the
 * keys held, and keeps the open game controllers keyed by their joystick instance ID. HandleEvent
 * must see every SDL event, since it tracks key presses, controller arrival and removal, and
 * window focus. Update, called once per frame, rebuilds the state set. It ORs in each state whose
 * assigned key is held and the directions and buttons of every controller, passed through
 * OnControllerStates when that is set. States and IsSet then read the result.
 */
#include "platform/Input.h"

#include <algorithm>
#include <filesystem>

#include "support/Exceptions.h"

namespace zendrik {

uint8_t VirtualKeyOf(const SDL_Keysym& Key) {
  const SDL_Keycode Sym = Key.sym;
  // Letters and digits are matched by keycode, so they follow the active layout, and are checked
  // before any scancode.
  if (Sym >= SDLK_a && Sym <= SDLK_z) return static_cast<uint8_t>('A' + (Sym - SDLK_a));
  if (Sym >= SDLK_0 && Sym <= SDLK_9) return static_cast<uint8_t>('0' + (Sym - SDLK_0));
  // The numeric pad by position, whatever Num Lock says.
  switch (Key.scancode) {
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1:
      return VK_NUMPAD0 + 1;
    case SDL_SCANCODE_KP_2:
      return VK_NUMPAD0 + 2;
    case SDL_SCANCODE_KP_3:
      return VK_NUMPAD0 + 3;
    case SDL_SCANCODE_KP_4:
      return VK_NUMPAD0 + 4;
    case SDL_SCANCODE_KP_5:
      return VK_NUMPAD0 + 5;
    case SDL_SCANCODE_KP_6:
      return VK_NUMPAD0 + 6;
    case SDL_SCANCODE_KP_7:
      return VK_NUMPAD0 + 7;
    case SDL_SCANCODE_KP_8:
      return VK_NUMPAD0 + 8;
    case SDL_SCANCODE_KP_9:
      return VK_NUMPAD0 + 9;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 0x6A;
    case SDL_SCANCODE_KP_PLUS:
      return 0x6B;
    case SDL_SCANCODE_KP_MINUS:
      return 0x6D;
    case SDL_SCANCODE_KP_PERIOD:
      return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE:
      return 0x6F;
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    default:
      break;
  }
  if (Sym >= SDLK_F1 && Sym <= SDLK_F12) return static_cast<uint8_t>(VK_F1 + (Sym - SDLK_F1));
  // F13 to F24 continue straight after F12: F13 gives VK_F1 + 12.
  if (Sym >= SDLK_F13 && Sym <= SDLK_F24)
    return static_cast<uint8_t>(VK_F1 + 12 + (Sym - SDLK_F13));
  // Both Return keycodes give VK_RETURN, and both equals and plus share one code.
  switch (Sym) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_CLEAR:
      return 0x0C;
    case SDLK_RETURN:
      return VK_RETURN;
    case SDLK_RETURN2:
      return VK_RETURN;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return 0x14;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return 0x21;
    case SDLK_PAGEDOWN:
      return 0x22;
    case SDLK_END:
      return 0x23;
    case SDLK_HOME:
      return 0x24;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_SELECT:
      return 0x29;
    case SDLK_EXECUTE:
      return 0x2B;
    case SDLK_PRINTSCREEN:
      return 0x2C;
    case SDLK_INSERT:
      return 0x2D;
    case SDLK_DELETE:
      return 0x2E;
    case SDLK_HELP:
      return 0x2F;
    case SDLK_LGUI:
      return 0x5B;
    case SDLK_RGUI:
      return 0x5C;
    case SDLK_APPLICATION:
      return 0x5D;
    case SDLK_SLEEP:
      return 0x5F;
    case SDLK_NUMLOCKCLEAR:
      return 0x90;
    case SDLK_SCROLLLOCK:
      return 0x91;
    case SDLK_LSHIFT:
      return VK_LSHIFT;
    case SDLK_RSHIFT:
      return VK_RSHIFT;
    case SDLK_LCTRL:
      return VK_LCONTROL;
    case SDLK_RCTRL:
      return VK_RCONTROL;
    case SDLK_LALT:
      return VK_LMENU;
    case SDLK_RALT:
      return VK_RMENU;
    case SDLK_AC_BACK:
      return 0xA6;
    case SDLK_AC_FORWARD:
      return 0xA7;
    case SDLK_AC_REFRESH:
      return 0xA8;
    case SDLK_AC_STOP:
      return 0xA9;
    case SDLK_AC_SEARCH:
      return 0xAA;
    case SDLK_AC_BOOKMARKS:
      return 0xAB;
    case SDLK_AC_HOME:
      return 0xAC;
    case SDLK_MUTE:
      return 0xAD;
    case SDLK_VOLUMEDOWN:
      return 0xAE;
    case SDLK_VOLUMEUP:
      return 0xAF;
    case SDLK_AUDIONEXT:
      return 0xB0;
    case SDLK_AUDIOPREV:
      return 0xB1;
    case SDLK_AUDIOSTOP:
      return 0xB2;
    case SDLK_AUDIOPLAY:
      return 0xB3;
    case SDLK_MAIL:
      return 0xB4;
    case SDLK_MEDIASELECT:
      return 0xB5;
    case SDLK_COMPUTER:
      return 0xB6;
    case SDLK_CALCULATOR:
      return 0xB7;
    case SDLK_SEMICOLON:
      return 0xBA;
    case SDLK_EQUALS:
      return 0xBB;
    case SDLK_PLUS:
      return 0xBB;
    case SDLK_COMMA:
      return 0xBC;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_PERIOD:
      return 0xBE;
    case SDLK_SLASH:
      return 0xBF;
    case SDLK_BACKQUOTE:
      return 0xC0;
    case SDLK_LEFTBRACKET:
      return 0xDB;
    case SDLK_BACKSLASH:
      return 0xDC;
    case SDLK_RIGHTBRACKET:
      return 0xDD;
    case SDLK_QUOTE:
      return 0xDE;
    case SDLK_LESS:
      return 0xE2;
    default:
      break;
  }
  // Keys of other layouts by their position on a US keyboard.
  switch (Key.scancode) {
    case SDL_SCANCODE_SEMICOLON:
      return 0xBA;
    case SDL_SCANCODE_EQUALS:
      return 0xBB;
    case SDL_SCANCODE_COMMA:
      return 0xBC;
    case SDL_SCANCODE_MINUS:
      return 0xBD;
    case SDL_SCANCODE_PERIOD:
      return 0xBE;
    case SDL_SCANCODE_SLASH:
      return 0xBF;
    case SDL_SCANCODE_GRAVE:
      return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
      return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0xDD;
    case SDL_SCANCODE_APOSTROPHE:
      return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 0xE2;
    default:
      return 0;
  }
}

TDXInput::TDXInput() {
  // Throws before any controller is opened, so a failed start leaves nothing to close.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    throw Exception(Format("Cannot start the game controller system: %s", SDL_GetError()));
  }
  // Devices that SDL does not recognise as game controllers are skipped inside OpenController.
  for (int I = 0; I < SDL_NumJoysticks(); ++I) OpenController(I);
}

TDXInput::~TDXInput() {
  // Every controller is closed before the subsystem that owns them is shut down.
  for (auto& Entry : controllers_) SDL_GameControllerClose(Entry.second);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int TDXInput::AddMappingsFromFile(const std::string& Path) {
  // SDL takes a folder for a file of endless size; it never gets that far.
  std::error_code Ec;
  // Filesystem errors go into Ec, and exists then reports false. Only an existing non-file is
  // refused here; a missing path goes on to SDL, which fails and is reported below.
  if (std::filesystem::exists(Path, Ec) && !std::filesystem::is_regular_file(Path, Ec)) {
    throw Exception(
        Format("Cannot read the game controller mappings %s: not a file", Path.c_str()));
  }
  const int Added = SDL_GameControllerAddMappingsFromFile(Path.c_str());
  if (Added < 0) {
    throw Exception(Format("Cannot read the game controller mappings %s: %s", Path.c_str(),
                           SDL_GetError()));
  }
  // Joysticks present before their mapping came are controllers now.
  for (int I = 0; I < SDL_NumJoysticks(); ++I) OpenController(I);
  return Added;
}

void TDXInput::OpenController(int DeviceIndex) {
  if (!SDL_IsGameController(DeviceIndex)) return;
  // The map is keyed by instance ID, not device index, because removal events name the instance ID
  // while arrival events name the device index.
  const SDL_JoystickID Id = SDL_JoystickGetDeviceInstanceID(DeviceIndex);
  if (controllers_.count(Id)) return;  // already open: SDL also reports devices present at start
  // A controller that fails to open is left out without an error.
  if (SDL_GameController* Controller = SDL_GameControllerOpen(DeviceIndex)) {
    controllers_[Id] = Controller;
  }
}

void TDXInput::HandleEvent(const SDL_Event& Event) {
  switch (Event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Keys without a code (0) are ignored. A press while inactive records the key as up, and a
      // release always clears it.
      if (const uint8_t Key = VirtualKeyOf(Event.key.keysym)) {
        keys_.set(Key, Event.type == SDL_KEYDOWN && active_);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(Event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto It = controllers_.find(Event.cdevice.which);
      if (It != controllers_.end()) {
        SDL_GameControllerClose(It->second);
        controllers_.erase(It);
      }
      break;
    }
    case SDL_WINDOWEVENT:
      if (Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetActive(true);
      if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetActive(false);
      break;
    default:
      break;
  }
}

void TDXInput::SetActive(bool Value) {
  // Repeating the current value does nothing, so only a real loss of focus clears the held keys
  // and states.
  if (Value == active_) return;
  active_ = Value;
  if (!active_) {
    keys_.reset();
    states_.reset();
  }
}

bool TDXInput::KeyDown(uint8_t VirtualKey) const {
  switch (VirtualKey) {
    case 0:
      return false;
    // The generic modifier codes stand for either side.
    case VK_SHIFT:
      return keys_[VK_LSHIFT] || keys_[VK_RSHIFT];
    case VK_CONTROL:
      return keys_[VK_LCONTROL] || keys_[VK_RCONTROL];
    case VK_MENU:
      return keys_[VK_LMENU] || keys_[VK_RMENU];
    default:
      return keys_[VirtualKey];
  }
}

TDXInputStates TDXInput::ControllerStates() const {
  TDXInputStates Result;
  // Maps SDL's -32768..32767 onto about -1000..1000. Example: raw 1700 gives 1700 * 1000 / 32767 =
  // 51, past the dead zone of 50, while -32768 truncates to -1000.
  auto Scaled = [](Sint16 Value) { return Value * AxisRange / 32767; };
  for (const auto& Entry : controllers_) {
    SDL_GameController* Pad = Entry.second;
    const int X = Scaled(SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX));
    const int Y = Scaled(SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTY));
    auto Pressed = [Pad](SDL_GameControllerButton Button) {
      return SDL_GameControllerGetButton(Pad, Button) != 0;
    };
    // Each state is set if any controller sets it; stick and pad both count.
    if (Y < -DeadZone || Pressed(SDL_CONTROLLER_BUTTON_DPAD_UP)) Result.set(isUp);
    if (Y > DeadZone || Pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) Result.set(isDown);
    if (X < -DeadZone || Pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) Result.set(isLeft);
    if (X > DeadZone || Pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) Result.set(isRight);
    // The other buttons in SDL's order: A, B, X, Y, back, guide, start, ...
    int State = isButton1;
    // Stops after button 32 even when SDL defines more.
    for (int Button = 0; Button < SDL_CONTROLLER_BUTTON_MAX && State <= isButton32; ++Button) {
      // The pad's four buttons already gave the directions, so they take no button number. The
      // buttons after them move down four places to keep the numbers consecutive.
      if (Button >= SDL_CONTROLLER_BUTTON_DPAD_UP && Button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
        continue;
      }
      if (Pressed(static_cast<SDL_GameControllerButton>(Button)))
        Result.set(static_cast<size_t>(State));
      ++State;
    }
  }
  return Result;
}

void TDXInput::Update() {
  // Cleared first, so a state lasts only for the frame in which its key or button is held.
  states_.reset();
  if (!active_) return;
  if (KeyboardEnabled) {
    for (int State = 0; State < InputStateCount; ++State) {
      for (uint8_t Key : KeyAssigns[static_cast<size_t>(State)]) {
        // Unused entries of 0 never match, since KeyDown(0) is false.
        if (KeyDown(Key)) states_.set(static_cast<size_t>(State));
      }
    }
  }
  TDXInputStates Controllers;
  if (JoystickEnabled && !controllers_.empty()) {
    // Refreshes the controller readings before they are read, and only when a controller is open.
    SDL_GameControllerUpdate();
    Controllers = ControllerStates();
  }
  // The hook is called even when no controller was read and the set is empty. This lets a replay
  // supply recorded states on a machine without controllers or with joysticks disabled.
  states_ |= OnControllerStates ? OnControllerStates(Controllers) : Controllers;
}

}  // namespace zendrik
