// Feeds an image list (.dxg) to TDXImageList::LoadFromFile: the list file
// and the PNG pictures in it, decoded by SDL_image, under SDL's offscreen
// driver.
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "platform/ImageList.h"
#include "support/Exceptions.h"

using namespace zendrik;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseHeadlessSdl();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Path = fuzz::WriteFuzzFile("list.dxg", Data, Size);
  TDXImageList List;
  try {
    List.LoadFromFile(Path);
    List.MakeColorTable();
  } catch (const Exception&) {
  }
  return 0;
}
