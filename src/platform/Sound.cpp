/*
 * Opens and closes the SDL2_mixer audio device and tells registered handlers when it does.
 * Initialize starts the audio subsystem, opens the device, keeps the rate and channel count the
 * device really got, hands them to the module player and hooks that player into the music stream,
 * all before notifying. Finalize notifies first, then unhooks and closes, so handlers free their
 * chunks while the mixer is still open.
 */
#include "platform/Sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/ModulePlayer.h"

namespace zendrik {

namespace {

// The music hook: the player is handed a stream zeroed first, so silence is what remains where it
// mixes nothing.
void SDLCALL MixModules(void* Player, Uint8* Stream, int Length) {
  SDL_memset(Stream, 0, static_cast<size_t>(Length));
  static_cast<TModulePlayer*>(Player)->Mix(Stream, Length);
}

constexpr int InitialChannels = 32;

}  // namespace

TDXSound::~TDXSound() {
  Finalize();
  Notify(TDXSoundNotifyType::dxsnDestroying);
}

void TDXSound::Notify(TDXSoundNotifyType NotifyType) {
  // Handlers registered during this loop are not reached until the next notification.
  const auto Handlers = handlers_;  // a handler may unregister itself
  for (const auto& [Owner, Handler] : Handlers) Handler(this, NotifyType);
}

void TDXSound::RegisterNotifyEvent(const void* Owner, TDXSoundNotifyEvent Handler) {
  // A second registration for the same owner replaces the first, whose handler gets the finalise
  // notification if the device is open.
  UnRegisterNotifyEvent(Owner);
  handlers_.emplace_back(Owner, Handler);
  if (initialized_) Handler(this, TDXSoundNotifyType::dxsnInitialize);
}

void TDXSound::UnRegisterNotifyEvent(const void* Owner) {
  for (auto It = handlers_.begin(); It != handlers_.end(); ++It) {
    if (It->first != Owner) continue;
    const TDXSoundNotifyEvent Handler = It->second;
    handlers_.erase(It);
    if (initialized_) Handler(this, TDXSoundNotifyType::dxsnFinalize);
    return;
  }
}

void TDXSound::Initialize() {
  // Calling Initialize on an open device closes it first, so handlers see finalise before the new
  // initialise.
  Finalize();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    throw EDXSoundError(Format("Cannot start the sound system: %s", SDL_GetError()));
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    const std::string Error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw EDXSoundError(Format("Cannot open the sound device: %s", Error.c_str()));
  }
  Uint16 Format = 0;
  // The device may differ from what was asked for, so the real rate and channels are read back.
  Mix_QuerySpec(&frequency_, &Format, &channels_);
  Mix_AllocateChannels(InitialChannels);
  ModuleLibrary().SetOutput(frequency_, channels_);
  Mix_HookMusic(MixModules, &ModuleLibrary());
  initialized_ = true;
  Notify(TDXSoundNotifyType::dxsnInitialize);
}

void TDXSound::Finalize() {
  if (!initialized_) return;
  Notify(TDXSoundNotifyType::dxsnFinalize);
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initialized_ = false;
  frequency_ = channels_ = 0;
}

}  // namespace zendrik
