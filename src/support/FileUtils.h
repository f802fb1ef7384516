// File helpers shared by everything that saves the player's data.
#pragma once

#include <functional>
#include <istream>
#include <string>

namespace zendrik {

// Writes Path through Writer into a temporary file beside it and renames that
// over Path, so a crash or an error while writing never leaves a truncated
// file. Throws EFCreateError/EWriteError naming the file on failure; the old
// file then stays as it was.
void WriteFileAtomically(const std::string& Path,
                         const std::function<void(std::ostream& Stream)>& Writer);

// Reads what is left of Stream into a byte container (std::string or a vector
// of char or uint8_t). Reads in blocks: byte-wise stream iterators are many
// times slower on the large list files. A read error leaves Stream bad().
template <class TBytes>
TBytes ReadRest(std::istream& Stream) {
  TBytes Data;
  char Block[64 * 1024];
  while (Stream.read(Block, sizeof Block) || Stream.gcount() > 0) {
    Data.insert(Data.end(), Block, Block + Stream.gcount());
  }
  return Data;
}

}  // namespace zendrik
