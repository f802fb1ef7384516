// The loop's side of replays: every game is recorded as it is played, and a
// replay is played again by the same code, fed the recorded passes instead
// of the system's clock and the devices.
#include <SDL2/SDL.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/Application.h"
#include "app/MainForm.h"
#include "app/ReplayInput.h"
#include "core/Scene.h"
#include "core/StateDigest.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/Random.h"
#include "support/Settings.h"
#include "support/TimerQueue.h"
#include "support/Utf8.h"

namespace zendrik {

// Wires the form's game events so that a live game is recorded and a replay is played through the
// same events. On game start, without a replay it begins recording; with one, it seeds the
// generator from the replay header before Begin, so the game's first random draws match the
// recorded ones. Game end and each drawn frame go to whichever side is active. Playback gets the
// state digest as a function rather than as a value.
void TApplication::InstallReplayHooks() {
  form_.OnGameStart = [this] {
    if (!playback_) {
      BeginRecording();
      return;
    }
    RandSeed(playback_->Replay().Header.Seed);
    playback_->Begin(MainClock().NowMs(), form_.FrameNumber);
  };
  form_.OnGameEnd = [this] {
    if (playback_) {
      playback_->End(form_.GameResult(), form_.FrameNumber);
    } else {
      recorder_.End(form_.GameResult(), form_.FrameNumber);
    }
  };
  form_.OnFrameDrawn = [this] {
    TakeScreenshots();
    // Only frames the recorder reports as due get a digest of the scene, since it is computed from
    // the whole scene.
    if (recorder_.CheckDue(form_.FrameNumber)) {
      recorder_.Check(form_.FrameNumber, GameStateDigest(*form_.Scene));
    }
    if (playback_) {
      playback_->Frame(form_.FrameNumber, [this] { return GameStateDigest(*form_.Scene); });
    }
  };
  // While a replay is between its start and its end, the recorded controller reading replaces the
  // devices'. Otherwise the devices' reading, packed into an integer, passes through the recorder,
  // and what it returns is what the game uses.
  form_.DXInput.OnControllerStates = [this](const TDXInputStates& Read) {
    if (playback_ && playback_->Started() && !playback_->Ended()) {
      return TDXInputStates(playback_->ControllerReading());
    }
    return TDXInputStates(recorder_.ControllerReading(Read.to_ullong()));
  };
  form_.OnPlayReplay = [this](const std::string& File) { RequestReplay(File); };
}

// Verification runs never record. The header keeps what a replay needs to start the same game: the
// data digest, the seed, the cheat flag and the input as it stands now.
void TApplication::BeginRecording() {
  if (options_.VerifyReplay) return;
  TReplayHeader Header;
  Header.ProgramVersion = ZENDRIK_VERSION;
  Header.DataDigest = form_.DataDigest();
  // Each game has a seed of its own, drawn from the generator, so that a
  // run started with --seed stays reproducible.
  Header.Seed = static_cast<uint32_t>(Random(0x7FFFFFFF));
  Header.Trainer = form_.CheatsEnabled;
  Header.Date = static_cast<int64_t>(std::time(nullptr));
  Header.PlayerName = CutUtf8(Settings().PlayerName, TReplayHeader::MaxName);
  TReplayStart& Start = Header.Start;
  const std::bitset<256>& Keys = form_.DXInput.KeysDown();
  for (size_t Key = 0; Key < Keys.size(); ++Key) {
    // Packs 256 key flags into bytes, eight per byte with the lowest bit first: key 10 sets bit 2
    // of byte 1. StartPlayback unpacks them the same way.
    if (Keys[Key]) Start.KeysDown[Key / 8] |= static_cast<uint8_t>(1u << (Key % 8));
  }
  Start.InputActive = form_.DXInput.Active();
  Start.WindowActive = form_.DXTimer.WindowActive();
  Start.MouseButtons = mouseButtons_;
  // The generator is reseeded with the drawn seed, so this game's draws start from exactly the
  // state a replay sets up with RandSeed(Header.Seed).
  RandSeed(Header.Seed);
  recorder_.Begin(std::move(Header), MainClock().NowMs(), form_.FrameNumber);
}

// TakeFinished gives nothing when no game is finished, and verification runs never save player
// files. A failed write is only reported on stderr, so the program keeps running.
void TApplication::SaveRecording() {
  std::optional<TReplay> Game = recorder_.TakeFinished();
  if (!Game || !form_.SavesPlayerFiles) return;
  try {
    form_.Replays.SaveLast(WriteReplay(*Game));
  } catch (const std::exception& E) {
    std::fprintf(stderr, "zendrik: cannot keep the replay of this game: %s\n", E.what());
  }
}

// Ignored while a replay plays. A file that cannot be loaded, or that ReplayRefusal rejects, ends
// in an error box, and playback_ stays empty.
void TApplication::RequestReplay(const std::string& File) {
  if (playback_) return;
  try {
    TReplay Replay = LoadReplay(File);
    if (const std::string Refusal = ReplayRefusal(Replay); !Refusal.empty()) {
      throw EReplayError(Refusal);
    }
    playback_.emplace(std::move(Replay));
  } catch (const std::exception& E) {
    ErrorBox(E.what());
  }
}

// True only on the first menu screen with its buttons built, no dialog open and UpdateCount at
// zero.
bool TApplication::MenuReady() const {
  return form_.GameState == gsMenu && form_.MenuScreen == 0 && !form_.MainMenuButtons.empty() &&
         !form_.Dialog && form_.UpdateCount == 0;
}

// Expects playback_ to be set. On a data digest mismatch, the replay is dropped; verification and
// watch-only runs then end with status 2, which is the status --help gives for a file that cannot
// be played.
void TApplication::StartPlayback() {
  const TReplayHeader& Header = playback_->Replay().Header;
  if (Header.DataDigest != form_.DataDigest()) {
    const char* Refusal = "the replay was recorded on other game data";
    if (options_.VerifyReplay) {
      std::fprintf(stderr, "zendrik: %s\n", Refusal);
    } else {
      ErrorBox(Refusal);
    }
    playback_.reset();
    if (options_.VerifyReplay || watchOnly_) form_.Terminate(2);
    return;
  }
  form_.Replaying = true;
  // The cheat flag, input activity and window activity are kept in saved_, so StopPlayback can put
  // the window's own state back.
  saved_ = {form_.CheatsEnabled, form_.DXInput.Active(), form_.DXTimer.WindowActive()};
  form_.CheatsEnabled = Header.Trainer;
  // The input as it stood when the game was started.
  form_.DXInput.SetActive(Header.Start.InputActive);
  std::bitset<256> Keys;
  for (size_t Key = 0; Key < Keys.size(); ++Key) {
    // Inverse of the packing in BeginRecording: bit Key % 8 of byte Key / 8.
    Keys[Key] = (Header.Start.KeysDown[Key / 8] >> (Key % 8)) & 1;
  }
  form_.DXInput.SetKeysDown(Keys);
  form_.DXTimer.SetWindowActive(Header.Start.WindowActive);
  mouseButtons_ = Header.Start.MouseButtons;
  // The watched time starts at 0 ms against the system clock's current reading, at normal speed
  // and not paused.
  viewTime_ = 0;
  viewReal_ = systemClock_.NowMs();
  speed_ = 1;
  viewPaused_ = false;
  ShowViewerCaption();
  // Starting the game fires OnGameStart, which calls playback_->Begin. If Started() is still false
  // afterwards, the game did not start: verification then exits with 2, and a watched replay is
  // stopped.
  form_.StartClick(nullptr);
  if (playback_->Started()) return;
  if (options_.VerifyReplay) {
    std::fprintf(stderr, "zendrik: the replay's game could not start\n");
    form_.Terminate(2);
    return;
  }
  StopPlayback();
}

// Does nothing without a replay. A watch-only run prints the same result lines as verification,
// but always ends with status 0.
void TApplication::StopPlayback() {
  if (!playback_) return;
  if (watchOnly_) {
    // Watched from the command line: how it came out, as verification says.
    if (playback_->Desync()) {
      std::printf("desync at frame %llu\n", static_cast<unsigned long long>(*playback_->Desync()));
    } else if (playback_->Ended()) {
      std::printf("%s: verified\n", ResultText(playback_->Result()).c_str());
    }
    std::fflush(stdout);
  } else if (playback_->Desync()) {
    std::fprintf(stderr, "zendrik: the replay went its own way from frame %llu\n",
                 static_cast<unsigned long long>(*playback_->Desync()));
  }
  playback_.reset();
  form_.Replaying = false;
  // The window's own state again; the replay's keys are not the player's.
  form_.CheatsEnabled = saved_.Cheats;
  form_.DXInput.SetActive(saved_.InputActive);
  form_.DXInput.SetKeysDown({});
  form_.DXTimer.SetWindowActive(saved_.WindowActive);
  mouseButtons_ = 0;
  // The clock goes on from where the replay left it.
  offset_ = static_cast<int64_t>(MainClock().NowMs()) - static_cast<int64_t>(systemClock_.NowMs());
  form_.DXDraw.SetCaption(form_.ApplicationTitle);
  // A watch-only run ends here. An interactive one goes back to the menu if the game is still
  // running.
  if (watchOnly_) {
    form_.Terminate(0);
  } else if (form_.GameState != gsMenu) {
    form_.ReturnToMenu();
  }
}

// The manual clock is set to the replay's start plus the pass's recorded time before any input is
// dispatched, so every input in the pass sees the recorded time. An exception goes to the form's
// handler, and PassDone still runs, so a failing pass counts as consumed.
void TApplication::PlayPass() {
  const TReplayPass& Pass = playback_->NextPass();
  options_.Clock->SetNow(playback_->Start() + Pass.Time);
  try {
    for (const TReplayInput& Input : Pass.Inputs) {
      if (form_.Terminated) break;
      Dispatch(EventOf(Input));
      if (Input.Kind == TReplayInputKind::Restored) ShowViewerCaption();
    }
    form_.ReleaseRetired();
    MainTimerQueue().Pump();
  } catch (const std::exception& E) {
    form_.HandleException(nullptr, E);
  }
  playback_->PassDone();
}

// Verification plays passes back to back with no pacing, until none are left, the game ends, a
// desync appears or the form terminates. A watched replay instead plays the passes whose recorded
// time has been reached by the watched time.
void TApplication::PlaybackPass() {
  if (options_.VerifyReplay) {
    while (playback_->PassesLeft() && !playback_->Ended() && !playback_->Desync() &&
           !form_.Terminated) {
      PlayPass();
    }
    FinishVerification();
    return;
  }
  HandleViewerInput();
  if (!playback_ || form_.Terminated) return;
  // The watched pace follows the system's clock, or the virtual one.
  const uint64_t Real = systemClock_.NowMs();
  // With virtual time each loop pass counts as 10 ms. Otherwise the real time since the last call
  // is used. 16 ms at speed 4 adds 64 ms of watched time. When paused, viewReal_ is still moved
  // on, so resuming does not jump ahead.
  const uint64_t Elapsed = options_.VirtualTime ? 10 : Real - viewReal_;
  if (!viewPaused_) viewTime_ += Elapsed * static_cast<uint64_t>(speed_);
  viewReal_ = Real;
  while (playback_->PassesLeft() && playback_->NextPass().Time <= viewTime_ && !form_.Terminated) {
    PlayPass();
  }
  // Returns while passes remain or while paused, so a paused replay does not run on past its last
  // pass.
  if (playback_->PassesLeft() || viewPaused_) return;
  // The recording is over: the end of the game plays on at the watched
  // pace until the menu is back.
  playback_->RanOut(form_.FrameNumber);
  options_.Clock->SetNow(playback_->Start() + viewTime_);
  form_.ReleaseRetired();
  MainTimerQueue().Pump();
  if (form_.GameState == gsMenu) StopPlayback();
}

// Passes that ran out before the game's end are reported through RanOut before the desync check.
// The exit status is 1 for a desync and 0 for a verified result.
void TApplication::FinishVerification() {
  if (form_.Terminated) return;
  if (!playback_->Ended()) playback_->RanOut(form_.FrameNumber);
  if (const auto Frame = playback_->Desync()) {
    std::printf("desync at frame %llu\n", static_cast<unsigned long long>(*Frame));
    std::fflush(stdout);
    form_.Terminate(1);
    return;
  }
  std::printf("%s: verified\n", ResultText(playback_->Result()).c_str());
  std::fflush(stdout);
  form_.Terminate(0);
}

void TApplication::HandleViewerInput() {
  // Scripted runs drive the viewer as the keyboard would.
  std::vector<SDL_Event> Events;
  // Script events whose frame has been reached come first, then everything SDL has queued, in one
  // list.
  while (nextScripted_ < options_.Script.size() &&
         options_.Script[nextScripted_].Frame <= form_.FrameNumber) {
    Events.push_back(options_.Script[nextScripted_++].Event);
  }
  SDL_Event Polled;
  while (SDL_PollEvent(&Polled)) Events.push_back(Polled);
  for (const SDL_Event& Event : Events) {
    if (!playback_ || form_.Terminated) break;
    const bool Close = Event.type == SDL_QUIT || (Event.type == SDL_WINDOWEVENT &&
                                                  Event.window.event == SDL_WINDOWEVENT_CLOSE);
    // Closing the window first stops the replay, then dispatches the event so the usual close
    // handling runs.
    if (Close) {
      StopPlayback();
      Dispatch(Event);
      continue;
    }
    if (Event.type != SDL_KEYDOWN || Event.key.repeat) continue;
    switch (Event.key.keysym.sym) {
      case SDLK_ESCAPE:
        // continue moves on to the next event, skipping the viewer caption, because StopPlayback
        // has already restored the title.
        StopPlayback();
        continue;
      case SDLK_p:
        viewPaused_ = !viewPaused_;
        break;
      case SDLK_PLUS:
      case SDLK_EQUALS:
      case SDLK_KP_PLUS:
        // Speed doubles from 1 up to a cap of 8 (1, 2, 4, 8) and halves back down to a floor of 1.
        speed_ = std::min(speed_ * 2, 8);
        break;
      case SDLK_MINUS:
      case SDLK_KP_MINUS:
        speed_ = std::max(speed_ / 2, 1);
        break;
      default:
        break;
    }
    ShowViewerCaption();
  }
}

void TApplication::ShowViewerCaption() {
  // Verification has no visible window, so no caption is set.
  if (options_.VerifyReplay) return;
  std::string Caption = form_.ApplicationTitle + " - replay";
  if (playback_ && !playback_->Replay().Header.PlayerName.empty()) {
    Caption += " of " + playback_->Replay().Header.PlayerName;
  }
  if (speed_ > 1) Caption += " (x" + std::to_string(speed_) + ")";
  if (viewPaused_) Caption += " [paused]";
  form_.DXDraw.SetCaption(Caption);
}

}  // namespace zendrik
