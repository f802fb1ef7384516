// Writing Units.dat and Weapons.dat: the records in file order, encoded by
// the game's own record layout.
#pragma once

#include <string>
#include <vector>

#include "core/GameRecords.h"

namespace zendrik::gamedata {

void WriteUnitsFile(const std::string& Path, const std::vector<TUnitRecord>& Units);
void WriteWeaponsFile(const std::string& Path, const std::vector<TWeaponRecord>& Weapons);

}  // namespace zendrik::gamedata
