// listpack: writes an image list (.dxg) or a wave list (.dxw) from a manifest.
//
//   listpack --out FILE.dxg|FILE.dxw --manifest FILE.list [--search DIR]...
//
// Item files are looked up in the manifest's folder, then in each --search
// folder in order. Any error is reported and ends the tool with exit code 1.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/ListManifest.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: listpack --out FILE.dxg|FILE.dxw --manifest FILE.list [--search DIR]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string Out, Manifest;
  std::vector<std::string> Search;
  for (int I = 1; I < argc; ++I) {
    const char* Arg = argv[I];
    if (I + 1 >= argc) return Usage();
    if (std::strcmp(Arg, "--out") == 0) {
      Out = argv[++I];
    } else if (std::strcmp(Arg, "--manifest") == 0) {
      Manifest = argv[++I];
    } else if (std::strcmp(Arg, "--search") == 0) {
      Search.emplace_back(argv[++I]);
    } else {
      return Usage();
    }
  }
  if (Out.empty() || Manifest.empty()) return Usage();
  try {
    zendrik::PackList(Manifest, Out, Search);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "listpack: %s\n", E.what());
    return 1;
  }
  return 0;
}
