// The player's ship: a fighting unit moved by its control, not by a program,
// and held by no stage list. Its bonuses pause and resume with its stage.
#pragma once

#include <functional>
#include <memory>

#include "core/Link.h"
#include "core/Unit.h"

namespace zendrik {

class TWeapon;

class TPlayer : public TCustomUnit {
 public:
  // Listens to AOwnerStage's pauses, if a stage is given.
  explicit TPlayer(TStage* AOwnerStage);
  // Stops listening to the stage it was connected to.
  ~TPlayer() override;
  const char* ClassName() const override { return "TPlayer"; }

  bool IsPlayer() const override { return true; }

  // Connects Stage's OnActiveChanged to StageActiveChanged, letting go of
  // the stage connected before.
  void ConnectStage(TStage& Stage);
  // Pauses or resumes the player's bonuses as its stage is.
  void StageActiveChanged();

 private:
  // The handler a connected stage holds; recognised when the player lets go,
  // so that a handler installed by someone else is left alone.
  struct TStageListener {
    TPlayer* Player;
    void operator()(TObject*) const { Player->StageActiveChanged(); }
  };
  void DisconnectStage();

  TLink<TStage> connectedStage_;
};

// The default player of a new game, with the weapon NewWeapon makes.
std::unique_ptr<TCustomUnit> CreateDefaultPlayer(
    const std::function<std::unique_ptr<TWeapon>()>& NewWeapon);
// The creator in the player registry's default slot: the default player
// with the factory's "player_weapon".
std::unique_ptr<TCustomUnit> DefaultPlayerCreator();

}  // namespace zendrik
