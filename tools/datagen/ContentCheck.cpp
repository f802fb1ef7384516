/*
 * Checks the unit and weapon records and the level script against each other and against timing
 * limits, collecting every problem as text instead of stopping at the first. CheckContent builds a
 * Checker whose Run checks the records first, filling the name maps and each weapon's longest shot
 * life, and then walks levels, stages and units, which read those maps. For each stage it
 * simulates every enemy's flight to find when the enemy, its last shots and its bonus carrier are
 * gone, and it checks boss and part names and movement. Given the picture catalogue, it also
 * measures how long parts overlap their core.
 */
#include "ContentCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "MovementSim.h"
#include "support/Exceptions.h"
#include "support/StrUtils.h"

namespace zendrik::gamedata {

namespace {

// Simulated tick counts are divided by this to get seconds: 250 ticks are 2.5 s.
constexpr int kTicksPerSecond = 100;
// A shot is followed for at most 6000 ticks; one still in the band then counts as never leaving.
constexpr int kShotLimit = 60 * kTicksPerSecond;
// Enemy flights are followed for at most the stage limit in ticks: 300 s gives 30000 ticks.
constexpr int kEnemyLimit = static_cast<int>(kStageTimeLimit) * kTicksPerSecond;
// A dropped bonus appears one to two seconds after the death and falls two
// pixels a tick until it leaves the band.
constexpr double kCarrierTail = 2 + (kBandBottom - kBandTop) / 2 / kTicksPerSecond;
// CheckRecords reads Weapons[1] as the rockets, so fewer than four slots are reported before that
// index is touched.
constexpr size_t kPlayerWeapons = 4;  // main, rockets, two upgrades
constexpr int kFiringSoundCount = 6;

// Case-sensitive prefix test: "boss_crab" is a boss kind and "Boss_crab" is not.
bool IsBossKind(const std::string& Kind) { return Kind.starts_with("boss"); }

// Only the program fields are gathered; start position, speeds and time_live go to the simulator
// separately.
Program ProgramOf(const ScriptUnit& U) {
  return {U.Movements, U.LoopPos, U.LoopCount, U.Autolooped};
}

// Every field that shapes the flight or its timing must match, but not the start position, so a
// part may sit at an offset from its boss.
bool MovesAlike(const ScriptUnit& A, const ScriptUnit& B) {
  return A.Movements == B.Movements && A.LoopPos == B.LoopPos && A.LoopCount == B.LoopCount &&
         A.Autolooped == B.Autolooped && A.SpeedX == B.SpeedX && A.SpeedY == B.SpeedY &&
         A.TimeToEnabled == B.TimeToEnabled && A.TimeLive == B.TimeLive;
}

// The maps hold pointers into the caller's record vectors, so those vectors must outlive the
// Checker; CheckContent creates and uses it within one expression.
class Checker {
 public:
  Checker(const std::vector<TUnitRecord>& Units, const std::vector<TWeaponRecord>& Weapons,
          const ImageCatalog* Images)
      : units_(Units), weapons_(Weapons), images_(Images) {}

  // The order matters: CheckScript reads unit_ and shot_life_, which CheckRecords fills.
  CheckReport Run(const LevelScript& Script) {
    CheckRecords();
    CheckScript(Script);
    return std::move(report_);
  }

 private:
  void Problem(const std::string& Text) { report_.Problems.push_back(Text); }

  // Weapons are indexed before units so each unit's slots can be looked up. For a duplicate name
  // the first record wins, and later ones are reported and skipped.
  void CheckRecords() {
    for (const TWeaponRecord& W : weapons_) {
      if (weapon_.contains(W.Name)) {
        Problem(Format("Weapons.dat: weapon \"%s\" is there twice", W.Name.c_str()));
        continue;
      }
      weapon_[W.Name] = &W;
      CheckWeapon(W);
    }
    for (const TUnitRecord& U : units_) {
      if (unit_.contains(U.Name)) {
        Problem(Format("Units.dat: unit \"%s\" is there twice", U.Name.c_str()));
        continue;
      }
      unit_[U.Name] = &U;
      for (const TUnitWeaponSlot& Slot : U.Weapons) {
        if (!weapon_.contains(Slot.Name)) {
          Problem(Format("Units.dat: unit \"%s\" carries weapon \"%s\", which Weapons.dat lacks",
                         U.Name.c_str(), Slot.Name.c_str()));
        }
      }
    }
    if (!weapon_.contains("player_weapon")) Problem("Weapons.dat has no \"player_weapon\"");
    // The second slot is taken as the rockets and must use up ammunition. A rockets weapon missing
    // from Weapons.dat was already reported in the slot loop, so find failing adds nothing here.
    const auto Player = unit_.find("Player");
    if (Player == unit_.end()) {
      Problem("Units.dat has no \"Player\"");
    } else if (Player->second->Weapons.size() < kPlayerWeapons) {
      Problem(
          Format("the player carries %zu weapons; it needs its main weapon, the rockets and "
                 "the two upgrades",
                 Player->second->Weapons.size()));
    } else if (const auto Rockets = weapon_.find(Player->second->Weapons[1].Name);
               Rockets != weapon_.end() && Rockets->second->AmmoPerShot <= 0) {
      Problem(Format("the player's second weapon \"%s\" does not use up ammunition",
                     Rockets->second->Name.c_str()));
    }
  }

  // Fires each barrel's shot from Y = 0, 10, 20 … up to kBandBottom and keeps the most ticks any
  // shot needs to leave. For example, 350 ticks becomes a shot life of 3.5 s. A weapon with no
  // barrels, or whose shots all stay, gets 0 s.
  void CheckWeapon(const TWeaponRecord& W) {
    if (W.Rate == 0) Problem(Format("weapon \"%s\" has rate 0 and fires once", W.Name.c_str()));
    if (W.Ammo <= 0) Problem(Format("weapon \"%s\" starts without ammunition", W.Name.c_str()));
    int Longest = 0;
    for (size_t I = 0; I < W.Barrels.size(); ++I) {
      const TBarrelRecord& B = W.Barrels[I];
      if (B.SoundIndex < 0 || B.SoundIndex >= kFiringSoundCount) {
        Problem(Format("weapon \"%s\", barrel %zu: sound %d is not in firing.dxw (0..5)",
                       W.Name.c_str(), I + 1, B.SoundIndex));
      }
      for (int StartY = 0; StartY <= kBandBottom; StartY += 10) {
        const std::optional<int> Ticks = TicksToLeaveBand(B, StartY, kShotLimit);
        if (!Ticks) {
          Problem(
              Format("weapon \"%s\", barrel %zu: a shot fired at Y = %d stays in the band "
                     "0..800 of Y",
                     W.Name.c_str(), I + 1, StartY));
          // One report per barrel; the barrel's remaining start heights are not tried.
          break;
        }
        Longest = std::max(Longest, *Ticks);
      }
    }
    shot_life_[W.Name] = static_cast<double>(Longest) / kTicksPerSecond;
  }

  // Count and numbering mismatches are reported, and checking then goes on over the vectors as
  // they are. Bonus names are lower-cased across the whole script, so each class must be dropped
  // somewhere at least once, compared case-insensitively.
  void CheckScript(const LevelScript& Script) {
    if (Script.LevelsCount != static_cast<int32_t>(Script.Levels.size())) {
      Problem(Format("levels_count is %d but %zu levels follow", Script.LevelsCount,
                     Script.Levels.size()));
    }
    std::set<std::string> Bonuses;
    for (size_t L = 0; L < Script.Levels.size(); ++L) {
      const ScriptLevel& Level = Script.Levels[L];
      if (Level.Number != static_cast<int32_t>(L + 1)) {
        Problem(
            Format("line %d: level %d where level %zu belongs", Level.Line, Level.Number, L + 1));
      }
      // An empty level is reported even when its stages_count says 0.
      if (Level.StagesCount != static_cast<int32_t>(Level.Stages.size()) || Level.Stages.empty()) {
        Problem(Format("line %d: level %d has stages_count %d but %zu stages", Level.Line,
                       Level.Number, Level.StagesCount, Level.Stages.size()));
      }
      for (size_t S = 0; S < Level.Stages.size(); ++S) {
        const ScriptStage& Stage = Level.Stages[S];
        if (Stage.Number != static_cast<int32_t>(S + 1)) {
          Problem(
              Format("line %d: stage %d where stage %zu belongs", Stage.Line, Stage.Number, S + 1));
        }
        // Only the last stage of each level must have a boss, so CheckBoss is told which stage
        // that is.
        CheckStage(static_cast<int>(L + 1), Stage, S + 1 == Level.Stages.size());
        for (const ScriptUnit& U : Stage.Units) {
          if (!U.Bonus.empty()) Bonuses.insert(LowerCase(U.Bonus));
        }
      }
    }
    for (const char* Class : kBonusClasses) {
      if (!Bonuses.contains(LowerCase(Class))) {
        Problem(Format("no enemy drops a %s", Class));
      }
    }
  }

  // CheckUnit fills the summary's timing and bonuses, and CheckBoss fills its boss label. EndsBy
  // stays 0 when no unit in the stage could be timed.
  void CheckStage(int Level, const ScriptStage& Stage, bool Last) {
    StageSummary Summary;
    Summary.Level = Level;
    Summary.Stage = Stage.Number;
    Summary.Enemies = Stage.Units.size();
    // The in-game display divides the player's frags by this count.
    if (Stage.EnemiesCount != static_cast<int32_t>(Stage.Units.size()) || Stage.Units.empty()) {
      Problem(Format("line %d: enemies_count %d but %zu units", Stage.Line, Stage.EnemiesCount,
                     Stage.Units.size()));
    }
    // Names need only be unique within one stage. Each unit is checked and timed before its name
    // is judged, so unnamed and duplicate units still count toward the stage's timing.
    std::set<std::string> Names;
    for (const ScriptUnit& U : Stage.Units) {
      CheckUnit(U, Summary);
      if (U.Name.empty()) {
        Problem(Format("line %d: a %s without a name", U.Line, U.Kind.c_str()));
      } else if (!Names.insert(U.Name).second) {
        Problem(Format("line %d: the name %s is used twice in the stage", U.Line, U.Name.c_str()));
      }
    }
    CheckBoss(Level, Stage, Last, Summary);
    // The limit applies to EndsBy, which includes the trailing shots and carriers, not only to the
    // last enemy.
    if (Summary.EndsBy > kStageTimeLimit) {
      Problem(Format("line %d: level %d stage %d may run %.0f s, more than %.0f s", Stage.Line,
                     Level, Stage.Number, Summary.EndsBy, kStageTimeLimit));
    }
    report_.Stages.push_back(std::move(Summary));
  }

  // A unit with a negative time_to_enabled or a faulty program returns before timing and leaves
  // the summary's times untouched. Otherwise Gone = time_to_enabled + 1 + ticks / 100. With
  // time_to_enabled 12 and 450 ticks, Gone is 17.5 s. EndsBy then adds the longer of the carrier
  // tail and its weapons' shot lives.
  void CheckUnit(const ScriptUnit& U, StageSummary& Summary) {
    const char* Name = U.Name.c_str();
    // Kind lookup is exact, unlike the bonus check below, which uses SameText. The Player kind is
    // found in the map but refused.
    const auto Record = unit_.find(U.Kind);
    if (Record == unit_.end()) {
      Problem(Format("line %d: unit %s is of kind %s, which Units.dat lacks", U.Line, Name,
                     U.Kind.c_str()));
    } else if (U.Kind == "Player") {
      Problem(Format("line %d: unit %s is of the player's kind", U.Line, Name));
    }
    if (!U.Bonus.empty()) {
      const bool Known = std::any_of(std::begin(kBonusClasses), std::end(kBonusClasses),
                                     [&](const char* C) { return SameText(C, U.Bonus); });
      if (!Known) {
        Problem(Format("line %d: unit %s drops %s, which is no bonus class", U.Line, Name,
                       U.Bonus.c_str()));
      } else {
        // The summary keeps the bonus spelled as the script writes it.
        Summary.Bonuses.push_back(U.Bonus);
      }
    }
    if (U.TimeToEnabled < 0) {
      Problem(Format("line %d: unit %s has a negative time_to_enabled and never appears", U.Line,
                     Name));
      return;
    }
    // Reported only; the unit is still timed from that start.
    if (OutsideField(U.StartX, U.StartY)) {
      Problem(Format("line %d: unit %s starts outside the field", U.Line, Name));
    }
    const Program P = ProgramOf(U);
    if (const std::optional<std::string> Fault = ProgramFault(P)) {
      Problem(Format("line %d: unit %s %s", U.Line, Name, Fault->c_str()));
      return;
    }
    const std::optional<int> Ticks =
        TicksToLeaveField(P, U.StartX, U.StartY, U.SpeedX, U.SpeedY, U.TimeLive, kEnemyLimit);
    if (!Ticks) {
      Problem(
          Format("line %d: unit %s never leaves the field: its program does not take it out "
                 "and it has no time_live with an exit path that does",
                 U.Line, Name));
      return;
    }
    const double Gone = U.TimeToEnabled + 1 + static_cast<double>(*Ticks) / kTicksPerSecond;
    double Tail = U.Bonus.empty() ? 0 : kCarrierTail;
    if (Record != unit_.end()) {
      for (const TUnitWeaponSlot& Slot : Record->second->Weapons) {
        // A weapon absent from Weapons.dat has no shot life here and adds no tail.
        if (const auto Life = shot_life_.find(Slot.Name); Life != shot_life_.end()) {
          Tail = std::max(Tail, Life->second);
        }
      }
    }
    Summary.LastEnemyGone = std::max(Summary.LastEnemyGone, Gone);
    Summary.EndsBy = std::max(Summary.EndsBy, Gone + Tail);
  }

  // B extends A when B's name is longer and starts with A's name. For units b, b1 and b12 of boss
  // kinds, b has two extensions and b1 has one. The core is the boss-kind unit with the most
  // extensions, with ties going to the earlier unit, so b becomes the core with parts b1 and b12.
  // Below kFirstLevelWithParts, extensions are only gathered.
  void CheckBoss(int Level, const ScriptStage& Stage, bool Last, StageSummary& Summary) {
    const ScriptUnit* Core = nullptr;
    std::vector<std::string> Parts;
    for (const ScriptUnit& A : Stage.Units) {
      if (A.Name.empty()) continue;
      std::vector<std::string> Extending;
      for (const ScriptUnit& B : Stage.Units) {
        // The test runs on every pair, so b12 is also judged against b1, not only against the
        // core.
        if (&A == &B || B.Name.size() <= A.Name.size() || !B.Name.starts_with(A.Name)) continue;
        Extending.push_back(B.Name);
        if (Level < kFirstLevelWithParts) continue;
        // From here on, destroying A destroys B: that must be a boss and its part.
        if (!IsBossKind(A.Kind) || !IsBossKind(B.Kind)) {
          Problem(
              Format("line %d: destroying %s would destroy %s, whose name extends it; only "
                     "a boss's parts may",
                     A.Line, A.Name.c_str(), B.Name.c_str()));
        } else if (!MovesAlike(A, B)) {
          Problem(
              Format("line %d: part %s does not move with its boss %s (same movements, "
                     "speeds, loop, time_to_enabled and time_live)",
                     B.Line, B.Name.c_str(), A.Name.c_str()));
        }
      }
      // A unit of a non-boss kind never becomes the core, however many names extend it.
      if (IsBossKind(A.Kind) && (Core == nullptr || Extending.size() > Parts.size())) {
        Core = &A;
        Parts = std::move(Extending);
      }
    }
    if (Core != nullptr) {
      Summary.Boss = Core->Name;
      if (!Parts.empty()) {
        Summary.Boss += " [";
        // This produces, for example, "b [b1 b12]".
        for (size_t I = 0; I < Parts.size(); ++I) Summary.Boss += (I ? " " : "") + Parts[I];
        Summary.Boss += "]";
      }
    }
    if (Core != nullptr) {
      for (const ScriptUnit& Part : Stage.Units) {
        // Parts are matched by name, and the core itself is skipped.
        if (&Part != Core && std::find(Parts.begin(), Parts.end(), Part.Name) != Parts.end()) {
          CheckCover(*Core, Part);
        }
      }
    }
    // Earlier stages may have a boss, which is then only labelled.
    if (Last && Core == nullptr) {
      Problem(Format("line %d: the last stage of level %d has no boss", Stage.Line, Level));
    }
    if (Last && Core != nullptr && Level >= kFirstLevelWithParts && Parts.empty()) {
      Problem(Format("line %d: the boss %s of level %d has no parts whose names extend its name",
                     Core->Line, Core->Name.c_str(), Level));
    }
  }

  // The picture of a kind in units.dxg, or none.
  const ImageItem* PictureOf(const std::string& Kind) const {
    const auto Record = unit_.find(Kind);
    // Without the catalogue, or with an image index outside the units.dxg list, there is no
    // picture, and CheckCover skips the pair.
    if (!images_ || Record == unit_.end()) return nullptr;
    const auto List = images_->Lists.find("units.dxg");
    const int Index = Record->second->ImageIndex;
    if (List == images_->Lists.end() || Index < 0 ||
        Index >= static_cast<int>(List->second.size())) {
      return nullptr;
    }
    return &List->second[Index];
  }

  // Both fly from the same moment (a part moves with its boss), so their
  // flights line up tick by tick.
  void CheckCover(const ScriptUnit& Core, const ScriptUnit& Part) {
    const ImageItem* CoreImage = PictureOf(Core.Kind);
    const ImageItem* PartImage = PictureOf(Part.Kind);
    // Faulty programs were already reported by CheckUnit, so here they only cause a silent skip.
    if (!CoreImage || !PartImage || ProgramFault(ProgramOf(Core)) ||
        ProgramFault(ProgramOf(Part))) {
      return;
    }
    const Flight A = FollowProgram(ProgramOf(Core), Core.StartX, Core.StartY, Core.SpeedX,
                                   Core.SpeedY, Core.TimeLive, kEnemyLimit);
    const Flight B = FollowProgram(ProgramOf(Part), Part.StartX, Part.StartY, Part.SpeedX,
                                   Part.SpeedY, Part.TimeLive, kEnemyLimit);
    int Covered = 0;
    // Only ticks both flights reach are compared. Each position spans its picture's width and
    // height, and the strict comparisons mean rectangles that merely touch are not counted. Ticks
    // are summed whether or not they are consecutive: 350 overlapping ticks give 3.5 s, which is
    // over kCoverLimit.
    for (size_t T = 0; T < std::min(A.Positions.size(), B.Positions.size()); ++T) {
      const auto [AX, AY] = A.Positions[T];
      const auto [BX, BY] = B.Positions[T];
      if (AX < BX + PartImage->Width && BX < AX + CoreImage->Width &&
          AY < BY + PartImage->Height && BY < AY + CoreImage->Height) {
        ++Covered;
      }
    }
    const double Seconds = static_cast<double>(Covered) / kTicksPerSecond;
    if (Seconds > kCoverLimit) {
      Problem(Format("line %d: part %s covers its boss %s for %.1f s (more than %.0f s); the "
                     "boss's probe stops at the part and no shot reaches it",
                     Part.Line, Part.Name.c_str(), Core.Name.c_str(), Seconds, kCoverLimit));
    }
  }

  const std::vector<TUnitRecord>& units_;
  const std::vector<TWeaponRecord>& weapons_;
  const ImageCatalog* images_;
  // Keyed by exact name, each pointing at the first record with that name.
  std::map<std::string, const TUnitRecord*> unit_;
  std::map<std::string, const TWeaponRecord*> weapon_;
  std::map<std::string, double> shot_life_;  // seconds, longest from anywhere in the band
  CheckReport report_;
};

}  // namespace

// With Images null, no cover checks run. The Checker lives only for this expression, so its
// pointers into Units and Weapons remain valid.
CheckReport CheckContent(const std::vector<TUnitRecord>& Units,
                         const std::vector<TWeaponRecord>& Weapons, const LevelScript& Script,
                         const ImageCatalog* Images) {
  return Checker(Units, Weapons, Images).Run(Script);
}

}  // namespace zendrik::gamedata
