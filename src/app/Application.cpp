/*
 * Drives the game window one pass at a time. Each pass sets the game's clock, delivers scripted,
 * random-player or SDL input through Dispatch, and pumps the timer queue. It then ends the pass in
 * the recorder and may start a requested replay once the menu is ready. Run chooses between the
 * ordinary pass and the playback pass, pumps online requests, and prints trace lines. It stops on
 * a signal, a frame limit or the window's end, and Wait sleeps for at most 10 ms between passes. A
 * stop signal only sets a flag, which Run reads at the top of each pass.
 */
#include "app/Application.h"

#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/MainForm.h"
#include "app/ReplayInput.h"
#include "dlglib/Dialog.h"
#include "dlglib/WidgetInput.h"
#include "presentation/Scenery.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/TimerQueue.h"
#include "support/Utf8.h"

namespace zendrik {

namespace {

// The only state the signal handler touches; a volatile sig_atomic_t may be written from a handler
// and read by the loop.
volatile std::sig_atomic_t StopRequested = 0;

uint64_t ResidentKilobytes() {
  unsigned long long Pages = 0, Resident = 0;
  FILE* Statm = std::fopen("/proc/self/statm", "r");
  if (!Statm) return 0;
  if (std::fscanf(Statm, "%llu %llu", &Pages, &Resident) != 2) Resident = 0;
  std::fclose(Statm);
  // The second field of statm counts resident pages; pages times page size over 1024 gives kB, and
  // a file that cannot be read or parsed gives 0.
  return Resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

extern "C" void OnStopSignal(int) { StopRequested = 1; }

}  // namespace

std::string ReplayRefusal(const TReplay& Replay) {
  // The versions must match exactly as strings; any difference refuses the replay.
  if (Replay.Header.ProgramVersion != ZENDRIK_VERSION) {
    return "the replay was recorded by Zendrik " + Replay.Header.ProgramVersion +
           "; this is Zendrik " ZENDRIK_VERSION;
  }
  return "";
}

TApplication::TApplication(TMainForm& Form, TRunOptions Options)
    : form_(Form), options_(std::move(Options)) {
  // The random player exists only when a seed was given; DeliverRandomPlayer does nothing
  // otherwise.
  if (options_.RandomPlayerSeed) randomPlayer_.emplace(*options_.RandomPlayerSeed);
  if (options_.Clock) {
    // In real time the clock starts at the system's time; in virtual time it keeps whatever the
    // caller set.
    if (!options_.VirtualTime) options_.Clock->SetNow(RealNow());
    SetMainClock(*options_.Clock);
  }
  if (options_.Replay) {
    // A replay given at start-up is either watched, which ends the program with it, or verified;
    // it moves into playback_ and the options no longer hold it.
    watchOnly_ = !options_.VerifyReplay;
    playback_.emplace(std::move(*options_.Replay));
    options_.Replay.reset();
  }
  InstallReplayHooks();
}

uint64_t TApplication::RealNow() const {
  // The sum goes through int64_t so that a negative offset_ subtracts correctly.
  return static_cast<uint64_t>(static_cast<int64_t>(systemClock_.NowMs()) + offset_);
}

void TApplication::RequestStop() { StopRequested = 1; }

void TApplication::InstallSignalHandlers() {
  struct sigaction Action {};
  Action.sa_handler = OnStopSignal;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGTERM, &Action, nullptr);
  sigaction(SIGINT, &Action, nullptr);
}

TShiftState TApplication::ShiftState() const {
  // The modifiers as the input reader saw their keys, so that scripted key
  // events count as the keyboard's own.
  unsigned Mod = KMOD_NONE;
  if (form_.DXInput.KeyDown(VK_SHIFT)) Mod |= KMOD_LSHIFT;
  if (form_.DXInput.KeyDown(VK_MENU)) Mod |= KMOD_LALT;
  if (form_.DXInput.KeyDown(VK_CONTROL)) Mod |= KMOD_LCTRL;
  return ShiftStateOf(static_cast<SDL_Keymod>(Mod), mouseButtons_);
}

void TApplication::Dispatch(const SDL_Event& Event) {
  // Input is recorded before the window handles it, so the replay holds events in the order the
  // handlers saw them.
  if (recorder_.Recording()) {
    // Moves reach only an open dialog's buttons during a game.
    if (auto Input = ReplayInputOf(Event, form_.Dialog != nullptr)) recorder_.Input(*Input);
  }
  // The button mask changes before the handlers run, so ShiftState during a press already includes
  // that button.
  if (Event.type == SDL_MOUSEBUTTONDOWN) mouseButtons_ |= SDL_BUTTON(Event.button.button);
  if (Event.type == SDL_MOUSEBUTTONUP) mouseButtons_ &= ~SDL_BUTTON(Event.button.button);
  ++form_.InputCount;
  // The input reader sees the event before the form's handlers, so ShiftState's KeyDown checks see
  // this key's own change.
  form_.DXInput.HandleEvent(Event);
  switch (Event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      uint16_t Key = VirtualKeyOf(Event.key.keysym);
      if (Key == 0) break;
      // Modifier keys arrive under their sides' codes; the window knows the
      // generic ones, as the original platform reported them.
      if (Key == VK_LSHIFT || Key == VK_RSHIFT) Key = VK_SHIFT;
      if (Key == VK_LCONTROL || Key == VK_RCONTROL) Key = VK_CONTROL;
      if (Key == VK_LMENU || Key == VK_RMENU) Key = VK_MENU;
      if (Event.type == SDL_KEYDOWN) {
        form_.FormKeyDown(nullptr, Key, ShiftState());
      } else {
        form_.FormKeyUp(nullptr, Key, ShiftState());
      }
      break;
    }
    case SDL_TEXTINPUT:
      // One text event may hold several UTF-8 characters; each decoded code point becomes its own
      // key press.
      for (char32_t Ch : DecodeUtf8(Event.text.text)) form_.FormKeyPress(nullptr, Ch);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      TMouseButton Button;
      if (!MouseButtonOf(Event.button.button, Button)) break;
      if (Event.type == SDL_MOUSEBUTTONDOWN) {
        form_.DXDrawMouseDown(nullptr, Button, ShiftState(), Event.button.x, Event.button.y);
      } else {
        form_.DXDrawMouseUp(nullptr, Button, ShiftState(), Event.button.x, Event.button.y);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      form_.DXDrawMouseMove(nullptr, ShiftState(), Event.motion.x, Event.motion.y);
      break;
    case SDL_WINDOWEVENT:
      switch (Event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          TraceEvent("focus gained");
          form_.DXTimer.SetWindowActive(true);
          form_.FormActivate(nullptr);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          TraceEvent("focus lost");
          form_.DXTimer.SetWindowActive(false);
          form_.FormDeactivate(nullptr);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          form_.WMSysCommand(SC_MINIMIZE);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          form_.WMSysCommand(SC_RESTORE);
          break;
        case SDL_WINDOWEVENT_CLOSE: {
          // CanClose starts true and its value after FormClose is not used here.
          bool CanClose = true;
          form_.FormClose(CanClose);
          break;
        }
        default:
          break;
      }
      break;
    case SDL_QUIT: {
      bool CanClose = true;
      form_.FormClose(CanClose);
      break;
    }
    default:
      break;
  }
}

void TApplication::DeliverRandomPlayer() {
  if (!randomPlayer_) return;
  for (const SDL_Event& Event : randomPlayer_->Next(form_)) {
    // Stops handing out the random player's events once an earlier one has ended the window.
    if (form_.Terminated) break;
    Dispatch(Event);
  }
}

void TApplication::DeliverScript() {
  // Script must be in frame order. Every event whose frame has come is delivered in this pass, so
  // one set for frame 5 still goes out at frame 7 if no pass ran in between.
  while (nextScripted_ < options_.Script.size() &&
         options_.Script[nextScripted_].Frame <= form_.FrameNumber) {
    Dispatch(options_.Script[nextScripted_++].Event);
  }
}

void TApplication::TakeScreenshots() {
  for (const auto& [Frame, File] : options_.Screenshots) {
    // Several screenshots may share a frame; each one due at this frame is written.
    if (Frame != form_.FrameNumber) continue;
    TDXSurface* Surface = form_.DXDraw.Surface();
    if (!Surface || IMG_SavePNG(Surface->Handle(), File.c_str()) != 0) {
      std::fprintf(stderr, "zendrik: cannot write the screenshot %s: %s\n", File.c_str(),
                   SDL_GetError());
    }
  }
}

void TApplication::TraceEvent(const char* What) {
  if (!options_.Trace) return;
  std::printf("frame %llu: %s\n", static_cast<unsigned long long>(form_.FrameNumber), What);
  std::fflush(stdout);
}

void TApplication::Trace() {
  // tracedState_ starts at -1, so the first trace always prints the state.
  if (form_.GameState != tracedState_) {
    tracedState_ = form_.GameState;
    std::printf("frame %llu: state %s\n", static_cast<unsigned long long>(form_.FrameNumber),
                GameStateName(tracedState_));
  }
  if (form_.MenuScreen != tracedScreen_) {
    tracedScreen_ = form_.MenuScreen;
    std::printf("frame %llu: menu screen %d\n",
                static_cast<unsigned long long>(form_.FrameNumber), tracedScreen_);
  }
  if ((form_.Dialog != nullptr) != tracedDialog_) {
    tracedDialog_ = form_.Dialog != nullptr;
    std::printf("frame %llu: dialog %s\n", static_cast<unsigned long long>(form_.FrameNumber),
                tracedDialog_ ? "open" : "closed");
  }
  // Resident memory every ten game-seconds, for long runs.
  if (form_.FrameNumber != tracedFrame_ && form_.FrameNumber % 1000 == 0) {
    tracedFrame_ = form_.FrameNumber;
    std::printf("frame %llu: resident %llu kB\n",
                static_cast<unsigned long long>(form_.FrameNumber),
                static_cast<unsigned long long>(ResidentKilobytes()));
  }
  if (form_.DXDraw.Caption() != tracedTitle_) {
    tracedTitle_ = form_.DXDraw.Caption();
    std::printf("frame %llu: title \"%s\"\n", static_cast<unsigned long long>(form_.FrameNumber),
                tracedTitle_.c_str());
  }
  // Without a caption label the caption counts as empty, so a label that goes away prints one
  // empty caption.
  const std::string Caption = form_.CaptionLabel ? form_.CaptionLabel->Text : "";
  if (Caption != tracedCaption_) {
    tracedCaption_ = Caption;
    std::printf("frame %llu: caption \"%s\"\n", static_cast<unsigned long long>(form_.FrameNumber),
                Caption.c_str());
  }
  TraceOnline();
}

void TApplication::TraceOnline() {
  if (form_.OnlineCaption != tracedOnline_) {
    tracedOnline_ = form_.OnlineCaption;
    std::printf("frame %llu: online \"%s\"\n", static_cast<unsigned long long>(form_.FrameNumber),
                tracedOnline_.c_str());
  }
  std::fflush(stdout);
}

void TApplication::Wait() {
  // Virtual time and verification never sleep; the clock is moved by LoopPass instead.
  if (options_.VirtualTime || options_.VerifyReplay) return;
  uint64_t Sleep = 10;
  if (playback_ && playback_->Started() && playback_->PassesLeft() && !viewPaused_) {
    // Until the next recorded pass at the watched pace.
    const uint64_t Next = playback_->NextPass().Time;
    // Game time is scaled by the watched speed: next pass at 1200 ms, 1000 ms shown, speed 2 gives
    // (1200 - 1000) / 2 = 100 ms, which the cap below cuts to 10.
    Sleep = Next > viewTime_ ? (Next - viewTime_) / static_cast<uint64_t>(speed_) : 0;
  } else if (!playback_ || !playback_->Started()) {
    // Until the next timer is due, but never so long that input waits.
    const uint64_t Now = RealNow();
    // With no timer queued, the sleep is 10 ms.
    const uint64_t Due = MainTimerQueue().NextDue().value_or(Now + 10);
    Sleep = Due > Now ? Due - Now : 0;
  }
  // A paused or finished replay keeps the 10 ms from above; every case is capped at 10 ms so input
  // is read at least that often.
  Sleep = std::min<uint64_t>(Sleep, 10);
  if (Sleep > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Sleep));
}

void TApplication::LoopPass() {
  TManualClock* Clock = options_.Clock;
  if (Clock && options_.VirtualTime) {
    Clock->Advance(10);
  } else if (Clock && options_.VerifyReplay) {
    // Nothing to wait for: straight to the next timer.
    Clock->SetNow(MainTimerQueue().NextDue().value_or(Clock->NowMs() + 10));
  } else if (Clock) {
    Clock->SetNow(RealNow());
  }
  // An error ends the pass where it arose, as a message loop would; the
  // pass is recorded as it ran, and a replay ends it at the same place.
  size_t Ticks = 0;
  try {
    DeliverScript();
    DeliverRandomPlayer();
    SDL_Event Event;
    // While a replay waits to start, SDL's queue is not polled; only the viewer's keys are read.
    if (playback_) {
      // The player's input waits for the replay: only its own keys count.
      if (!options_.VerifyReplay) HandleViewerInput();
    } else {
      while (!form_.Terminated && SDL_PollEvent(&Event)) Dispatch(Event);
    }
    form_.ReleaseRetired();
    Ticks = MainTimerQueue().Pump();
  } catch (const std::exception& E) {
    // The failed pass counts as one tick for the recorder, and the same place is reached again
    // when the replay is played.
    Ticks = 1;
    form_.HandleException(nullptr, E);
  }
  recorder_.EndPass(MainClock().NowMs(), Ticks);
  SaveRecording();
  // A game that failed back to the menu never ends: it is not kept.
  if (recorder_.Recording() && form_.GameState == gsMenu) recorder_.Abandon();
  if (playback_ && !playback_->Started() && !form_.Terminated) {
    // A replay asked for on the high-score screen starts from the main menu.
    if (form_.GameState == gsMenu && form_.MenuScreen != 0 && !form_.Dialog) {
      form_.BackToMainMenu();
      form_.ReleaseRetired();
    }
    if (MenuReady()) StartPlayback();
  }
}

int TApplication::Run() {
  while (!form_.Terminated) {
    // The flag set by a signal is read only here, at the start of a pass, so a stop always runs
    // ShutDown from the loop.
    if (StopRequested) {
      form_.ShutDown();
      break;
    }
    // Everything the window's handlers raise ends in its error handler, as
    // a message loop would deliver it.
    try {
      if (playback_ && playback_->Started()) {
        PlaybackPass();
      } else {
        LoopPass();
      }
      // Requests to the score service move on beside the game.
      form_.PumpOnline();
    } catch (const std::exception& E) {
      form_.HandleException(nullptr, E);
    }
    if (options_.Trace) Trace();
    // Frames counts the window's frame number, not loop passes; several passes may share one
    // frame.
    if (options_.Frames && form_.FrameNumber >= *options_.Frames) {
      form_.ShutDown();
      break;
    }
    Wait();
  }
  // Ends through ShutDown here unless the window has already terminated with exit code 0.
  if (!form_.Terminated || form_.ExitCode != 0) form_.ShutDown();
  // A score on its way when the loop ended was sent during the shut-down.
  if (options_.Trace) TraceOnline();
  return form_.ExitCode;
}

}  // namespace zendrik
