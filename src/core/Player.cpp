/*
 * Implements the player's ship. A player made with a stage installs a TStageListener in that
 * stage's OnActiveChanged and links to the stage, so that reconnecting or destruction removes the
 * handler only while it is still the player's own. CreateDefaultPlayer builds a player without a
 * stage and hands the weapon it makes to the player's weapon list.
 */
#include "core/Player.h"

#include "core/Stage.h"
#include "core/Weapon.h"

namespace zendrik {

TPlayer::TPlayer(TStage* AOwnerStage) : TCustomUnit(AOwnerStage) {
  SetSpeedX(3);
  if (AOwnerStage) ConnectStage(*AOwnerStage);
}

TPlayer::~TPlayer() { DisconnectStage(); }

void TPlayer::ConnectStage(TStage& Stage) {
  // A different stage is let go first, so it no longer calls into this player.
  if (connectedStage_.Get() != &Stage) DisconnectStage();
  Stage.OnActiveChanged = TStageListener{this};
  connectedStage_ = LinkTo(&Stage);
}

void TPlayer::DisconnectStage() {
  TStage* Stage = connectedStage_.Get();
  if (!Stage) return;
  const auto* Listener = Stage->OnActiveChanged.target<TStageListener>();
  if (Listener && Listener->Player == this) Stage->OnActiveChanged = nullptr;
  connectedStage_ = TLink<TStage>();
}

void TPlayer::StageActiveChanged() {
  if (TStage* Stage = OwnerStage()) SetActive(Stage->Active());
}

std::unique_ptr<TCustomUnit> CreateDefaultPlayer(
    const std::function<std::unique_ptr<TWeapon>()>& NewWeapon) {
  auto Player = std::make_unique<TPlayer>(nullptr);
  std::unique_ptr<TWeapon> Weapon = NewWeapon();
  Player->Name = "Player";
  Player->SetX(280);
  Player->SetY(427);
  Player->SetSpeedX(5);
  Player->SetSpeedY(2);
  Player->SetHealth(100);
  Player->MaxLives = 3;
  Player->SetLives(3);
  Player->ImageIndex = 0;
  Player->DamageImageIndex = 0;
  Player->ExplosionImageIndex = 0;
  if (Weapon) Player->Weapons().Add(Weapon.release());
  return Player;
}

}  // namespace zendrik
