// Feeds a wave list (.dxw) to TDXWaveList::LoadFromFile: the list file and
// the WAV sounds in it, read by SDL, under SDL's dummy audio driver.
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "platform/WaveList.h"
#include "support/Exceptions.h"

using namespace zendrik;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseHeadlessSdl();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Path = fuzz::WriteFuzzFile("list.dxw", Data, Size);
  TDXWaveList List;
  try {
    List.LoadFromFile(Path);
  } catch (const Exception&) {
  }
  return 0;
}
