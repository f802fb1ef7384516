// The control panel during play: the gauges that follow the player's state,
// the bonus lights, and the texts written over the sprites every frame.
#include <string>

#include "app/MainForm.h"
#include "core/Bonus.h"
#include "core/BonusUnit.h"
#include "core/Scene.h"
#include "core/Stage.h"
#include "core/Unit.h"
#include "core/Weapon.h"
#include "presentation/Sprite.h"
#include "support/Exceptions.h"
#include "support/Settings.h"

namespace zendrik {

namespace {

// The font is set on every call, and it stays on the canvas afterwards, so a later bare TextOut
// draws in the last font set.
void Write(TCanvas& Canvas, const char* Face, int Size, TFontStyles Style, uint32_t Color, int X,
           int Y, const std::string& Text) {
  Canvas.Font = TFont{Face, Size, Style, Color};
  Canvas.TextOut(X, Y, Text);
}

bool HasRockets(const TCustomUnit& Ship) {
  // The Count test keeps Typed(1), the second weapon, in range.
  return Ship.Weapons().Count() > 1 && Ship.Weapons().Typed(1)->Ammo() > 0;
}

}  // namespace

// The widths are minimums, so wider values are not cut. Examples: 150 gives "150", 99.96 gives
// "100.0" and 3.14 gives "3.1".
std::string RankText(double Percent) {
  if (Percent >= 100) return Format("%3.0f", Percent);
  if (Percent >= 10) return Format("%2.1f", Percent);
  return Format("%1.1f", Percent);
}

// Zeros are added only on the left, up to six characters: 1234 becomes "001234", while 1234567
// stays as it is.
std::string ScoreText(int Score) {
  std::string Text = Format("%d", Score);
  if (Text.size() < 6) Text.insert(0, 6 - Text.size(), '0');
  return Text;
}

void TMainForm::DrawGameInfo() {
  if (!DXDraw.CanDraw()) return;
  TCanvas& Canvas = DXDraw.Canvas();
  Canvas.Brush.Style = TBrushStyle::bsClear;
  // The panel texts stay up while play is paused, but not over a pause made in the menu.
  if (GameState == gsPlaying || (GameState == gsPaused && SavedState == gsPlaying)) {
    Write(Canvas, "Crystal", 16, fsBold, PanelGreen, 648, 17, "Level");
    Write(Canvas, "Crystal", 14, fsBold, PanelGreen, 741, 14, "Rank");
    const int Y = RoundToInt(RankY);
    // The range test takes the exact value, so 9.96 is written "10.0" at
    // the place of the small numbers.
    const int ValueX = RankPercent < 10 ? 748 : 745;
    const int PercentX = RankPercent < 10 ? 776 : 782;
    // This line draws in the font of "Rank" (Crystal 14, bold), which the previous Write left on
    // the canvas.
    Canvas.TextOut(ValueX, Y, RankText(RankPercent));
    Write(Canvas, "Times New Roman", 14, fsBold, PanelGreen, PercentX, Y, "%");
    Write(Canvas, "Crystal", 36, 0, PanelGreen, 661, 45, Format("%d", Scene->LevelNumber));
    if (TCustomUnit* Ship = Scene->Player()) {
      Write(Canvas, "Crystal", 18, 0, PanelGreen, 635, 180, ScoreText(Ship->Scores()));
    }
    DXDraw.Release();
  }
  // "PAUSE" is written for any paused state, including a pause made under a menu dialog.
  if (GameState == gsPaused) {
    Write(Canvas, "Crystal", 30, 0, MessageBlue, 300, 200, "PAUSE");
    DXDraw.Release();
  }
  if (!OnlineCaption.empty()) {
    Write(Canvas, "Crystal", 14, 0, MessageBlue, 12, 570, OnlineCaption);
    DXDraw.Release();
  }
  if (Settings().ShowFPS) {
    Write(Canvas, "Times New Roman", 24, 0, MessageBlue, 20, 20,
          Format("FPS: %d", DXTimer.FrameRate()));
    DXDraw.Release();
  }
}

void TMainForm::UpdateEnergy() {
  TCustomUnit* Ship = Player();
  if (!EnergyIndicator || !Ship || Ship->MaxHealth == 0) return;
  // A full ship gives frame 0 and an empty one frame 5. For example, Health 40 of 100 gives 5 - 2
  // = 3. A MaxHealth of 0 returns earlier and so never divides.
  EnergyIndicator->FramePos = 5 - (Ship->Health() * 5) / static_cast<double>(Ship->MaxHealth);
}

void TMainForm::UpdateLives() {
  TCustomUnit* Ship = Player();
  if (!LivesIndicator || !Ship) return;
  // More lives give a lower frame. For example, FrameCount 4 with 1 life gives frame 2.
  LivesIndicator->FramePos = LivesIndicator->FrameCount - Ship->Lives() - 1;
}

void TMainForm::FragsChanged(TObject* Sender) {
  // Sender is taken to be a TCustomUnit without any check.
  const auto* Ship = static_cast<TCustomUnit*>(Sender);
  TStage* Stage = Scene->Stage();
  if (!PathIndicator) return;
  const int Frags = Ship->Frags();
  const int Enemies = Stage ? Stage->EnemiesCount : 0;
  if (Frags > 0 && Enemies > 0) {
    const double Old = PathIndicator->Y;
    // The indicator climbs 44 pixels for each seventh of the stage's enemies destroyed. With 14
    // enemies, 2 frags give 338 - 44 = 294, and 14 frags give 30, which is clamped to 40. Above
    // 280, the rank sits just below the indicator; lower down, it moves by the same step the
    // indicator did.
    double Y = 338 - ((Frags * 7) / static_cast<double>(Enemies)) * 44;
    if (Y < 40) Y = 40;
    PathIndicator->Y = Y;
    if (Y < 280) {
      RankY = PathIndicator->Height + Y + 5;
    } else {
      RankY += Y - Old;
    }
    // For example, 2 frags of 14 enemies give 14.28...
    RankPercent = Frags * 100 / static_cast<double>(Enemies);
  } else {
    // RankY and RankPercent keep their last values.
    PathIndicator->Y = 338;
  }
}

void TMainForm::UpdateBonusLights() {
  TCustomUnit* Ship = Player();
  if (!Ship) return;
  if (UpgradeIndicator) UpgradeIndicator->Visible = Ship->HasBonus("TUpgradeWeaponBonus");
  ShowRocketsLight();
  if (ArmorIndicator) ArmorIndicator->Visible = Ship->HasBonus("TArmorBonus");
}

void TMainForm::ShowRocketsLight() {
  TCustomUnit* Ship = Scene->Player();
  if (RocketsIndicator) RocketsIndicator->Visible = Ship && HasRockets(*Ship);
}

void TMainForm::BonusStarted(TObject*, TBonus* Bonus) {
  const std::string Class = Bonus->ClassName();
  // The sound's index comes from the carrier image index of the bonus's class.
  PlaySound(BonusesDXWaveList, CarrierImageIndex(Class.c_str()));
  // Exact class names: a descendant lights nothing.
  if (Class == "TArmorBonus") {
    if (ArmorIndicator) ArmorIndicator->Visible = true;
  } else if (Class == "TUpgradeWeaponBonus") {
    if (UpgradeIndicator) UpgradeIndicator->Visible = true;
  } else if (Class == "TAmmoBonus") {
    // This light is turned off by ShowRocketsLight once the ammunition runs out, never by
    // BonusEnded.
    if (RocketsIndicator) RocketsIndicator->Visible = true;
  }
}

void TMainForm::BonusEnded(TObject*, TBonus* Bonus) {
  // Outside play, a bonus that ends leaves its light as it was.
  if (GameState != gsPlaying) return;
  const std::string Class = Bonus->ClassName();
  if (Class == "TArmorBonus") {
    if (ArmorIndicator) ArmorIndicator->Visible = false;
  } else if (Class == "TUpgradeWeaponBonus") {
    if (UpgradeIndicator) UpgradeIndicator->Visible = false;
  }
}

}  // namespace zendrik
