/*
 * Writes the small files the platform tests build their inputs from: raw text and bytes, PNG
 * pictures drawn pixel by pixel and saved through SDL_image, and WAV sounds assembled byte by
 * byte. WavBytes builds the sound in memory so tests can patch or embed it, and WriteWav only
 * saves that result.
 */
#include "TestFiles.h"

#include <SDL2/SDL_image.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zendrik::test {

void WriteText(const std::string& Path, const std::string& Text) {
  // Binary mode keeps each '\n' as one byte, so manifest line numbers and file sizes match the
  // text given.
  std::ofstream(Path, std::ios::binary) << Text;
}

std::vector<uint8_t> ReadBytes(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  // An ifstream that failed to open yields no characters, so a missing file reads as an empty
  // vector.
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Data) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
}

void WritePng(const std::string& Path, int Width, int Height,
              const std::function<uint32_t(int X, int Y)>& Colour) {
  SDL_Surface* Picture =
      SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_RGB888);
  for (int Y = 0; Y < Height; ++Y) {
    auto* Row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(Picture->pixels) + Y * Picture->pitch);
    for (int X = 0; X < Width; ++X) {
      const uint32_t C = Colour(X, Y);
      // Colour gives $BBGGRR: the low byte is red and the third is blue, so 0x123456 becomes red
      // 0x56, green 0x34, blue 0x12.
      Row[X] = SDL_MapRGB(Picture->format, C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
    }
  }
  const int Result = IMG_SavePNG(Picture, Path.c_str());
  SDL_FreeSurface(Picture);
  if (Result != 0) throw std::runtime_error("cannot write " + Path);
}

std::vector<uint8_t> WavBytes(int Rate, int Samples) {
  std::vector<uint8_t> Data;
  auto U32 = [&](uint32_t V) {
    for (int I = 0; I < 4; ++I) Data.push_back(static_cast<uint8_t>(V >> (8 * I)));
  };
  auto U16 = [&](uint16_t V) {
    Data.push_back(static_cast<uint8_t>(V));
    Data.push_back(static_cast<uint8_t>(V >> 8));
  };
  const uint32_t Bytes = static_cast<uint32_t>(Samples) * 2;
  Data.insert(Data.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its own 8 bytes, 36 header bytes plus the data. For
  // example, 100 samples give 200 data bytes, a RIFF size of 236 and a 244-byte file.
  U32(36 + Bytes);
  Data.insert(Data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  U32(16);
  U16(1);  // PCM
  U16(1);  // mono
  U32(static_cast<uint32_t>(Rate));
  U32(static_cast<uint32_t>(Rate) * 2);
  U16(2);
  U16(16);
  Data.insert(Data.end(), {'d', 'a', 't', 'a'});
  U32(Bytes);
  // Samples switch between -1000 and +1000 every 50 samples, a square wave with a period of 100
  // samples.
  for (int I = 0; I < Samples; ++I) U16(static_cast<uint16_t>((I / 50) % 2 ? 1000 : -1000));
  return Data;
}

void WriteWav(const std::string& Path, int Rate, int Samples) {
  WriteBytes(Path, WavBytes(Rate, Samples));
}

}  // namespace zendrik::test
