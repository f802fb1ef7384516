/*
 * Reads the text tables that become game records: an image catalogue, a weapon table and a unit
 * table. The catalogue is line-based and parsed on its own. Both tables go through Tokenize and
 * TokenReader, whose readers consume tokens and throw ExException "file:line: message" at the
 * first fault. ParseWeaponTable resolves picture names against the catalogue. ParseUnitTable
 * resolves picture names against it and weapon names against the parsed weapons, so the catalogue
 * must be read first, then the weapons, then the units. Each table block is read key by key
 * through ReadBlock and then checked for required keys and duplicate names.
 */
#include "TableSource.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "support/Exceptions.h"
#include "support/StrUtils.h"

namespace zendrik::gamedata {

namespace {

// Upper bound of fire_probability; 1000 per mille means firing in every frame.
constexpr int kMaxFireProbability = 1000;  // per mille and frame

struct Token {
  std::string Text;
  int Line = 0;
};

// A name starts with a letter or '_' and continues with letters, digits or '_'; "9lives" and
// "gun-2" are refused.
bool IsIdentifier(const std::string& S) {
  if (S.empty() || !(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_')) return false;
  for (char C : S) {
    if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '_')) return false;
  }
  return true;
}

// Words separated by blanks; '{', '}', ';', '^', '<' and '>' stand alone;
// '#' starts a comment that runs to the end of the line.
std::vector<Token> Tokenize(const std::string& Text) {
  std::vector<Token> Tokens;
  // Line numbers start at 1 and count every newline, including those that end comments.
  int Line = 1;
  size_t I = 0;
  while (I < Text.size()) {
    const char C = Text[I];
    if (C == '\n') {
      ++Line;
      ++I;
    } else if (static_cast<unsigned char>(C) <= ' ') {
      ++I;
    } else if (C == '#') {
      while (I < Text.size() && Text[I] != '\n') ++I;
    } else if (std::string_view("{};^<>").find(C) != std::string_view::npos) {
      // These characters are tokens even without blanks around them, so "20<;" gives 20, < and ;,
      // while V is a letter and needs blanks.
      Tokens.push_back({std::string(1, C), Line});
      ++I;
    } else {
      const size_t Start = I;
      // A word also stops at '#', so a comment may follow it with no blank between.
      while (I < Text.size() && static_cast<unsigned char>(Text[I]) > ' ' &&
             std::string_view("{};^<>#").find(Text[I]) == std::string_view::npos) {
        ++I;
      }
      Tokens.push_back({Text.substr(Start, I - Start), Line});
    }
  }
  return Tokens;
}

class TokenReader {
 public:
  TokenReader(const std::string& Text, std::string FileName)
      : tokens_(Tokenize(Text)), file_(std::move(FileName)) {}

  bool AtEnd() const { return pos_ >= tokens_.size(); }
  // At the end, Peek returns end_, an empty token, so callers can test its text without a bounds
  // check.
  const Token& Peek() const { return AtEnd() ? end_ : tokens_[pos_]; }
  int Line() const { return AtEnd() ? (tokens_.empty() ? 1 : tokens_.back().Line) : Peek().Line; }

  [[noreturn]] void Fail(int AtLine, const std::string& Message) const {
    throw ExException(Format("%s:%d: %s", file_.c_str(), AtLine, Message.c_str()));
  }

  const Token& Next(const char* Expected) {
    if (AtEnd()) Fail(Line(), Format("%s expected, end of file found", Expected));
    // The returned reference points into tokens_, which is only set in the constructor, so it
    // stays valid.
    return tokens_[pos_++];
  }

  void Expect(const char* Word) {
    const Token& T = Next(Format("\"%s\"", Word).c_str());
    if (T.Text != Word) Fail(T.Line, Format("\"%s\" expected, \"%s\" found", Word, T.Text.c_str()));
  }

  std::string Name(const char* What, size_t MaxLength) {
    const Token& T = Next(What);
    if (!IsIdentifier(T.Text)) {
      Fail(T.Line, Format("%s \"%s\" is not a name (letters, digits and _)", What, T.Text.c_str()));
    }
    if (T.Text.size() > MaxLength) {
      Fail(T.Line,
           Format("%s \"%s\" is longer than %zu characters", What, T.Text.c_str(), MaxLength));
    }
    return T.Text;
  }

  int32_t Int(const char* What, int64_t Min, int64_t Max) {
    const Token& T = Next(What);
    int32_t Value = 0;
    // The value is parsed into 32 bits; Min and Max are 64-bit so that INT32_MIN..INT32_MAX can be
    // passed for no limit.
    if (!TryStrToInt(T.Text, Value)) {
      Fail(T.Line, Format("%s: \"%s\" is not an integer", What, T.Text.c_str()));
    }
    if (Value < Min || Value > Max) {
      Fail(T.Line, Format("%s %d is out of range %lld..%lld", What, Value,
                          static_cast<long long>(Min), static_cast<long long>(Max)));
    }
    return Value;
  }

  double Real(const char* What) {
    const Token& T = Next(What);
    double Value = 0;
    if (!TryStrToFloat(T.Text, Value)) {
      Fail(T.Line, Format("%s: \"%s\" is not a number", What, T.Text.c_str()));
    }
    return Value;
  }

  // An item of an image list, by its name in the catalogue.
  int32_t Image(const ImageCatalog& Images, const std::string& List) {
    const Token& T = Next("a picture name");
    // The index is the picture's position in its catalogue list, so reordering a list changes the
    // stored indices.
    const int Index = Images.IndexOf(List, T.Text);
    if (Index < 0) Fail(T.Line, Format("no picture \"%s\" in %s", T.Text.c_str(), List.c_str()));
    return Index;
  }

  // "{ 100 V < ; 20 ; }": each command is one duration and any directions.
  std::vector<MoveCommand> Path() {
    const int Start = Line();
    Expect("{");
    std::vector<MoveCommand> Path;
    for (;;) {
      const Token& First = Next("a path command or \"}\"");
      if (First.Text == "}") break;
      MoveCommand Step;
      bool HasDuration = false;
      // A command runs from its first token up to ";". The next token is fetched only after the
      // current one is handled, so First itself is checked too.
      for (const Token* T = &First; T->Text != ";"; T = &Next("\";\"")) {
        std::optional<TDirection> Direction;
        if (T->Text == "V") Direction = TDirection::Down;
        if (T->Text == "^") Direction = TDirection::Up;
        if (T->Text == "<") Direction = TDirection::Left;
        if (T->Text == ">") Direction = TDirection::Right;
        int32_t Value = 0;
        if (Direction) {
          if (Step.Directions.Contains(*Direction))
            Fail(T->Line, Format("direction %s given twice", T->Text.c_str()));
          Step.Directions |= *Direction;
        } else if (TryStrToInt(T->Text, Value) && Value >= 0 && !HasDuration) {
          // A number is taken as the duration only once and only when not negative, and 0 is
          // allowed. A second number, a negative one or any other word, "}" included, falls to the
          // error below.
          Step.Duration = Value;
          HasDuration = true;
        } else {
          Fail(T->Line, Format("\"%s\" in a path: a command is one duration in ticks, the "
                               "directions V ^ < > and \";\"",
                               T->Text.c_str()));
        }
      }
      // A command that is just ";", or only directions such as "V ;", has no duration.
      if (!HasDuration) Fail(First.Line, "a path command without its duration");
      Path.push_back(Step);
    }
    if (Path.empty()) Fail(Start, "an empty path");
    if (Path.size() > TBarrelRecord::MaxCommands) {
      Fail(Start, Format("a path of %zu commands; at most %d fit", Path.size(),
                         TBarrelRecord::MaxCommands));
    }
    return Path;
  }

 private:
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  std::string file_;
  Token end_;
};

// Runs the keys of one block until "end", refusing unknown and repeated keys
// (Repeatable names the keys that may come more than once).
void ReadBlock(TokenReader& Reader, const std::string& Block,
               const std::map<std::string, std::function<void(int Line)>>& Keys,
               const std::set<std::string>& Repeatable = {}) {
  std::set<std::string> Seen;
  for (;;) {
    // The caller has already read the block's opening keyword and name; keys are read until "end".
    const Token& Key = Reader.Next("a key or \"end\"");
    if (Key.Text == "end") return;
    const auto Found = Keys.find(Key.Text);
    if (Found == Keys.end()) {
      Reader.Fail(Key.Line, Format("unknown key \"%s\" in %s", Key.Text.c_str(), Block.c_str()));
    }
    // Unknown keys fail before the repeat check. Repeatable keys such as "barrel" are still
    // recorded in Seen but never refused.
    if (!Seen.insert(Key.Text).second && !Repeatable.contains(Key.Text)) {
      Reader.Fail(Key.Line,
                  Format("key \"%s\" given twice in %s", Key.Text.c_str(), Block.c_str()));
    }
    // Each handler gets its key's line, which "barrel" and "weapon" use for their messages and for
    // finding offsets on the same line.
    Found->second(Key.Line);
  }
}

void Require(const TokenReader& Reader, int Line, const std::string& Block, bool Given,
             const char* Key) {
  if (!Given) Reader.Fail(Line, Format("%s has no \"%s\"", Block.c_str(), Key));
}

TBarrelRecord ReadBarrel(TokenReader& Reader, const std::string& Block,
                         const ImageCatalog& Images) {
  // Called after the "barrel" key, so this is the line of the barrel's first key; Require reports
  // missing keys there.
  const int Line = Reader.Line();
  TBarrelRecord B;
  bool HasShot = false, HasSound = false, HasSpeed = false, HasPath = false;
  ReadBlock(Reader, Block,
            {{"shot",
              [&](int) {
                B.ShotImageIndex = Reader.Image(Images, "shoots.dxg");
                HasShot = true;
              }},
             {"sound",
              [&](int) {
                const Token& T = Reader.Next("a firing sound");
                B.SoundIndex = -1;
                // The sound is stored as its index in kFiringSounds; -1 stays when no name matches
                // and is refused below.
                for (size_t I = 0; I < std::size(kFiringSounds); ++I) {
                  if (T.Text == kFiringSounds[I]) B.SoundIndex = static_cast<int32_t>(I);
                }
                if (B.SoundIndex < 0) {
                  Reader.Fail(T.Line,
                              Format("\"%s\" is not a sound of firing.dxw", T.Text.c_str()));
                }
                HasSound = true;
              }},
             {"tag", [&](int) { B.ShotTag = Reader.Int("tag", INT32_MIN, INT32_MAX); }},
             {"speed",
              [&](int) {
                B.ShotSpeedX = Reader.Real("speed x");
                B.ShotSpeedY = Reader.Real("speed y");
                HasSpeed = true;
              }},
             {"path", [&](int) {
                B.Commands = Reader.Path();
                HasPath = true;
              }}});
  Require(Reader, Line, Block, HasShot, "shot");
  Require(Reader, Line, Block, HasSound, "sound");
  Require(Reader, Line, Block, HasSpeed, "speed");
  Require(Reader, Line, Block, HasPath, "path");
  return B;
}

template <typename Record>
void AddUnique(TokenReader& Reader, std::vector<Record>& Records, Record R, int Line,
               const char* What) {
  // Scans the records read so far, so the second definition of a name fails at its own block's
  // line.
  for (const Record& Other : Records) {
    if (Other.Name == R.Name) {
      Reader.Fail(Line, Format("%s \"%s\" is defined twice", What, R.Name.c_str()));
    }
  }
  Records.push_back(std::move(R));
}

}  // namespace

int ImageCatalog::IndexOf(const std::string& List, const std::string& Item) const {
  const auto Found = Lists.find(List);
  // An unknown list and an unknown item both give -1, which Image turns into a parse fault.
  if (Found == Lists.end()) return -1;
  for (size_t I = 0; I < Found->second.size(); ++I) {
    if (Found->second[I].Name == Item) return static_cast<int>(I);
  }
  return -1;
}

ImageCatalog ParseImageCatalog(const std::string& Text, const std::string& FileName) {
  ImageCatalog Catalog;
  std::istringstream Lines(Text);
  std::string LineText;
  // Points at an element of Catalog.Lists; map elements keep their address when later headers
  // insert other lists.
  std::vector<ImageItem>* Current = nullptr;
  for (int Line = 1; std::getline(Lines, LineText); ++Line) {
    const auto Fail = [&](const std::string& Message) {
      throw ExException(Format("%s:%d: %s", FileName.c_str(), Line, Message.c_str()));
    };
    std::istringstream Words(LineText);
    std::string First;
    // Skips lines that are blank or whose first word starts with '#'. A '#' later in a line is not
    // a comment here, so it becomes part of the description.
    if (!(Words >> First) || First[0] == '#') continue;
    if (First.front() == '[') {
      // The header needs at least one character between the brackets: "[units.dxg]" names the list
      // units.dxg, while "[]" fails.
      if (First.back() != ']' || First.size() < 3) Fail("a list header is written [name.dxg]");
      const std::string List = First.substr(1, First.size() - 2);
      if (Catalog.Lists.contains(List)) Fail(Format("list %s given twice", List.c_str()));
      // operator[] creates the empty list, so a header with no pictures still defines its list.
      Current = &Catalog.Lists[List];
      continue;
    }
    if (Current == nullptr) Fail("a picture before the first [list] header");
    ImageItem Item;
    Item.Name = First;
    std::string Size, Frames;
    // A missing size or frame count leaves its string empty, which the checks below refuse.
    Words >> Size >> Frames;
    const size_t Cross = Size.find('x');
    int32_t W = 0, H = 0, N = 0;
    // Example: "Ship 32x24 4 player ship" gives W 32, H 24, N 4 and the description "player ship";
    // "32*24" or "0x24" fails.
    if (Cross == std::string::npos || !TryStrToInt(Size.substr(0, Cross), W) ||
        !TryStrToInt(Size.substr(Cross + 1), H) || W <= 0 || H <= 0) {
      Fail(Format("picture \"%s\": size \"%s\" is not WIDTHxHEIGHT", First.c_str(), Size.c_str()));
    }
    if (!TryStrToInt(Frames, N) || N <= 0) {
      Fail(Format("picture \"%s\": frame count \"%s\" is not a positive integer", First.c_str(),
                  Frames.c_str()));
    }
    // The description is the rest of the line after the blanks that follow the frame count, with
    // inner spaces kept.
    std::getline(Words >> std::ws, Item.Description);
    if (Item.Description.empty()) Fail(Format("picture \"%s\" has no description", First.c_str()));
    // Names are unique within a list only; the same name may appear in different lists.
    for (const ImageItem& Other : *Current) {
      if (Other.Name == Item.Name) Fail(Format("picture \"%s\" given twice", First.c_str()));
    }
    Item.Width = W;
    Item.Height = H;
    Item.Frames = N;
    Current->push_back(std::move(Item));
  }
  return Catalog;
}

std::vector<TWeaponRecord> ParseWeaponTable(const std::string& Text, const std::string& FileName,
                                            const ImageCatalog& Images) {
  TokenReader Reader(Text, FileName);
  std::vector<TWeaponRecord> Weapons;
  while (!Reader.AtEnd()) {
    const int Line = Reader.Line();
    Reader.Expect("weapon");
    TWeaponRecord W;
    W.Name = Reader.Name("weapon name", TWeaponRecord::MaxNameLength);
    const std::string Block = Format("weapon \"%s\"", W.Name.c_str());
    bool HasDamage = false, HasRate = false, HasMaxAmmo = false;
    // Ammo is 1 when the key is absent.
    W.Ammo = 1;
    // Only "barrel" may be repeated; each one appends a barrel in the order written.
    ReadBlock(
        Reader, Block,
        {{"damage",
          [&](int) {
            W.Damage = Reader.Int("damage", 0, INT32_MAX);
            HasDamage = true;
          }},
         {"rate",
          [&](int) {
            // The range 1..65535 keeps the value intact through the cast to uint16_t.
            W.Rate = static_cast<uint16_t>(Reader.Int("rate (firings per minute)", 1, 65535));
            HasRate = true;
          }},
         {"ammo", [&](int) { W.Ammo = Reader.Int("ammo", 1, INT32_MAX); }},
         {"max_ammo",
          [&](int) {
            W.MaxAmmo = Reader.Int("max_ammo", 1, INT32_MAX);
            HasMaxAmmo = true;
          }},
         {"ammo_per_shot", [&](int) { W.AmmoPerShot = Reader.Int("ammo_per_shot", 0, INT32_MAX); }},
         {"barrel",
          [&](int BarrelLine) {
            // Barrels are refused once the count reaches TWeaponRecord::MaxBarrels. Each barrel's
            // messages name it by its 1-based number within the weapon.
            if (W.Barrels.size() == TWeaponRecord::MaxBarrels) {
              Reader.Fail(BarrelLine, Format("%s: more than %d barrels", Block.c_str(),
                                             TWeaponRecord::MaxBarrels));
            }
            W.Barrels.push_back(ReadBarrel(
                Reader, Format("%s, barrel %zu", Block.c_str(), W.Barrels.size() + 1), Images));
          }}},
        {"barrel"});
    Require(Reader, Line, Block, HasDamage, "damage");
    Require(Reader, Line, Block, HasRate, "rate");
    Require(Reader, Line, Block, !W.Barrels.empty(), "barrel");
    // Applied after the block, so max_ammo defaults to the ammo value given anywhere in it, or to
    // 1.
    if (!HasMaxAmmo) W.MaxAmmo = W.Ammo;
    // The game clamps the rounds to the capacity as it loads them.
    if (W.MaxAmmo < W.Ammo) {
      Reader.Fail(Line,
                  Format("%s: max_ammo %d is below ammo %d", Block.c_str(), W.MaxAmmo, W.Ammo));
    }
    AddUnique(Reader, Weapons, std::move(W), Line, "weapon");
  }
  return Weapons;
}

std::vector<TUnitRecord> ParseUnitTable(const std::string& Text, const std::string& FileName,
                                        const ImageCatalog& Images,
                                        const std::vector<TWeaponRecord>& Weapons) {
  TokenReader Reader(Text, FileName);
  std::vector<TUnitRecord> Units;
  while (!Reader.AtEnd()) {
    const int Line = Reader.Line();
    Reader.Expect("unit");
    TUnitRecord U;
    U.Name = Reader.Name("unit name", TUnitRecord::MaxNameLength);
    const std::string Block = Format("unit \"%s\"", U.Name.c_str());
    bool HasImage = false, HasExplosion = false, HasFlash = false, HasMaxHealth = false,
         HasHealth = false;
    // Only "weapon" may repeat; each one adds a slot in the order written.
    ReadBlock(
        Reader, Block,
        {{"image",
          [&](int) {
            U.ImageIndex = Reader.Image(Images, "units.dxg");
            HasImage = true;
          }},
         {"explosion",
          [&](int) {
            U.ExplosionImageIndex = Reader.Image(Images, "explosions.dxg");
            HasExplosion = true;
          }},
         {"damage_flash",
          [&](int) {
            U.DamageImageIndex = Reader.Image(Images, "damages.dxg");
            HasFlash = true;
          }},
         {"max_health",
          [&](int) {
            U.MaxHealth = Reader.Int("max_health", 1, INT32_MAX);
            HasMaxHealth = true;
          }},
         {"health",
          [&](int) {
            U.Health = Reader.Int("health", 1, INT32_MAX);
            HasHealth = true;
          }},
         {"scores", [&](int) { U.Scores = Reader.Int("scores", 0, INT32_MAX); }},
         // Only the player keeps lives, and never more than three.
         {"lives", [&](int) { U.Lives = Reader.Int("lives", 0, 3); }},
         {"fire_probability",
          [&](int) {
            // The range 0..1000 keeps the value intact in uint16_t.
            U.FireProbability =
                static_cast<uint16_t>(Reader.Int("fire_probability", 0, kMaxFireProbability));
          }},
         {"extra", [&](int) { U.ExtraValue = Reader.Int("extra", INT32_MIN, INT32_MAX); }},
         {"weapon",
          [&](int WeaponLine) {
            if (U.Weapons.size() == TUnitRecord::MaxWeapons) {
              Reader.Fail(WeaponLine, Format("%s: more than %d weapons", Block.c_str(),
                                             TUnitRecord::MaxWeapons));
            }
            TUnitWeaponSlot Slot;
            Slot.Name = Reader.Name("weapon name", TUnitWeaponSlot::MaxNameLength);
            const TWeaponRecord* Weapon = nullptr;
            for (const TWeaponRecord& W : Weapons) {
              // Weapon names are unique after ParseWeaponTable, so at most one record matches.
              if (W.Name == Slot.Name) Weapon = &W;
            }
            if (Weapon == nullptr) {
              Reader.Fail(WeaponLine, Format("%s: no weapon \"%s\" in the weapon table",
                                             Block.c_str(), Slot.Name.c_str()));
            }
            std::vector<std::array<int32_t, 2>> Offsets;
            // Muzzle offsets are the following tokens on the same line as the "weapon" key that
            // contain a comma; a token on the next line ends the list. Example: "weapon Gun 10,0
            // -10,0" gives two offsets for a two-barrel Gun.
            while (!Reader.AtEnd() && Reader.Peek().Line == WeaponLine &&
                   Reader.Peek().Text.find(',') != std::string::npos) {
              const Token& T = Reader.Next("a muzzle offset");
              const size_t Comma = T.Text.find(',');
              std::array<int32_t, 2> Offset{};
              // The text before the first comma is X and the rest is Y; both must parse as 32-bit
              // integers.
              if (!TryStrToInt(T.Text.substr(0, Comma), Offset[0]) ||
                  !TryStrToInt(T.Text.substr(Comma + 1), Offset[1])) {
                Reader.Fail(T.Line, Format("muzzle offset \"%s\" is not X,Y", T.Text.c_str()));
              }
              Offsets.push_back(Offset);
            }
            // Exactly one offset per barrel of the named weapon is required, and the slot keeps
            // them in the order written.
            if (Offsets.size() != Weapon->Barrels.size()) {
              Reader.Fail(
                  WeaponLine,
                  Format("%s: weapon \"%s\" has %zu barrels but %zu muzzle offsets "
                         "are given",
                         Block.c_str(), Slot.Name.c_str(), Weapon->Barrels.size(), Offsets.size()));
            }
            std::copy(Offsets.begin(), Offsets.end(), Slot.Offsets.begin());
            U.Weapons.push_back(std::move(Slot));
          }}},
        {"weapon"});
    Require(Reader, Line, Block, HasImage, "image");
    Require(Reader, Line, Block, HasExplosion, "explosion");
    Require(Reader, Line, Block, HasFlash, "damage_flash");
    Require(Reader, Line, Block, HasMaxHealth, "max_health");
    // health defaults to max_health and is not compared with it here.
    if (!HasHealth) U.Health = U.MaxHealth;
    // Only the unit named exactly "Player" may have a nonzero lives value.
    if (U.Lives != 0 && U.Name != "Player") {
      Reader.Fail(Line, Format("%s: only the player keeps lives", Block.c_str()));
    }
    AddUnique(Reader, Units, std::move(U), Line, "unit");
  }
  return Units;
}

std::string ReadTextFile(const std::string& Path) {
  // Binary mode keeps every byte, carriage returns included; Tokenize treats them as blanks.
  std::ifstream Stream(Path, std::ios::binary);
  if (!Stream) throw EFOpenError(Format("Cannot open file \"%s\"", Path.c_str()));
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

}  // namespace zendrik::gamedata
