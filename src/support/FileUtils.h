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

// An exclusive advisory lock (flock) on a lock file beside the data it
// guards, held from construction to destruction, so that two copies of the
// program read, merge and write a shared file one after the other. Locking is
// best effort: where the lock file cannot be made (a read-only folder) the
// lock is simply not held, and the write that follows reports the fault.
class TFileLock {
 public:
  explicit TFileLock(const std::string& LockPath);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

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
