// Small files the platform tests write for themselves: a private folder,
// PNG pictures, WAV sounds and text.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TestHelpers.h"

namespace zendrik::test {

void WriteText(const std::string& Path, const std::string& Text);
std::vector<uint8_t> ReadBytes(const std::string& Path);
void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Data);

// A 32-bit picture of Width × Height whose pixels Colour(x, y) gives as $BBGGRR.
void WritePng(const std::string& Path, int Width, int Height,
              const std::function<uint32_t(int X, int Y)>& Colour);
// A 16-bit mono PCM wave of Samples samples at Rate Hz, a quiet square wave:
// the 44 bytes of the RIFF header, the format chunk and the data chunk's
// header, then the samples.
std::vector<uint8_t> WavBytes(int Rate, int Samples);
void WriteWav(const std::string& Path, int Rate, int Samples);

}  // namespace zendrik::test
