#include "platform/WaveList.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/ListFile.h"

namespace zendrik {

namespace {

// What one item may last at the rate it plays at. Its copy in the device's
// format grows with the device's rate over that one: a sound at 1 Hz becomes
// 176,400 bytes a sample.
constexpr uint64_t MaxSeconds = 10 * 60;

uint32_t LittleEndian32(const std::vector<uint8_t>& Data, size_t At) {
  return static_cast<uint32_t>(Data[At]) | static_cast<uint32_t>(Data[At + 1]) << 8 |
         static_cast<uint32_t>(Data[At + 2]) << 16 | static_cast<uint32_t>(Data[At + 3]) << 24;
}

// SDL sets aside what a chunk declares before it reads the chunk, so every
// chunk that SDL may read must fit in the bytes after its header. Empty when
// all do. The chunks end where the RIFF chunk says, unless it says nothing
// (0) or more than there is, as SDL reads them. SDL also reads a wave whose
// RIFF header is missing, from its "WAVE" on, to the end of the bytes.
std::string ChunkFault(const std::vector<uint8_t>& Wav) {
  size_t Start = 0;
  size_t End = Wav.size();
  if (Wav.size() >= 12 && std::memcmp(Wav.data(), "RIFF", 4) == 0 &&
      std::memcmp(Wav.data() + 8, "WAVE", 4) == 0) {
    const uint32_t Declared = LittleEndian32(Wav, 4);
    if (Declared != 0 && Declared <= Wav.size() - 8) End = size_t{8} + Declared;
    Start = 12;
  } else if (Wav.size() >= 4 && std::memcmp(Wav.data(), "WAVE", 4) == 0) {
    Start = 4;
  } else {
    return {};  // SDL refuses it before reading any chunk
  }
  for (size_t At = Start; At + 8 <= End;) {
    const uint32_t Size = LittleEndian32(Wav, At + 4);
    const size_t Left = Wav.size() - (At + 8);
    if (Size > Left) {
      std::string Id(Wav.begin() + static_cast<std::ptrdiff_t>(At),
                     Wav.begin() + static_cast<std::ptrdiff_t>(At + 4));
      for (char& C : Id) C = std::isprint(static_cast<unsigned char>(C)) ? C : '?';
      return Format("WAV chunk '%s' of %u bytes where %zu follow", Id.c_str(), Size, Left);
    }
    At += size_t{8} + Size + (Size & 1);  // chunks start on even offsets
  }
  return {};
}

// The samples of a WAV as SDL reads them; none when it cannot.
class TWavSamples {
 public:
  explicit TWavSamples(const std::vector<uint8_t>& Wav) {
    SDL_RWops* Ops = SDL_RWFromConstMem(Wav.data(), static_cast<int>(Wav.size()));
    if (Ops && !SDL_LoadWAV_RW(Ops, 1, &Spec, &Buffer, &Length)) Buffer = nullptr;
  }
  ~TWavSamples() { SDL_FreeWAV(Buffer); }
  TWavSamples(const TWavSamples&) = delete;
  TWavSamples& operator=(const TWavSamples&) = delete;

  bool Valid() const { return Buffer != nullptr; }
  // Why the samples cannot play at Frequency (0: their own rate); empty when
  // they can.
  std::string LengthFault(int Frequency) const {
    const uint64_t Rate = static_cast<uint64_t>(Frequency > 0 ? Frequency : Spec.freq);
    const uint64_t Frames = Length / (SDL_AUDIO_BITSIZE(Spec.format) / 8u * Spec.channels);
    const uint64_t Seconds = (Frames + Rate - 1) / Rate;
    if (Seconds <= MaxSeconds) return {};
    return Format("sound of %llu seconds at %llu Hz, longer than %llu",
                  static_cast<unsigned long long>(Seconds), static_cast<unsigned long long>(Rate),
                  static_cast<unsigned long long>(MaxSeconds));
  }

  SDL_AudioSpec Spec{};
  Uint8* Buffer = nullptr;
  Uint32 Length = 0;
};

// Why Wav cannot be the sound of an item that plays at Frequency (0: the
// wave's own rate); empty when it can.
std::string WaveFault(const std::vector<uint8_t>& Wav, int Frequency) {
  std::string Fault = ChunkFault(Wav);
  if (!Fault.empty()) return Fault;
  const TWavSamples Samples(Wav);
  return Samples.Valid() ? Samples.LengthFault(Frequency) : "no readable WAV sound";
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
  const TWavSamples Wave(wav_);
  samplesFrequency_ = Frequency;
  // Readable when it was loaded; a frequency set since may make it too long,
  // and then the item stays silent.
  if (!Wave.Valid() || !Wave.LengthFault(Frequency).empty()) return;
  // Playing at another frequency: the samples are taken to be at that rate.
  SDL_AudioCVT Convert;
  const int Rate = Frequency > 0 ? Frequency : Wave.Spec.freq;
  const int Built =
      SDL_BuildAudioCVT(&Convert, Wave.Spec.format, Wave.Spec.channels, Rate, AUDIO_S16SYS,
                        static_cast<Uint8>(Sound->Channels()), Sound->Frequency());
  if (Built < 0) return;
  const Uint32 Length = Wave.Length;
  std::vector<uint8_t> Data(static_cast<size_t>(Length) * static_cast<size_t>(Convert.len_mult));
  std::memcpy(Data.data(), Wave.Buffer, Length);
  Convert.buf = Data.data();
  Convert.len = static_cast<int>(Length);
  if (Built == 0 || SDL_ConvertAudio(&Convert) == 0) {
    Data.resize(static_cast<size_t>(Built == 0 ? static_cast<int>(Length) : Convert.len_cvt));
    samples_ = std::move(Data);
  }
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
    const std::string Fault = WaveFault(Item.Wav, Item.Frequency);
    if (!Fault.empty()) ListItemDamaged(Path, Item.Name, Fault);
    Wave->wav_ = std::move(Item.Wav);
    Loaded.push_back(std::move(Wave));
  }
  items_ = std::move(Loaded);
  names_.Invalidate();
  if (CanPlay()) {
    for (auto& Item : items_) Item->Restore();
  }
}

}  // namespace zendrik
