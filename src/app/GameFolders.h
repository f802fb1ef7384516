// Where a run finds the game's Data/ folder and keeps the player's files
// (Scores.dat, settings.cfg, Debug.txt). A folder with Data/ in it is a
// game of its own, as it always was; started elsewhere, the game is the
// installed one and keeps the player's files in the per-user data folder
// of the XDG base directories. --data and --home override either choice.
#pragma once

#include <optional>
#include <string>

namespace zendrik {

struct TFolderFacts {
  std::string DataOption;             // --data, empty when not given
  std::string HomeOption;             // --home, empty when not given
  bool CurrentHasData = false;        // the current folder holds Data/
  std::optional<std::string> XdgDataHome;
  std::optional<std::string> Home;    // $HOME
  std::string InstalledDataRoot;      // the installed folder that holds Data/
};

struct TGameFolders {
  std::string DataRoot;   // the folder that holds Data/
  std::string HomeDir;    // the player's files; empty: the current folder
  bool PerUser = false;   // HomeDir is the per-user folder, made on first run
};

// The rule above, with nothing read from the system. Raises ExException
// when the per-user folder is needed but neither XDG_DATA_HOME nor HOME
// names an absolute folder.
TGameFolders ResolveGameFolders(const TFolderFacts& Facts);

// The installed folder that holds Data/, found from the program's own
// place, so that an installed tree works wherever its prefix is.
std::string InstalledDataRoot();

// Makes the per-user folder with its parents; the folder itself readable
// by its owner only. Raises ExException naming the folder and the reason.
void MakePerUserFolder(const std::string& Folder);

}  // namespace zendrik
