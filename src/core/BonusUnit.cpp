/*
 * Builds the falling carrier a destroyed unit drops. The carrier owns the bonus until TakeBonus
 * moves it out, takes its picture from the bonus's class name, and moves by one looped downward
 * command.
 */
#include "core/BonusUnit.h"

#include "core/Bonus.h"
#include "support/StrUtils.h"

namespace zendrik {

TBonusUnit::TBonusUnit(TStage* AOwnerStage) : TUnit(AOwnerStage) {}

TBonusUnit::~TBonusUnit() {
  // OnDestroy first, while the image may still look at the carried bonus.
  NotifySafely(this, [this] { NotifyDestroy(); });
}

void TBonusUnit::SetCarriedBonus(std::unique_ptr<TBonus> Value) {
  carriedBonus_ = std::move(Value);
}

std::unique_ptr<TBonus> TBonusUnit::TakeBonus() { return std::move(carriedBonus_); }

// Names are matched with SameText, so letter case does not matter. A class missing from the table,
// such as "TLiveBonus", gets 0.
int CarrierImageIndex(const char* BonusClassName) {
  static const struct {
    const char* ClassName;
    int ImageIndex;
  } Images[] = {{"TAmmoBonus", 1},  {"TDeadBonus", 2},          {"TKillEmAll", 3},
                {"TArmorBonus", 4}, {"TUpgradeWeaponBonus", 5}, {"THealthBonus", 6}};
  for (const auto& Image : Images) {
    if (SameText(BonusClassName, Image.ClassName)) return Image.ImageIndex;
  }
  return 0;
}

std::unique_ptr<TBonusUnit> CreateCarrier(const TBonus& Bonus, const TCustomUnit& Unit) {
  // The test is on the dying unit's Bonus() text, not on Bonus. An empty text gives no carrier
  // even though a bonus object exists.
  if (Unit.Bonus().empty()) return nullptr;
  auto Carrier = std::make_unique<TBonusUnit>(Bonus.Stage());
  Carrier->ImageIndex = CarrierImageIndex(Bonus.ClassName());
  // One falling command, repeated until the carrier leaves the screen.
  TActionControl& Program = Carrier->ActionControl();
  Program.Commands = {{200, TDirection::Down}};
  Program.Autolooped = true;
  Carrier->SetSpeedY(2);
  Carrier->SetX(Unit.GetX());
  Carrier->SetY(Unit.GetY());
  Carrier->TimeToEnabled = 1;
  return Carrier;
}

}  // namespace zendrik
