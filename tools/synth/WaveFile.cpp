/*
 * Builds a mono, 16-bit PCM WAVE file in memory. The file is a 44-byte RIFF header followed by the
 * samples, and Put16 and Put32 write every multi-byte field low byte first.
 */
#include "synth/WaveFile.h"

namespace zendrik {

namespace {

void Put16(std::string& Out, uint16_t Value) {
  Out += static_cast<char>(Value & 0xFF);
  Out += static_cast<char>(Value >> 8);
}

void Put32(std::string& Out, uint32_t Value) {
  Put16(Out, static_cast<uint16_t>(Value & 0xFFFF));
  Put16(Out, static_cast<uint16_t>(Value >> 16));
}

}  // namespace

std::string EncodeWave(const std::vector<int16_t>& Samples, int SampleRate) {
  const auto DataSize = static_cast<uint32_t>(Samples.size() * 2);
  std::string Out;
  Out.reserve(44 + DataSize);
  Out += "RIFF";
  // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus the
  // data. Three samples give 36 + 6 = 42.
  Put32(Out, 36 + DataSize);
  Out += "WAVEfmt ";
  Put32(Out, 16);
  Put16(Out, 1);  // PCM
  Put16(Out, 1);  // channels
  Put32(Out, static_cast<uint32_t>(SampleRate));
  Put32(Out, static_cast<uint32_t>(SampleRate) * 2);  // bytes per second
  Put16(Out, 2);                                      // bytes per frame
  Put16(Out, 16);                                     // bits per sample
  Out += "data";
  Put32(Out, DataSize);
  // The cast keeps the two's-complement bits, so -2 is stored as 0xFFFE.
  for (int16_t Sample : Samples) Put16(Out, static_cast<uint16_t>(Sample));
  return Out;
}

}  // namespace zendrik
