// Compiles a tune (content/music/*.tune) into an XM module.
#include <cstdio>
#include <cstring>
#include <exception>
#include <ostream>
#include <string>

#include "support/FileUtils.h"
#include "xmcompose/Tune.h"

// Reads the tune named by the last argument, compiles it with CompileTune, encodes it with
// EncodeXM and hands the bytes to WriteFileAtomically for the --out path; a wrong command line
// exits 2, and any std::exception exits 1 with its message.
int main(int argc, char** argv) {
  using namespace zendrik;
  if (argc != 4 || std::strcmp(argv[1], "--out") != 0) {
    std::fprintf(stderr, "usage: xmcompose --out FILE.xm TUNE.tune\n");
    return 2;
  }
  try {
    const std::string Module = EncodeXM(CompileTune(TSourceFile::Load(argv[3])));
    WriteFileAtomically(argv[2], [&](std::ostream& Stream) { Stream << Module; });
  } catch (const std::exception& E) {
    std::fprintf(stderr, "xmcompose: %s\n", E.what());
    return 1;
  }
  return 0;
}
