// Feeds region data from bytes, as a button's shape is stored, and uses the
// region: hit tests, moving it, a union. What loads must save into data
// that loads back to the same rectangles.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/Exceptions.h"
#include "support/Region.h"

using namespace zendrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    TRgn Region(Size, Data);
    const TRect B = Region.Bounds();
    Region.Contains(B.Left, B.Top);
    Region.Contains(B.Right - 1, B.Bottom - 1);
    std::ostringstream Saved;
    Region.SaveToStream(Saved);
    TRgn Copy;
    std::istringstream In(Saved.str());
    Copy.LoadFromStream(In);
    if (Copy.Rects() != Region.Rects()) {
      std::fprintf(stderr, "a saved region loads back with other rectangles\n");
      std::abort();
    }
    Copy.Union(Region);
    Region.Offset(7, -3);
  } catch (const Exception&) {
  }
  return 0;
}
