// The program's loop: hand SDL's events to the window, pump the timer
// queue (the frame timer among the others), then sleep until the next timer
// is due. The game's clock stands still within a pass, so whatever a pass
// does happens at one time. In virtual time the clock moves one 10-ms tick
// per pass and nothing sleeps, so whole games run deterministically and
// fast.
//
// The loop also records every game as a replay (the passes that did
// something, with their inputs) and plays replays again: watched at the
// pace they were played, or verified headless as fast as the machine allows.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/InputScript.h"
#include "app/RandomPlayer.h"
#include "app/ReplayPlayback.h"
#include "app/ReplayRecorder.h"
#include "core/Replay.h"
#include "dlglib/Widget.h"
#include "support/Clock.h"

namespace zendrik {

class TMainForm;
class TManualClock;

struct TRunOptions {
  // The game's clock, installed as the main clock: set from the system's
  // clock at the start of each pass, or moved one tick per pass in virtual
  // time.
  TManualClock* Clock = nullptr;
  bool VirtualTime = false;
  std::optional<uint64_t> Frames;        // end after this many frames
  std::vector<TScriptEvent> Script;
  std::vector<std::pair<uint64_t, std::string>> Screenshots;
  // Print each change of the state, the menu screen, the caption, the
  // window's title, the open dialog and the window's focus, and the resident
  // memory every ten game-seconds.
  bool Trace = false;
  std::optional<uint32_t> RandomPlayerSeed;  // a random player plays when set
  // A replay to watch once the menu is up; the program ends with it.
  std::optional<TReplay> Replay;
  // Verify Replay instead: headless, no sleeping, one line of result.
  bool VerifyReplay = false;
};

// Checks that this program can play Replay: one line of why not, or empty.
std::string ReplayRefusal(const TReplay& Replay);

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
  uint64_t RealNow() const;
  // One pass of the ordinary loop, and one of a replay being played.
  void LoopPass();
  void PlaybackPass();
  // Plays the next recorded pass: its time, its inputs, its timers.
  void PlayPass();
  void InstallReplayHooks();
  void BeginRecording();
  void SaveRecording();
  // The menu is up with nothing over it: a replay may start.
  bool MenuReady() const;
  void StartPlayback();
  // Ends watching: back to the menu, or out of the program when it was
  // started to watch.
  void StopPlayback();
  void FinishVerification();
  void HandleViewerInput();
  void ShowViewerCaption();
  // A replay the high-score screen asked for.
  void RequestReplay(const std::string& File);
  void DeliverScript();
  void DeliverRandomPlayer();
  void TakeScreenshots();
  void Wait();
  TShiftState ShiftState() const;
  void Trace();
  // The online caption, when it changed since it was last printed.
  void TraceOnline();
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
  std::string tracedOnline_;
  std::string tracedTitle_;
  bool tracedDialog_ = false;
  // The game's clock minus the system's: it jumps when a watched replay
  // ends, so that the clock never runs backwards.
  int64_t offset_ = 0;
  TRealClock systemClock_;
  uint8_t mouseButtons_ = 0;  // SDL's mask, as the events left it
  TReplayRecorder recorder_;
  std::optional<TReplayPlayback> playback_;
  // What a replay changes of the window, kept to be put back.
  struct TSavedState {
    bool Cheats = false, InputActive = true, WindowActive = true;
  } saved_;
  // The program was started to watch a replay: it ends with it.
  bool watchOnly_ = false;
  // The watched pace: game time shown so far, the system's time it was
  // last advanced at, the speed (1, 2, 4, 8) and the viewer's pause.
  uint64_t viewTime_ = 0;
  uint64_t viewReal_ = 0;
  int speed_ = 1;
  bool viewPaused_ = false;
};

}  // namespace zendrik
