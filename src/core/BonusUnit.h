// The falling carrier of a dropped bonus. It owns the bonus it carries until
// the player takes it, so a carrier that ends uncollected frees its bonus.
#pragma once

#include <memory>

#include "core/Unit.h"

namespace zendrik {

class TBonus;

class TBonusUnit : public TUnit {
 public:
  explicit TBonusUnit(TStage* AOwnerStage);
  ~TBonusUnit() override;
  const char* ClassName() const override { return "TBonusUnit"; }

  bool IsBonusCarrier() const override { return true; }

  // The bonus it carries; none once it was taken.
  TBonus* CarriedBonus() const { return carriedBonus_.get(); }
  void SetCarriedBonus(std::unique_ptr<TBonus> Value);
  // Hands the bonus over to the unit that touched the carrier.
  std::unique_ptr<TBonus> TakeBonus();

 private:
  std::unique_ptr<TBonus> carriedBonus_;
};

// The picture of a bonus class's carrier (any letter case), which is also
// the index of the sound its start plays; 0 for a class without one.
int CarrierImageIndex(const char* BonusClassName);

// A carrier for Bonus at the dying Unit, in Bonus's stage, falling straight
// down; none when Unit leaves no bonus behind. Its picture follows the
// bonus's class.
std::unique_ptr<TBonusUnit> CreateCarrier(const TBonus& Bonus, const TCustomUnit& Unit);

}  // namespace zendrik
