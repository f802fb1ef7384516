// The unit class of all enemies.
#pragma once

#include "core/Unit.h"

namespace zendrik {

class TEnemy : public TCustomUnit {
 public:
  explicit TEnemy(TStage* AOwnerStage) : TCustomUnit(AOwnerStage) {
    SetSpeedX(2);
    SetSpeedY(2);
  }
  const char* ClassName() const override { return "TEnemy"; }
  bool IsEnemy() const override { return true; }
};

}  // namespace zendrik
