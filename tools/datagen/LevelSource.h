// The commented source of the level script. The game's script has no
// comments, so the source adds two things that the build takes away again:
//   - '#' starts a comment that runs to the end of the line;
//   - "path NAME { ... }" names a movement block once, and "movements NAME"
//     in a unit stands for "movements { ... }" with that block.
// Everything else is copied as written.
#pragma once

#include <string>

namespace zendrik::gamedata {

// The script text for "Levels.dat"; ExException "<file>:<line>: ..." on a
// bad path definition or an unknown path name.
std::string ExpandLevelSource(const std::string& Source, const std::string& FileName);

}  // namespace zendrik::gamedata
