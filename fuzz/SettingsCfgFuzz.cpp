// Feeds "settings.cfg" to the game's settings and reads every key back.
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "support/Exceptions.h"
#include "support/Settings.h"

using namespace zendrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Path = fuzz::WriteFuzzFile("settings.cfg", Data, Size);
  TZKSettings Settings;
  try {
    Settings.LoadFromFile(Path);
  } catch (const Exception&) {
  }
  try {
    // The generic readers on the file's own keys, as other settings use them.
    std::string Value;
    Settings.ReadString("player_name", Value);
    Settings.ReadInteger("music");
    Settings.ReadFloat("sound");
    Settings.ReadBool("country");
  } catch (const Exception&) {
  }
  return 0;
}
