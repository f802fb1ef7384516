/*
 * Hashes the scene into one 64-bit FNV-1a value so that two runs can be compared. The value covers
 * the level and stage numbers, the player, the stage's unit counts and each unit reached through
 * GetUnit, and then the random generator's state. Values are fed in a fixed order, so the same
 * values in another order give another digest. The health, lives and score are hashed only for
 * units that are TCustomUnit.
 */
#include "core/StateDigest.h"

#include <string>

#include "core/Scene.h"
#include "core/Stage.h"
#include "core/Unit.h"
#include "support/Random.h"

namespace zendrik {

namespace {

// FNV-1a over the values in the order they are given.
class TDigest {
 public:
  void Add(int64_t Value) {
    // Eight bytes, least significant first, whatever the machine's byte order; the bool from
    // IsDead arrives here as 0 or 1.
    for (int I = 0; I < 8; ++I) Byte(static_cast<uint8_t>(static_cast<uint64_t>(Value) >> (8 * I)));
  }
  void Add(const std::string& Text) {
    // The length goes first, so "ab" then "c" hashes differently from "a" then "bc".
    Add(static_cast<int64_t>(Text.size()));
    for (unsigned char Ch : Text) Byte(Ch);
  }
  uint64_t Value() const { return hash_; }

 private:
  void Byte(uint8_t Value) { hash_ = (hash_ ^ Value) * 1099511628211ull; }
  uint64_t hash_ = 14695981039346656037ull;
};

void AddUnit(TDigest& Digest, const TUnit& Unit) {
  Digest.Add(Unit.Name);
  Digest.Add(Unit.GetX());
  Digest.Add(Unit.GetY());
  Digest.Add(Unit.IsDead());
  if (const auto* Fighter = dynamic_cast<const TCustomUnit*>(&Unit)) {
    Digest.Add(Fighter->Health());
    Digest.Add(Fighter->Lives());
    Digest.Add(Fighter->Scores());
  }
}

}  // namespace

uint64_t GameStateDigest(const TScene& Scene) {
  TDigest Digest;
  Digest.Add(Scene.LevelNumber);
  Digest.Add(Scene.StageNumber);
  if (const TCustomUnit* Player = Scene.Player()) AddUnit(Digest, *Player);
  if (TStage* Stage = Scene.Stage()) {
    Digest.Add(Stage->Number);
    for (int Kind : {0, 1}) Digest.Add(Stage->UnitCount(Kind));
    // Both counts are hashed, but units are walked only up to UnitCount(0).
    for (int I = 0; I < Stage->UnitCount(0); ++I) AddUnit(Digest, *Stage->GetUnit(I));
  }
  Digest.Add(static_cast<int64_t>(RandomStateDigest()));
  return Digest.Value();
}

}  // namespace zendrik
