#include "platform/WaveList.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ListFile.h"

namespace zendrik {

namespace {

// The samples of a WAV, or false when SDL cannot read it.
bool LoadWav(const std::vector<uint8_t>& Wav, SDL_AudioSpec& Spec, Uint8*& Buffer, Uint32& Length) {
  SDL_RWops* Ops = SDL_RWFromConstMem(Wav.data(), static_cast<int>(Wav.size()));
  return Ops && SDL_LoadWAV_RW(Ops, 1, &Spec, &Buffer, &Length) != nullptr;
}

// Hundredths of a decibel of attenuation as a factor of full loudness.
double Attenuation(int Hundredths) { return std::pow(10.0, -std::abs(Hundredths) / 2000.0); }

}  // namespace

// ---- TWaveCollectionItem ----

TWaveCollectionItem::~TWaveCollectionItem() { FreeBuffers(); }

void TWaveCollectionItem::SetName(const std::string& Value) {
  if (Value == name_) return;
  name_ = Value;
  owner_.names_.Invalidate();
}

void TWaveCollectionItem::SetWave(std::vector<uint8_t> Wav) {
  SDL_AudioSpec Spec;
  Uint8* Buffer = nullptr;
  Uint32 Length = 0;
  if (!LoadWav(Wav, Spec, Buffer, Length)) {
    throw EDXWaveListError(
        Format("Wave '%s' is no readable WAV sound: %s", name_.c_str(), SDL_GetError()));
  }
  SDL_FreeWAV(Buffer);
  wav_ = std::move(Wav);
  Finalize();
}

void TWaveCollectionItem::FreeBuffers() {
  // Freeing a chunk also stops the channels that play it.
  for (TSoundBuffer& Buffer : buffers_) Mix_FreeChunk(Buffer.Chunk);
  buffers_.clear();
}

void TWaveCollectionItem::Finalize() {
  FreeBuffers();
  samples_.clear();
  samplesFrequency_ = -1;
}

void TWaveCollectionItem::Restore() {
  Finalize();
  TDXSound* Sound = owner_.DXSound();
  if (!Sound || !Sound->Initialized() || wav_.empty()) return;
  SDL_AudioSpec Spec;
  Uint8* Buffer = nullptr;
  Uint32 Length = 0;
  if (!LoadWav(wav_, Spec, Buffer, Length)) return;  // checked when the wave was set
  // Playing at another frequency: the samples are taken to be at that rate.
  SDL_AudioCVT Convert;
  const int Rate = Frequency > 0 ? Frequency : Spec.freq;
  const int Built = SDL_BuildAudioCVT(&Convert, Spec.format, Spec.channels, Rate, AUDIO_S16SYS,
                                      static_cast<Uint8>(Sound->Channels()), Sound->Frequency());
  if (Built >= 0) {
    std::vector<uint8_t> Data(static_cast<size_t>(Length) * static_cast<size_t>(Convert.len_mult));
    std::memcpy(Data.data(), Buffer, Length);
    Convert.buf = Data.data();
    Convert.len = static_cast<int>(Length);
    if (Built == 0 || SDL_ConvertAudio(&Convert) == 0) {
      Data.resize(static_cast<size_t>(Built == 0 ? static_cast<int>(Length) : Convert.len_cvt));
      samples_ = std::move(Data);
    }
  }
  SDL_FreeWAV(Buffer);
  samplesFrequency_ = Frequency;
}

bool TWaveCollectionItem::BufferPlaying(const TSoundBuffer& Buffer) const {
  return Buffer.Channel >= 0 && Mix_Playing(Buffer.Channel) &&
         Mix_GetChunk(Buffer.Channel) == Buffer.Chunk;
}

bool TWaveCollectionItem::Playing() const {
  return std::any_of(buffers_.begin(), buffers_.end(),
                     [this](const TSoundBuffer& B) { return BufferPlaying(B); });
}

void TWaveCollectionItem::StopBuffer(TSoundBuffer& Buffer) {
  if (BufferPlaying(Buffer)) Mix_HaltChannel(Buffer.Channel);
  Buffer.Channel = -1;
}

void TWaveCollectionItem::Stop() {
  for (TSoundBuffer& Buffer : buffers_) StopBuffer(Buffer);
}

TSoundBuffer& TWaveCollectionItem::NextBuffer() {
  for (TSoundBuffer& Buffer : buffers_) {
    if (!BufferPlaying(Buffer)) return Buffer;
  }
  if (MaxPlayingCount == 0 || static_cast<int>(buffers_.size()) < MaxPlayingCount) {
    buffers_.push_back(
        {Mix_QuickLoad_RAW(samples_.data(), static_cast<Uint32>(samples_.size())), -1});
    return buffers_.back();
  }
  std::rotate(buffers_.begin(), buffers_.begin() + 1, buffers_.end());
  return buffers_.back();
}

void TWaveCollectionItem::Play(bool Wait) {
  if (!owner_.CanPlay()) return;
  if (samplesFrequency_ != Frequency) Restore();
  if (samples_.empty()) return;
  if (Looped && buffers_.empty()) {
    buffers_.push_back(
        {Mix_QuickLoad_RAW(samples_.data(), static_cast<Uint32>(samples_.size())), -1});
  }
  TSoundBuffer& Buffer = Looped ? buffers_.front() : NextBuffer();
  if (!Buffer.Chunk) return;
  StopBuffer(Buffer);
  int Channel = Mix_GroupAvailable(-1);
  if (Channel < 0) {
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    Channel = Mix_GroupAvailable(-1);
  }
  if (Channel < 0) return;
  Mix_Volume(Channel, static_cast<int>(std::lround(MIX_MAX_VOLUME * Attenuation(Volume))));
  const auto Side = static_cast<Uint8>(std::lround(255 * Attenuation(Pan)));
  Mix_SetPanning(Channel, Pan > 0 ? Side : 255, Pan < 0 ? Side : 255);
  Buffer.Channel = Mix_PlayChannel(Channel, Buffer.Chunk, Looped ? -1 : 0);
  if (!Wait) return;
  const TSoundBuffer Waited = Buffer;
  while (BufferPlaying(Waited)) SDL_Delay(10);
}

// ---- TDXWaveList ----

TDXWaveList::TDXWaveList(TDXSound* DXSound) { SetDXSound(DXSound); }

TDXWaveList::~TDXWaveList() {
  items_.clear();
  SetDXSound(nullptr);
}

void TDXWaveList::SetDXSound(TDXSound* Value) { dxSound_.Bind(Value); }

void TDXWaveList::Notification(TDXSound*, TDXSoundNotifyType NotifyType) {
  switch (NotifyType) {
    case TDXSoundNotifyType::dxsnDestroying:
      dxSound_.Bind(nullptr);
      break;
    case TDXSoundNotifyType::dxsnInitialize:
      for (auto& Item : items_) Item->Restore();
      break;
    case TDXSoundNotifyType::dxsnFinalize:
      for (auto& Item : items_) Item->Finalize();
      break;
  }
}

TWaveCollectionItem* TDXWaveList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) {
    throw EListError(Format("List index out of bounds (%d)", Index));
  }
  return items_[static_cast<size_t>(Index)].get();
}

TWaveCollectionItem* TDXWaveList::Find(const std::string& Name) const {
  TWaveCollectionItem* Item = names_.Find(items_, Name);
  if (!Item) throw EDXWaveListError(Format("Wave '%s' not found", Name.c_str()));
  return Item;
}

TWaveCollectionItem* TDXWaveList::Add() {
  items_.push_back(std::make_unique<TWaveCollectionItem>(*this));
  names_.Invalidate();
  return items_.back().get();
}

void TDXWaveList::Clear() {
  items_.clear();
  names_.Invalidate();
}

void TDXWaveList::LoadFromFile(const std::string& Path) {
  std::vector<TWaveItemData> Data = ReadWaveListFile(Path);
  std::vector<std::unique_ptr<TWaveCollectionItem>> Loaded;
  for (TWaveItemData& Item : Data) {
    auto Wave = std::make_unique<TWaveCollectionItem>(*this);
    Wave->SetName(Item.Name);
    Wave->Looped = Item.Looped;
    Wave->MaxPlayingCount = Item.MaxPlayingCount;
    Wave->Volume = Item.Volume;
    Wave->Pan = Item.Pan;
    Wave->Frequency = Item.Frequency;
    try {
      Wave->SetWave(std::move(Item.Wav));
    } catch (const EDXWaveListError&) {
      throw EListFileError(Format("Damaged list file %s: item '%s' holds no readable WAV sound",
                                  Path.c_str(), Item.Name.c_str()));
    }
    Loaded.push_back(std::move(Wave));
  }
  items_ = std::move(Loaded);
  names_.Invalidate();
  if (CanPlay()) {
    for (auto& Item : items_) Item->Restore();
  }
}

}  // namespace zendrik
