// The input reader: 36 states (up, down, left, right, buttons 1 to 32) fed
// by the keyboard through a table of Windows virtual-key codes, and by every
// game controller SDL knows, hot-plugged.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "support/Object.h"

namespace zendrik {

enum TDXInputState : int {
  isUp,
  isDown,
  isLeft,
  isRight,
  isButton1,
  isButton2,
  isButton3,
  isButton4,
  isButton32 = isButton1 + 31
};
constexpr int InputStateCount = 36;
using TDXInputStates = std::bitset<InputStateCount>;

// Up to three keys per state, 0 for none.
using TKeyAssign = std::array<uint8_t, 3>;
using TKeyAssignList = std::array<TKeyAssign, InputStateCount>;

// Windows virtual-key codes the game names.
enum TVirtualKey : uint8_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,  // Alt
  VK_PAUSE = 0x13,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_NUMPAD0 = 0x60,
  VK_F1 = 0x70,
  VK_LSHIFT = 0xA0,
  VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2,
  VK_RCONTROL = 0xA3,
  VK_LMENU = 0xA4,
  VK_RMENU = 0xA5
};

// The virtual-key code of an SDL key, 0 for a key Windows has no code for.
// Letters and digits follow the keyboard layout; the numeric pad gives its
// own codes.
uint8_t VirtualKeyOf(const SDL_Keysym& Key);

class TDXInput : public TObject {
 public:
  TDXInput();
  ~TDXInput() override;
  const char* ClassName() const override { return "TDXInput"; }

  // Controller axes are read on a scale of -Range .. Range; a direction is
  // set beyond the dead zone.
  static constexpr int AxisRange = 1000;
  static constexpr int DeadZone = 50;

  TKeyAssignList KeyAssigns{};
  bool KeyboardEnabled = true;
  bool JoystickEnabled = true;

  // Key state, controller hot-plugging and the window's focus, from SDL's
  // events; the owner hands every event over.
  void HandleEvent(const SDL_Event& Event);
  // Forms the states from all enabled devices; none while inactive.
  void Update();
  const TDXInputStates& States() const { return states_; }
  bool IsSet(TDXInputState State) const { return states_.test(static_cast<size_t>(State)); }

  // Reading stops while the window is inactive; deactivation also forgets
  // the keys held, since their releases go to another window.
  bool Active() const { return active_; }
  void SetActive(bool Value);
  bool KeyDown(uint8_t VirtualKey) const;
  // Every virtual key held, for a replay to start from the keys its game
  // started with.
  const std::bitset<256>& KeysDown() const { return keys_; }
  void SetKeysDown(const std::bitset<256>& Keys) { keys_ = Keys; }
  // Each reading of the controllers passes through here when set: a
  // recording keeps what the devices said, a replay answers what they said
  // then.
  std::function<TDXInputStates(const TDXInputStates& Read)> OnControllerStates;
  int ControllerCount() const { return static_cast<int>(controllers_.size()); }

  // Adds the game controller mappings of a file in SDL's gamecontrollerdb.txt
  // format (lines for other systems are skipped) besides SDL's own and those
  // of SDL_GAMECONTROLLERCONFIG, which SDL reads itself, and opens the
  // controllers they make known. Returns how many mappings were new; raises
  // Exception when the file cannot be read.
  int AddMappingsFromFile(const std::string& Path);

 private:
  void OpenController(int DeviceIndex);
  TDXInputStates ControllerStates() const;

  TDXInputStates states_;
  std::bitset<256> keys_;
  bool active_ = true;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace zendrik
