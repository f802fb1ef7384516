// File helpers shared by everything that saves the player's data.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace zendrik {

// Writes Path through Writer into a temporary file beside it and renames that
// over Path, so a crash or an error while writing never leaves a truncated
// file. Throws EFCreateError/EWriteError naming the file on failure; the old
// file then stays as it was.
void WriteFileAtomically(const std::string& Path,
                         const std::function<void(std::ostream& Stream)>& Writer);

}  // namespace zendrik
