// The image-list (.dxg) and wave-list (.dxw) files: a magic word and a
// version, the item count, then per item its name, its properties and the
// picture as PNG bytes or the sound as WAV bytes. All numbers are
// little-endian; every length and count is checked against the file size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Exceptions.h"

namespace zendrik {

// A list file that is missing, unreadable or damaged; the message names the file.
class EListFileError : public EReadError {
 public:
  using EReadError::EReadError;
  const char* ClassName() const override { return "EListFileError"; }
};

struct TImageItemData {
  std::string Name;
  int32_t PatternWidth = 0;
  int32_t PatternHeight = 0;
  int32_t SkipWidth = 0;
  int32_t SkipHeight = 0;
  bool Transparent = true;
  uint32_t TransparentColor = 0;  // $BBGGRR
  bool SystemMemory = true;
  std::vector<uint8_t> Png;
};

struct TWaveItemData {
  std::string Name;
  bool Looped = false;
  int32_t MaxPlayingCount = 0;  // 0 = unlimited
  int32_t Volume = 0;           // hundredths of a decibel, 0 = full
  int32_t Pan = 0;              // -10000 (left) .. 10000 (right)
  int32_t Frequency = 0;        // Hz, 0 = the wave's own rate
  std::vector<uint8_t> Wav;
};

// Raises the error of an item of the list file Path that cannot be loaded:
// "Damaged list file PATH: item 'NAME': WHAT".
[[noreturn]] void ListItemDamaged(const std::string& Path, const std::string& Name,
                                  const std::string& What);

// Raise EListFileError for values no list may hold, naming Path and the item.
void CheckImageItem(const TImageItemData& Item, const std::string& Path);
void CheckWaveItem(const TWaveItemData& Item, const std::string& Path);

// The writers replace Path atomically; the readers reject a damaged file as a
// whole, so a list is never left half loaded from it.
void WriteImageListFile(const std::string& Path, const std::vector<TImageItemData>& Items);
std::vector<TImageItemData> ReadImageListFile(const std::string& Path);
void WriteWaveListFile(const std::string& Path, const std::vector<TWaveItemData>& Items);
std::vector<TWaveItemData> ReadWaveListFile(const std::string& Path);

}  // namespace zendrik
