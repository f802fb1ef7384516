// RIFF WAVE files: 16-bit PCM, one channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zendrik {

std::string EncodeWave(const std::vector<int16_t>& Samples, int SampleRate);

}  // namespace zendrik
