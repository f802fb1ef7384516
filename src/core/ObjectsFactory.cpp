/*
 * Builds units and weapons from the record files, and stages from a level script read token by
 * token. LoadUnit and LoadWeapon copy a named record's fields into live objects. OpenLevels binds
 * a parser to a script, and ReadHeader then reads its leading levels_count entry. LoadStage scans
 * forward for a stage block and reads its units through ReadUnitBlock and ReadMovements. All of
 * these share the parser's position and nothing rewinds it, so a stage lying behind the current
 * position is not found.
 */
#include "core/ObjectsFactory.h"

#include "core/Enemy.h"
#include "core/GameRecords.h"
#include "core/Registry.h"
#include "core/Stage.h"
#include "core/Unit.h"
#include "core/Weapon.h"
#include "support/StrUtils.h"

namespace zendrik {

namespace {

// A Boolean value of the level script: the word true or false in any case,
// or a number, read as the tokenizer reads it ($ hexadecimal, a float's type
// letter); anything else, a malformed number too, is false.
bool ScriptBool(const TParser& Parser) {
  try {
    if (Parser.Token() == TParser::toInteger) return Parser.TokenInt() != 0;
    if (Parser.Token() == TParser::toFloat) return Parser.TokenFloat() != 0;
  } catch (const EConvertError&) {
    return false;
  }
  return SameText(Parser.TokenString(), "true");
}

}  // namespace

TObjectsFactory::TObjectsFactory() = default;

TObjectsFactory::~TObjectsFactory() { CloseLevels(); }

void TObjectsFactory::LoadUnit(TCustomUnit& Unit, const std::string& KindName) {
  // KindName becomes the record's name, which is the file's last name when KindName matched none.
  const TUnitRecord Record = FindUnitRecord(UnitsPath, KindName);
  Unit.KindName = Record.Name;
  Unit.ImageIndex = Record.ImageIndex;
  Unit.ExplosionImageIndex = Record.ExplosionImageIndex;
  Unit.DamageImageIndex = Record.DamageImageIndex;
  Unit.ExtraValue = Record.ExtraValue;
  Unit.MaxHealth = Record.MaxHealth;
  Unit.SetHealth(Record.Health);
  Unit.SetScores(Record.Scores);
  Unit.SetLives(Record.Lives);
  Unit.FireProbability = Record.FireProbability;
  // Clears the present weapons first, so loading a kind again replaces the unit's weapons instead
  // of adding to them.
  Unit.Weapons().Clear();
  for (const TUnitWeaponSlot& Slot : Record.Weapons) {
    auto Weapon = std::make_unique<TWeapon>();
    LoadWeapon(*Weapon, Slot.Name);
    // Only as many offset pairs are applied as the loaded weapon has barrels; the slot's remaining
    // pairs are ignored.
    for (int J = 0; J < Weapon->BarrelCount(); ++J) {
      Weapon->Barrels(J)->OffsetX = Slot.Offsets[static_cast<size_t>(J)][0];
      Weapon->Barrels(J)->OffsetY = Slot.Offsets[static_cast<size_t>(J)][1];
    }
    Unit.Weapons().Add(Weapon.release());
  }
}

void TObjectsFactory::LoadWeapon(TWeapon& Weapon, const std::string& Name) {
  const TWeaponRecord Record = FindWeaponRecord(WeaponsPath, Name);
  Weapon.AmmoPerShot = Record.AmmoPerShot;
  Weapon.SetAmmo(Record.Ammo);
  Weapon.Damage = Record.Damage;
  Weapon.SetMaxAmmo(Record.MaxAmmo);
  Weapon.SetRate(Record.Rate);
  for (const TBarrelRecord& B : Record.Barrels) {
    // Appends to the weapon's existing barrels; both callers here pass a newly made weapon.
    TBarrel& Barrel = Weapon.AddBarrel();
    Barrel.ShotImageIndex = B.ShotImageIndex;
    Barrel.ShotTag = B.ShotTag;
    Barrel.SoundIndex = B.SoundIndex;
    Barrel.ShotSpeedX = B.ShotSpeedX;
    Barrel.ShotSpeedY = B.ShotSpeedY;
    Barrel.Commands = B.Commands;
  }
}

std::unique_ptr<TCustomUnit> TObjectsFactory::CreatePlayer() {
  // Uses the creator registered under MAX_ID, then gives that unit the fields of the "Player"
  // record.
  std::unique_ptr<TCustomUnit> Player = CreatePlayerByID(MAX_ID);
  LoadUnit(*Player, "Player");
  return Player;
}

std::unique_ptr<TWeapon> TObjectsFactory::CreatePlayerWeapon() {
  auto Weapon = std::make_unique<TWeapon>();
  LoadWeapon(*Weapon, "player_weapon");
  return Weapon;
}

void TObjectsFactory::OpenLevels(const std::string& Path) {
  // Asking again for the open path, in any letter case, keeps the parser where it is. A path that
  // cannot be opened leaves the current script open.
  if (SameText(Path, levelsPath_)) return;
  auto Stream = std::make_unique<std::ifstream>(Path, std::ios::binary);
  if (!*Stream) return;
  CloseLevels();
  // If building the parser throws, everything is closed, so no path stays recorded without a
  // parser.
  try {
    levelsPath_ = Path;
    parser_ = std::make_unique<TParser>(*Stream);
    stream_ = std::move(Stream);
  } catch (...) {
    CloseLevels();
  }
}

void TObjectsFactory::CloseLevels() {
  parser_.reset();
  stream_.reset();
  levelsPath_.clear();
}

void TObjectsFactory::Error(const std::string& Message) const { parser_->Error(Message); }

bool TObjectsFactory::AtEnd() const { return parser_->Token() == TParser::toEOF; }

void TObjectsFactory::Advance() { parser_->NextToken(); }

void TObjectsFactory::ReadHeader() {
  if (!parser_) return;
  // Any error in the header closes the script and sets LevelsCount to 0. Later LoadStage calls
  // then return none.
  try {
    if (!parser_->TokenSymbolIs("levels_count")) {
      Error(Format("Unknown command or parameter %s", parser_->TokenString().c_str()));
    }
    // Each test first advances and then checks the new token, so "levels_count = 5" is read over
    // three tokens.
    if (Advance(), parser_->Token() != '=') Error("Expected \"=\"");
    if (Advance(), parser_->Token() != TParser::toInteger) {
      Error(Format("Digit expected but %s found", parser_->TokenString().c_str()));
    }
    LevelsCount = parser_->TokenInt();
  } catch (const std::exception&) {
    CloseLevels();
    LevelsCount = 0;
  }
}

std::unique_ptr<TStage> TObjectsFactory::LoadStage(int /*LevelNumber*/, int StageNumber) {
  if (!parser_) return nullptr;
  TParser& P = *parser_;
  try {
    bool Found = false;
    while (!AtEnd()) {
      // stages_count can be met anywhere on the way to the stage sought, and it updates
      // StagesCount as it is passed.
      if (P.TokenSymbolIs("stages_count")) {
        if (Advance(), P.Token() == TParser::toInteger) StagesCount = P.TokenInt();
        continue;  // the token after the keyword is examined in its own right
      }
      if (P.TokenSymbolIs("stage")) {
        if (Advance(), P.Token() != TParser::toInteger) {
          Error(Format("Digit expected but %s found", P.TokenString().c_str()));
        }
        // Looking for stage 3 passes through the blocks of stages 1 and 2 token by token.
        if (P.TokenInt() == StageNumber) {
          Found = true;
          break;
        }
      }
      Advance();
    }
    if (!Found) Error(Format("Not found \"stage %d \". End of file found", StageNumber));

    auto Stage = std::make_unique<TStage>();
    Stage->Number = StageNumber;
    Advance();
    // enemies_count is optional. When it is missing or not followed by an integer, the stage gets
    // EnemiesCount's earlier value.
    if (P.TokenSymbolIs("enemies_count")) {
      Advance();
      if (P.Token() == TParser::toInteger) EnemiesCount = P.TokenInt();
    }
    Stage->EnemiesCount = EnemiesCount;
    Advance();
    while (!AtEnd() && !P.TokenSymbolIs("end")) Stage->AddPending(ReadUnitBlock().release());
    // Steps over the stage's end, leaving the parser ready for the next LoadStage call.
    Advance();
    return Stage;
  } catch (const EParserError&) {
    throw;
  } catch (const std::exception& E) {
    Error(E.what());
  }
}

std::unique_ptr<TEnemy> TObjectsFactory::ReadUnitBlock() {
  TParser& P = *parser_;
  if (!P.TokenSymbolIs("unit")) Error("\"unit\" expected");
  Advance();
  // Built with no stage; the stage takes it through AddPending.
  auto Enemy = std::make_unique<TEnemy>(nullptr);
  LoadUnit(*Enemy, P.TokenString());
  TActionControl& Program = Enemy->ActionControl();
  for (;;) {
    Advance();
    if (AtEnd() || P.TokenSymbolIs("end")) break;
    // Tokens that are not symbols are skipped between entries. Unknown keywords are skipped by the
    // check below.
    if (P.Token() != TParser::toSymbol) continue;
    const std::string Keyword = P.TokenString();
    if (Keyword == "movements") {
      Program.Commands = ReadMovements();
      continue;
    }
    static const char* const Keywords[] = {"start_x",  "start_y",   "speed_x",  "speed_y",
                                           "name",     "time_to_enabled",  "time_live",
                                           "loop_pos", "loop_count", "autolooped", "bonus"};
    bool Known = false;
    for (const char* K : Keywords) Known = Known || Keyword == K;
    if (!Known) continue;
    // The value is the single token right after the keyword.
    Advance();
    if (Keyword == "start_x") {
      Enemy->SetX(P.TokenInt());
    } else if (Keyword == "start_y") {
      Enemy->SetY(P.TokenInt());
    } else if (Keyword == "speed_x") {
      Enemy->SetSpeedX(P.TokenFloat());
    } else if (Keyword == "speed_y") {
      Enemy->SetSpeedY(P.TokenFloat());
    } else if (Keyword == "name") {
      Enemy->Name = P.TokenString();
    } else if (Keyword == "time_to_enabled") {
      Enemy->TimeToEnabled = P.TokenInt();
    } else if (Keyword == "time_live") {
      Enemy->TimeLive = P.TokenInt();
    } else if (Keyword == "loop_pos") {
      Program.LoopPos = P.TokenInt();
    } else if (Keyword == "loop_count") {
      Program.LoopCount = P.TokenInt();
    } else if (Keyword == "autolooped") {
      Program.Autolooped = ScriptBool(P);
    } else {
      Enemy->SetBonus(P.TokenString());
    }
  }
  // Steps past the unit's end keyword.
  Advance();
  return Enemy;
}

// Commands end at ";". For example, "{ 50 V > ; 20 ^ ; }" gives Down and Right for 50, then Up for
// 20. A command not closed by ";" before "}" is not kept.
std::vector<MoveCommand> TObjectsFactory::ReadMovements() {
  TParser& P = *parser_;
  Advance();
  if (P.Token() != '{') Error("Expected {");
  std::vector<MoveCommand> Commands;
  MoveCommand Command;
  // Each pass advances first, so the opening "{" itself is never read as part of a command.
  while (!AtEnd() && P.Token() != '}') {
    Advance();
    const std::string& Text = P.TokenString();
    if (P.Token() == TParser::toInteger) {
      Command.Duration = P.TokenInt();
    } else if (P.Token() == TParser::toSymbol && Text == "V") {
      Command.Directions |= TDirection::Down;
    } else if (P.Token() == '^') {
      Command.Directions |= TDirection::Up;
    } else if (P.Token() == '<') {
      Command.Directions |= TDirection::Left;
    } else if (P.Token() == '>') {
      Command.Directions |= TDirection::Right;
    } else if (P.Token() == ';') {
      Commands.push_back(Command);
      Command = MoveCommand();
    }
  }
  // Returns with the parser on "}"; the caller's next Advance moves past it.
  return Commands;
}

}  // namespace zendrik
