// The sound device: SDL2_mixer's output, the channels the wave lists play
// on, and the music hook the module player renders into.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "support/Exceptions.h"
#include "support/Object.h"

namespace zendrik {

class EDXSoundError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDXSoundError"; }
};

enum class TDXSoundNotifyType { dxsnDestroying, dxsnInitialize, dxsnFinalize };

class TDXSound;
using TDXSoundNotifyEvent = std::function<void(TDXSound* Sender, TDXSoundNotifyType NotifyType)>;

class TDXSound : public TObject {
 public:
  TDXSound() = default;
  ~TDXSound() override;
  const char* ClassName() const override { return "TDXSound"; }

  // Opens the audio device and hooks the module player into its music
  // stream; fails with EDXSoundError where there is no device.
  void Initialize();
  void Finalize();
  bool Initialized() const { return initialized_; }
  // The device's sample rate and channels while initialised.
  int Frequency() const { return frequency_; }
  int Channels() const { return channels_; }

  // One handler per owner; registration with an initialised device at once
  // sends the initialise notification, unregistration the finalise one.
  void RegisterNotifyEvent(const void* Owner, TDXSoundNotifyEvent Handler);
  void UnRegisterNotifyEvent(const void* Owner);

 private:
  void Notify(TDXSoundNotifyType NotifyType);

  bool initialized_ = false;
  int frequency_ = 0;
  int channels_ = 0;
  std::vector<std::pair<const void*, TDXSoundNotifyEvent>> handlers_;
};

}  // namespace zendrik
