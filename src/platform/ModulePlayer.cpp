/*
 * Keeps one libxmp context per song handle in songs_, along with rate_ and channels_, all guarded
 * by lock_ so that the game thread's calls and the audio thread's Mix never interleave. Loading
 * creates a context and playing starts its player. Mix renders each playing song, adds it into the
 * output and records the order it reached.
 */
#include "platform/ModulePlayer.h"

#include <xmp.h>

#include <algorithm>
#include <vector>

namespace zendrik {

TModulePlayer::~TModulePlayer() {
  for (auto& Entry : songs_) {
    EndPlayer(Entry.second);
    xmp_release_module(static_cast<xmp_context>(Entry.second.Context));
    xmp_free_context(static_cast<xmp_context>(Entry.second.Context));
  }
}

int TModulePlayer::SongLoadFromFile(const std::string& Path) {
  xmp_context Context = xmp_create_context();
  // The module loads before the lock is taken, so a slow load does not stall Mix.
  if (!Context) return 0;
  if (xmp_load_module(Context, Path.c_str()) != 0) {
    xmp_free_context(Context);
    return 0;
  }
  std::lock_guard<std::mutex> Guard(lock_);
  // The counter only grows, so a freed handle's number is never handed out again.
  const int Handle = nextHandle_++;
  songs_[Handle].Context = Context;
  return Handle;
}

void TModulePlayer::EndPlayer(TSong& Song) {
  if (!Song.Playing) return;
  xmp_end_player(static_cast<xmp_context>(Song.Context));
  Song.Playing = false;
}

void TModulePlayer::SongPlay(int Handle) {
  std::lock_guard<std::mutex> Guard(lock_);
  auto It = songs_.find(Handle);
  if (It == songs_.end()) return;
  TSong& Song = It->second;
  EndPlayer(Song);
  // From the first order, at the output's rate; stereo unless the output is mono.
  const int Format = channels_ == 1 ? XMP_FORMAT_MONO : 0;
  // Rate and mono flag are fixed when the player starts; a failed start leaves the song stopped.
  if (xmp_start_player(static_cast<xmp_context>(Song.Context), rate_, Format) == 0) {
    Song.Playing = true;
    Song.Order = 0;
  }
}

void TModulePlayer::SongStop(int Handle) {
  std::lock_guard<std::mutex> Guard(lock_);
  auto It = songs_.find(Handle);
  if (It != songs_.end()) EndPlayer(It->second);
}

void TModulePlayer::SongFree(int Handle) {
  std::lock_guard<std::mutex> Guard(lock_);
  auto It = songs_.find(Handle);
  if (It == songs_.end()) return;
  EndPlayer(It->second);
  xmp_release_module(static_cast<xmp_context>(It->second.Context));
  xmp_free_context(static_cast<xmp_context>(It->second.Context));
  songs_.erase(It);
}

int TModulePlayer::SongGetOrder(int Handle) {
  std::lock_guard<std::mutex> Guard(lock_);
  auto It = songs_.find(Handle);
  return It == songs_.end() ? 0 : It->second.Order;
}

void TModulePlayer::SetOutput(int Rate, int Channels) {
  std::lock_guard<std::mutex> Guard(lock_);
  // Clamped to libxmp's accepted sample rates, with at least one channel so Mix can divide by it.
  rate_ = std::clamp(Rate, XMP_MIN_SRATE, XMP_MAX_SRATE);
  channels_ = std::max(Channels, 1);
}

void TModulePlayer::Mix(uint8_t* Stream, int Length) {
  std::lock_guard<std::mutex> Guard(lock_);
  auto* Out = reinterpret_cast<int16_t*>(Stream);
  // Bytes become frames: 4096 bytes of 16-bit stereo give 4096 / 2 / 2 = 1024 frames.
  const int Frames = Length / static_cast<int>(sizeof(int16_t)) / channels_;
  const int Rendered = channels_ == 1 ? 1 : 2;  // channels libxmp renders
  std::vector<int16_t> Buffer(static_cast<size_t>(Frames * Rendered));
  for (auto& Entry : songs_) {
    TSong& Song = Entry.second;
    if (!Song.Playing || Frames == 0) continue;
    auto Context = static_cast<xmp_context>(Song.Context);
    // Loop count 0: the module starts over at its end, as a song should.
    xmp_play_buffer(Context, Buffer.data(), static_cast<int>(Buffer.size() * sizeof(int16_t)), 0);
    xmp_frame_info Info;
    xmp_get_frame_info(Context, &Info);
    // Read after rendering, so SongGetOrder reports the position reached at the end of this
    // buffer.
    Song.Order = Info.pos;
    for (int Frame = 0; Frame < Frames; ++Frame) {
      // Only the channels both sides have are filled; with more than two output channels, the
      // others get no music.
      for (int Channel = 0; Channel < std::min(Rendered, channels_); ++Channel) {
        int16_t& Sample = Out[Frame * channels_ + Channel];
        // Adding into the existing samples keeps the other audio and the other songs; clamping to
        // the 16-bit range stops loud sums from wrapping.
        Sample = static_cast<int16_t>(std::clamp(
            Sample + Buffer[static_cast<size_t>(Frame * Rendered + Channel)], -32768, 32767));
      }
    }
  }
}

TModulePlayer& ModuleLibrary() {
  static TModulePlayer Player;
  return Player;
}

}  // namespace zendrik
