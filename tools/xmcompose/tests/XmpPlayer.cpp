/*
 * Wraps one libxmp context holding a module loaded from memory. Render and TotalTime start the
 * player on first use through Start. The destructor ends the player and releases the module only
 * if those steps succeeded.
 */
#include "XmpPlayer.h"

namespace zendrik {

TXmpPlayer::TXmpPlayer(const std::string& Module) : context_(xmp_create_context()) {
  loaded_ =
      xmp_load_module_from_memory(context_, Module.data(), static_cast<long>(Module.size())) == 0;
}

TXmpPlayer::~TXmpPlayer() {
  if (started_) xmp_end_player(context_);
  if (loaded_) xmp_release_module(context_);
  xmp_free_context(context_);
}

const xmp_module& TXmpPlayer::Module() {
  xmp_module_info Info;
  xmp_get_module_info(context_, &Info);
  return *Info.mod;
}

void TXmpPlayer::Start() {
  // If starting fails, started_ stays false, so the next call tries again and Render returns
  // nothing.
  if (!started_) started_ = xmp_start_player(context_, kRate, XMP_FORMAT_MONO) == 0;
}

std::vector<int16_t> TXmpPlayer::Render(double Seconds) {
  Start();
  std::vector<int16_t> Out;
  // Wanted is a count of mono samples, e.g. 0.5 s gives 22050.
  const auto Wanted = static_cast<size_t>(Seconds * kRate);
  xmp_frame_info Frame;
  while (started_ && Out.size() < Wanted && xmp_play_frame(context_) == 0) {
    xmp_get_frame_info(context_, &Frame);
    const auto* Samples = static_cast<const int16_t*>(Frame.buffer);
    // buffer_size is in bytes, two per int16 sample.
    Out.insert(Out.end(), Samples, Samples + Frame.buffer_size / 2);
  }
  // The last frame can overshoot Wanted, so trim to exactly Wanted.
  Out.resize(std::min(Out.size(), Wanted));
  return Out;
}

int TXmpPlayer::TotalTime() {
  Start();
  xmp_frame_info Frame;
  xmp_get_frame_info(context_, &Frame);
  return Frame.total_time;
}

}  // namespace zendrik
