#include "core/BonusClasses.h"
#include "core/ObjectsFactory.h"
#include "core/Player.h"
#include "core/Registry.h"
#include "core/Unit.h"
#include "support/Random.h"

namespace zendrik {

void InitModel() {
  Randomize();
  for (int ID = 0; ID <= MAX_ID; ++ID) PlayerCreators(ID) = nullptr;
  PlayerCreators(MAX_ID) = DefaultPlayerCreator;
  BonusClasses() = TBonusClassList();
  RegisterBonusClasses(BonusClasses());
  // Copying a fighting unit reloads the copy's kind from the records.
  UnitKindLoader() = [](TCustomUnit& Unit, const std::string& KindName) {
    ObjectsFactory().LoadUnit(Unit, KindName);
  };
}

}  // namespace zendrik
