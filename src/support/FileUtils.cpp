#include "support/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "support/Exceptions.h"

namespace zendrik {

void WriteFileAtomically(const std::string& Path,
                         const std::function<void(std::ostream& Stream)>& Writer) {
  std::string Temp = Path + ".XXXXXX";
  const int Fd = mkstemp(Temp.data());
  if (Fd < 0) {
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", Path.c_str(), std::strerror(errno)));
  }
  // mkstemp creates the file private; a saved file is an ordinary one.
  fchmod(Fd, 0644);
  close(Fd);
  try {
    {
      std::ofstream Stream(Temp, std::ios::binary | std::ios::trunc);
      if (!Stream) throw EFCreateError(Format("Cannot create file \"%s\"", Path.c_str()));
      Writer(Stream);
      Stream.flush();
      if (!Stream) throw EWriteError(Format("Error writing file \"%s\"", Path.c_str()));
    }
    if (std::rename(Temp.c_str(), Path.c_str()) != 0) {
      throw EFCreateError(
          Format("Cannot create file \"%s\". %s", Path.c_str(), std::strerror(errno)));
    }
  } catch (...) {
    std::remove(Temp.c_str());
    throw;
  }
}

}  // namespace zendrik
