// The program's loop: hand SDL's events to the window, pump the timer
// queue (the frame timer among the others), then sleep until the next timer
// is due. In virtual time the clock moves one 10-ms tick per pass and
// nothing sleeps, so whole games run deterministically and fast.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/InputScript.h"
#include "app/RandomPlayer.h"
#include "dlglib/Widget.h"

namespace zendrik {

class TMainForm;
class TManualClock;

struct TRunOptions {
  TManualClock* VirtualClock = nullptr;  // virtual time when set
  std::optional<uint64_t> Frames;        // end after this many frames
  std::vector<TScriptEvent> Script;
  std::vector<std::pair<uint64_t, std::string>> Screenshots;
  // Print each change of the state, the menu screen, the caption, the open
  // dialog and the window's focus, and the resident memory every ten
  // game-seconds.
  bool Trace = false;
  std::optional<uint32_t> RandomPlayerSeed;  // a random player plays when set
};

class TApplication {
 public:
  TApplication(TMainForm& Form, TRunOptions Options);
  // Runs until the window ends; the program's exit status.
  int Run();

  // Ends the loop through the normal shut-down at the next pass; safe to
  // call from a signal handler.
  static void RequestStop();
  static void InstallSignalHandlers();

  // Hands one SDL event to the window's handlers.
  void Dispatch(const SDL_Event& Event);

 private:
  void DeliverScript();
  void DeliverRandomPlayer();
  void TakeScreenshots();
  void Wait();
  TShiftState ShiftState() const;
  void Trace();
  // One line of the trace for an event of the window.
  void TraceEvent(const char* What);

  TMainForm& form_;
  TRunOptions options_;
  size_t nextScripted_ = 0;
  std::optional<TRandomPlayer> randomPlayer_;
  int tracedState_ = -1;
  int tracedScreen_ = 0;
  uint64_t tracedFrame_ = 0;
  std::string tracedCaption_;
  bool tracedDialog_ = false;
};

}  // namespace zendrik
