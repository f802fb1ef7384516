// What the player's control reads each frame: six input states, whatever
// keys or controller produce them.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace zendrik {

enum class TInputState : uint8_t { Up, Down, Left, Right, Button1, Button2 };

// A set of input states, one bit each.
class TInputStates {
 public:
  constexpr TInputStates() = default;
  constexpr TInputStates(std::initializer_list<TInputState> States) {
    for (TInputState State : States) Include(State);
  }
  constexpr bool Contains(TInputState State) const { return (bits_ & Bit(State)) != 0; }
  constexpr void Include(TInputState State) { bits_ |= Bit(State); }
  bool operator==(const TInputStates&) const = default;

 private:
  static constexpr uint8_t Bit(TInputState State) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(State));
  }
  uint8_t bits_ = 0;
};

// A source of the current input states (the keyboard and joystick reader in
// play, a script in tests).
class TPlayerInput {
 public:
  virtual ~TPlayerInput() = default;
  virtual TInputStates States() const = 0;
};

}  // namespace zendrik
