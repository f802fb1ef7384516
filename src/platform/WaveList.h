// Named sounds that play on the sound device, each item with buffers of its
// own so that the same sound can play several times at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/NameIndex.h"
#include "platform/NotifyBinding.h"
#include "platform/Sound.h"
#include "support/Exceptions.h"
#include "support/Object.h"

struct Mix_Chunk;

namespace zendrik {

class EDXWaveListError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDXWaveListError"; }
};

class TDXWaveList;

// One playing copy of a sound: a chunk over the item's samples and the mixer
// channel it last played on.
struct TSoundBuffer {
  Mix_Chunk* Chunk = nullptr;
  int Channel = -1;
};

class TWaveCollectionItem : public TObject {
 public:
  explicit TWaveCollectionItem(TDXWaveList& Owner) : owner_(Owner) {}
  ~TWaveCollectionItem() override;
  const char* ClassName() const override { return "TWaveCollectionItem"; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value);

  bool Looped = false;
  int MaxPlayingCount = 0;  // 0 = unlimited
  int Volume = 0;           // hundredths of a decibel, 0 = full, down to -10000
  int Pan = 0;              // -10000 (left only) .. 10000 (right only)
  int Frequency = 0;        // Hz the samples play at; 0 = the wave's own rate

  // A looped item plays its one buffer in a loop from the start. Otherwise
  // the first buffer that is not playing plays; with all playing, a new copy
  // while MaxPlayingCount allows, else the oldest, moved to the end. With
  // Wait, returns when the buffer has stopped. Nothing without a device.
  void Play(bool Wait = false);
  void Stop();
  bool Playing() const;
  const std::vector<TSoundBuffer>& Buffers() const { return buffers_; }

  // Follow the sound device: samples in the device's format, or none (also
  // for a sound that would last more than ten minutes at the item's
  // frequency).
  void Restore();
  void Finalize();

 private:
  // The list gives each item its sound from a list file.
  friend class TDXWaveList;

  bool BufferPlaying(const TSoundBuffer& Buffer) const;
  void StopBuffer(TSoundBuffer& Buffer);
  void FreeBuffers();
  TSoundBuffer& NextBuffer();

  TDXWaveList& owner_;
  std::string name_;
  std::vector<uint8_t> wav_;      // WAV bytes
  std::vector<uint8_t> samples_;  // in the device's format, at the item's frequency
  int samplesFrequency_ = -1;
  std::vector<TSoundBuffer> buffers_;
};

class TDXWaveList : public TObject {
 public:
  explicit TDXWaveList(TDXSound* DXSound = nullptr);
  ~TDXWaveList() override;
  const char* ClassName() const override { return "TDXWaveList"; }

  TDXSound* DXSound() const { return dxSound_.Get(); }
  void SetDXSound(TDXSound* Value);

  int Count() const { return static_cast<int>(items_.size()); }
  TWaveCollectionItem* Items(int Index) const;
  // Ignores letter case; a missing name fails with "Wave '%s' not found".
  TWaveCollectionItem* Find(const std::string& Name) const;
  TWaveCollectionItem* Add();
  void Clear();

  // Replaces the items by those of a .dxw file. A file that cannot be read
  // or is damaged raises EListFileError naming it and leaves the list as it
  // was; so does an item whose sound SDL cannot read, whose WAV chunks claim
  // more bytes than it holds, or that would last more than ten minutes at the
  // item's frequency.
  void LoadFromFile(const std::string& Path);

 private:
  friend class TWaveCollectionItem;
  void Notification(TDXSound* Sender, TDXSoundNotifyType NotifyType);
  bool CanPlay() const { return DXSound() && DXSound()->Initialized(); }

  TNotifyBinding<TDXSound, TDXSoundNotifyType> dxSound_{
      this, [this](TDXSound* Sender, TDXSoundNotifyType Type) { Notification(Sender, Type); }};
  std::vector<std::unique_ptr<TWaveCollectionItem>> items_;
  TNameIndex<TWaveCollectionItem> names_;
};

}  // namespace zendrik
