// A replay: everything that drove one game, from the click on Start until
// the game ended, so that the same program on the same game data plays it
// again exactly. This module alone reads and writes the file; its layout is
// described in docs/replay-format.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Exceptions.h"
#include "support/Sha256.h"

namespace zendrik {

constexpr uint16_t ReplayFormatVersion = 1;
constexpr const char* ReplayFileExtension = ".zrp";

// A damaged, truncated or foreign file, or one of a newer format.
class EReplayError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EReplayError"; }
};

// One input the window saw, as the file keeps it. Keys and buttons carry
// SDL2's numbers; the pointer is in the window's own 800 x 600 pixels.
enum class TReplayInputKind : uint8_t {
  KeyDown = 1,
  KeyUp,
  Text,
  MouseDown,
  MouseUp,
  MouseMove,
  FocusGained,
  FocusLost,
  Minimized,
  Restored,
};

struct TReplayInput {
  static constexpr size_t MaxText = 32;

  TReplayInputKind Kind = TReplayInputKind::KeyDown;
  int32_t Key = 0;         // key events: the key code
  uint16_t Scancode = 0;   // key events: the scan code
  uint16_t Modifiers = 0;  // key events: the modifier bits
  uint8_t Button = 0;      // button events
  int32_t X = 0, Y = 0;    // pointer events
  std::string Text;        // text events: UTF-8
  bool operator==(const TReplayInput&) const = default;
};

// One pass of the program's loop that did something: the inputs it handed
// over, then the timers (the frame among them) that were due at its time.
struct TReplayPass {
  uint64_t Time = 0;  // milliseconds since the click on Start
  std::vector<TReplayInput> Inputs;
  bool operator==(const TReplayPass&) const = default;
};

// The digest of the game's state after a frame; Pass is the pass whose
// timers ran that frame (kept by position in the file).
struct TReplayCheck {
  uint64_t Frame = 0;
  uint64_t Digest = 0;
  size_t Pass = 0;
  bool operator==(const TReplayCheck&) const = default;
};

// The game controllers' part of the input states from one reading of the
// input on (readings counted from 0 at the start).
struct TReplayControllers {
  uint64_t Reading = 0;
  uint64_t States = 0;
  size_t Pass = 0;
  bool operator==(const TReplayControllers&) const = default;
};

// The input as it stood when Start was clicked.
struct TReplayStart {
  std::array<uint8_t, 32> KeysDown{};  // one bit per virtual-key code
  bool InputActive = true;
  bool WindowActive = true;
  uint8_t MouseButtons = 0;  // SDL's button mask
  bool operator==(const TReplayStart&) const = default;
};

struct TReplayHeader {
  static constexpr size_t MaxName = 64;

  std::string ProgramVersion;
  TSha256Digest DataDigest{};
  uint32_t Seed = 0;
  bool Trainer = false;  // the cheat keys were on
  int64_t Date = 0;      // seconds since 1970, UTC
  std::string PlayerName;
  TReplayStart Start;
  bool operator==(const TReplayHeader&) const = default;
};

enum class TGameEnding : uint8_t { GameOver = 0, Victory = 1, Left = 2 };

struct TReplayResult {
  int32_t Score = 0, Level = 0, Stage = 0, Lives = 0;
  TGameEnding Ending = TGameEnding::GameOver;
  bool Cheated = false;
  uint64_t Frames = 0;
  bool operator==(const TReplayResult&) const = default;
};

// "score 1200, level 1, stage 3, lives 0, game over" (", cheats" when used).
std::string ResultText(const TReplayResult& Result);
// The result such a line gives (without its frame count), or none.
std::optional<TReplayResult> ParseResultText(std::string_view Text);

struct TReplay {
  TReplayHeader Header;
  std::vector<TReplayPass> Passes;
  std::vector<TReplayCheck> Checks;
  std::vector<TReplayControllers> Controllers;
  TReplayResult Result;
  bool operator==(const TReplay&) const = default;
};

// The file's bytes.
std::string WriteReplay(const TReplay& Replay);
// Raises EReplayError with a one-line reason for anything but a whole file
// of this format version or an older one.
TReplay ReadReplay(std::string_view Bytes);
// Only the header, for a look at whose game it is: the file's digest is
// checked, its stream is not unpacked.
TReplayHeader ReadReplayHeader(std::string_view Bytes);
// Reads a file from disk; EReplayError also for a file that cannot be read.
TReplay LoadReplay(const std::string& Path);

}  // namespace zendrik
