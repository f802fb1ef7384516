// The default creator reaches the object factory; it lives apart from the
// player so that the player links without the data files.
#include "core/ObjectsFactory.h"
#include "core/Player.h"
#include "core/Registry.h"
#include "core/Weapon.h"

namespace zendrik {

std::unique_ptr<TCustomUnit> DefaultPlayerCreator() {
  return CreateDefaultPlayer([] { return ObjectsFactory().CreatePlayerWeapon(); });
}

}  // namespace zendrik
