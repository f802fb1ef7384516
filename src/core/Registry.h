// Process-wide registries of the game model.
#pragma once

#include <functional>
#include <string>

#include "support/ClassListEx.h"

namespace zendrik {

class TBonus;
class TBonusList;
class TCustomUnit;

// The bonus classes by name; a unit's Bonus names one of them (any letter case).
using TBonusClassList = TClassListEx<TBonus, TBonusList*>;
TBonusClassList& BonusClasses();

// Fills a unit from the Units.dat record of a kind; the object factory
// installs it. Copying a fighting unit reloads the copy's kind through it.
using TUnitKindLoader = std::function<void(TCustomUnit& Unit, const std::string& KindName)>;
TUnitKindLoader& UnitKindLoader();

}  // namespace zendrik
