// Renders a sound effect recipe (content/sounds/*.sfx) into a WAV file.
#include <cstdio>
#include <cstring>
#include <exception>
#include <ostream>
#include <string>

#include "support/FileUtils.h"
#include "synth/Recipe.h"
#include "synth/WaveFile.h"

// Wants exactly "--out FILE.wav RECIPE.sfx" in that order and exits with 2 otherwise; any
// exception gives 1.
int main(int argc, char** argv) {
  using namespace zendrik;
  if (argc != 4 || std::strcmp(argv[1], "--out") != 0) {
    std::fprintf(stderr, "usage: sfxsynth --out FILE.wav RECIPE.sfx\n");
    return 2;
  }
  try {
    const TSoundRecipe Recipe = ReadSoundRecipe(TSourceFile::Load(argv[3]));
    // The whole WAV is built in memory first, so a bad recipe or render throws before the output
    // file is touched.
    const std::string Wave = EncodeWave(ToPcm16(Render(Recipe)), Recipe.SampleRate);
    WriteFileAtomically(argv[2], [&](std::ostream& Stream) { Stream << Wave; });
  } catch (const std::exception& E) {
    std::fprintf(stderr, "sfxsynth: %s\n", E.what());
    return 1;
  }
  return 0;
}
