// The folder a run unpacks its data into: a fresh folder of its own under
// the system's temporary folder, so that two copies of the game never share
// or delete each other's files and no stale file of an earlier run is used.
// A marker inside names the owning process, so that a later run can remove
// the folder of a run that crashed.
#pragma once

#include <string>

namespace zendrik {

// Folders of runs whose process has ended, found under TempRoot and removed.
// Only folders carrying our marker and owned by this user are touched.
void RemoveStaleRunFolders(const std::string& TempRoot);

// A new folder "zdk-XXXXXX" under TempRoot with its marker; the path ends
// with a separator. Throws EFCreateError when it cannot be made.
std::string CreateRunFolder(const std::string& TempRoot);

// Removes a folder made by CreateRunFolder with everything in it; nothing
// for an empty path or a folder without our marker.
void RemoveRunFolder(const std::string& Folder);

}  // namespace zendrik
