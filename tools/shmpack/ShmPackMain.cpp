// shmpack: packs game files into one of the game's ".shm" archives.
//
//   shmpack --out Data/Game/default.shm [--password qjx] FILE...
//
// Entries carry the time SOURCE_DATE_EPOCH names, else a fixed one, so that
// two builds give the same archives.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ShmArchive.h"

int main(int Argc, char** Argv) {
  std::string Out, Password;
  std::vector<std::string> Files;
  for (int I = 1; I < Argc; ++I) {
    const std::string Arg = Argv[I];
    if ((Arg == "--out" || Arg == "--password") && I + 1 < Argc) {
      (Arg == "--out" ? Out : Password) = Argv[++I];
    } else if (Arg.starts_with("--")) {
      Out.clear();
      break;
    } else {
      Files.push_back(Arg);
    }
  }
  if (Out.empty()) {
    std::fputs("usage: shmpack --out ARCHIVE [--password P] FILE...\n", stderr);
    return 2;
  }
  try {
    // ZIP keeps an entry's time as a local date: read it in UTC, so that
    // the machine's time zone changes nothing.
    setenv("TZ", "UTC0", 1);
    tzset();
    zendrik::shm::WriteArchive(Out, Files, Password,
                               zendrik::shm::EntryTimeOf(std::getenv("SOURCE_DATE_EPOCH")));
  } catch (const std::exception& E) {
    std::fprintf(stderr, "shmpack: %s\n", E.what());
    return 1;
  }
  return 0;
}
