/*
 * Each registry is a function-local static, made on first use and shared by all callers.
 */
#include "core/Registry.h"

#include "core/Bonus.h"

namespace zendrik {

TBonusClassList& BonusClasses() {
  static TBonusClassList Classes;
  return Classes;
}

TUnitKindLoader& UnitKindLoader() {
  static TUnitKindLoader Loader;
  return Loader;
}

}  // namespace zendrik
