// The readable sources of the game's records: the picture catalogue, the
// weapon table and the unit table. Every error names the file and line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/GameRecords.h"

namespace zendrik::gamedata {

// The items of "firing.dxw" in index order; barrels name their sound by these.
inline constexpr const char* kFiringSounds[] = {"PlayerLaser", "PlayerRocket", "EnemyBlaster",
                                                "EnemyLaser",  "HeavyCannon",  "SpreadShot"};

// One picture of an image list, as the art has to draw it.
struct ImageItem {
  std::string Name;
  int Width = 0;
  int Height = 0;
  int Frames = 0;
  std::string Description;
};

// Image lists by file name ("units.dxg"), each with its items in index order.
struct ImageCatalog {
  std::map<std::string, std::vector<ImageItem>> Lists;
  // The index of Item in List, or -1.
  int IndexOf(const std::string& List, const std::string& Item) const;
};

ImageCatalog ParseImageCatalog(const std::string& Text, const std::string& FileName);

std::vector<TWeaponRecord> ParseWeaponTable(const std::string& Text, const std::string& FileName,
                                            const ImageCatalog& Images);

// Units refer to weapons by name; each must exist in Weapons, and a unit gives
// one muzzle offset per barrel of the weapon.
std::vector<TUnitRecord> ParseUnitTable(const std::string& Text, const std::string& FileName,
                                        const ImageCatalog& Images,
                                        const std::vector<TWeaponRecord>& Weapons);

// Reads a whole text file; EFOpenError when it cannot.
std::string ReadTextFile(const std::string& Path);

}  // namespace zendrik::gamedata
