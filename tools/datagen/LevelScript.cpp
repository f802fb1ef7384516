/*
 * Turns level script text into the LevelScript tree by recursive descent over the game's TParser
 * tokens. Script reads the level count and then levels until end of file; each level reads its
 * stages, each stage its units, and each unit its keyed fields and movement block. Every reader
 * starts on its own first token and leaves the tokenizer on the token after its closing word, so
 * callers can chain them. The first fault stops parsing through TParser::Error, which gives the
 * message its line.
 */
#include "LevelScript.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "core/Parser.h"
#include "support/Exceptions.h"
#include "support/StrUtils.h"

namespace zendrik::gamedata {

namespace {

class Parser {
 public:
  explicit Parser(std::istream& Text) : p_(Text) {}

  LevelScript Script() {
    LevelScript S;
    Expect("levels_count");
    Expect("=");
    // The count is stored as written; it is not compared here with the number of levels that
    // follow.
    S.LevelsCount = Integer();
    while (p_.Token() != TParser::toEOF) S.Levels.push_back(Level());
    return S;
  }

 private:
  void Advance() { p_.NextToken(); }
  // Every fault is raised while the offending token is current, so that the
  // message carries its line.
  [[noreturn]] void Fail(const std::string& Message) const { p_.Error(Message); }
  bool IsChar(char C) const { return p_.Token() == C; }

  std::string Describe() const {
    return p_.Token() == TParser::toEOF ? std::string("end of file")
                                        : "\"" + p_.TokenString() + "\"";
  }

  void Expect(const char* Word) {
    // A string token never matches, even when its text equals Word, so a quoted keyword is
    // refused.
    if (p_.Token() == TParser::toString || p_.TokenString() != Word) {
      Fail(Format("\"%s\" expected but %s found", Word, Describe().c_str()));
    }
    Advance();
  }

  bool IsNumber() const {
    return p_.Token() == TParser::toInteger || p_.Token() == TParser::toFloat;
  }

  // The current token converted by Convert; a conversion error gets the line.
  template <class TConvert>
  auto Converted(TConvert Convert) {
    try {
      const auto Value = Convert();
      Advance();
      return Value;
    } catch (const EConvertError& E) {
      Fail(E.what());
    }
  }

  int32_t Integer() {
    if (!IsNumber()) Fail(Format("Digit expected but %s found", Describe().c_str()));
    // Float tokens also pass IsNumber and reach TokenInt; any EConvertError from it is reported at
    // that token.
    return Converted([this] { return p_.TokenInt(); });
  }

  double Number() {
    if (!IsNumber()) {
      Fail(Format("'%s' is not a valid floating point value", p_.TokenString().c_str()));
    }
    return Converted([this] { return p_.TokenFloat(); });
  }

  std::string Word(const char* What) {
    if (p_.Token() != TParser::toSymbol) {
      Fail(Format("%s expected but %s found", What, Describe().c_str()));
    }
    std::string Text = p_.TokenString();
    Advance();
    return Text;
  }

  bool Boolean() {
    // Any integer counts, with 0 false and any other value true; the words true and false match
    // regardless of case.
    if (p_.Token() == TParser::toInteger) return Integer() != 0;
    if (p_.Token() == TParser::toSymbol &&
        (SameText(p_.TokenString(), "true") || SameText(p_.TokenString(), "false"))) {
      const bool Value = SameText(p_.TokenString(), "true");
      Advance();
      return Value;
    }
    Fail(Format("a Boolean expected but %s found", Describe().c_str()));
  }

  ScriptLevel Level() {
    ScriptLevel L;
    // Taken before Expect advances, so Line is that of the "level" keyword.
    L.Line = p_.SourceLine();
    Expect("level");
    L.Number = Integer();
    Expect("stages_count");
    L.StagesCount = Integer();
    while (p_.TokenSymbolIs("stage")) L.Stages.push_back(Stage());
    Expect("end");
    return L;
  }

  ScriptStage Stage() {
    ScriptStage S;
    S.Line = p_.SourceLine();
    Expect("stage");
    S.Number = Integer();
    Expect("enemies_count");
    S.EnemiesCount = Integer();
    while (!p_.TokenSymbolIs("end")) {
      if (p_.Token() == TParser::toEOF) Fail("\"end\" of the stage expected");
      S.Units.push_back(Unit());
    }
    Advance();
    return S;
  }

  ScriptUnit Unit() {
    ScriptUnit U;
    U.Line = p_.SourceLine();
    if (!p_.TokenSymbolIs("unit")) Fail("\"unit\" expected");
    Advance();
    U.Kind = Word("a unit kind");
    // Each handler reads its value after the key token has been consumed; fields not given keep
    // the defaults of ScriptUnit.
    const std::map<std::string, std::function<void()>> Keys = {
        {"start_x", [&] { U.StartX = Integer(); }},
        {"start_y", [&] { U.StartY = Integer(); }},
        {"speed_x", [&] { U.SpeedX = Number(); }},
        {"speed_y", [&] { U.SpeedY = Number(); }},
        {"name", [&] { U.Name = Word("a name"); }},
        {"time_to_enabled", [&] { U.TimeToEnabled = Integer(); }},
        {"time_live", [&] { U.TimeLive = Integer(); }},
        {"loop_pos", [&] { U.LoopPos = Integer(); }},
        {"loop_count", [&] { U.LoopCount = Integer(); }},
        {"autolooped", [&] { U.Autolooped = Boolean(); }},
        {"bonus", [&] { U.Bonus = Word("a bonus class"); }},
        {"movements", [&] { U.Movements = Movements(); }},
    };
    std::set<std::string> Seen;
    while (!p_.TokenSymbolIs("end")) {
      if (p_.Token() == TParser::toEOF) Fail("\"end\" of the unit expected");
      if (p_.Token() != TParser::toSymbol) {
        Fail(Format("a unit keyword expected but %s found", Describe().c_str()));
      }
      const std::string Key = p_.TokenString();
      // Each key may come once per unit; an unknown key is inserted too, but it fails at the
      // lookup just below.
      if (!Seen.insert(Key).second) Fail(Format("%s given twice", Key.c_str()));
      const auto Found = Keys.find(Key);
      if (Found == Keys.end()) Fail(Format("unknown unit keyword \"%s\"", Key.c_str()));
      Advance();
      Found->second();
    }
    Advance();
    return U;
  }

  std::optional<TDirection> Direction() const {
    // "V" arrives as a symbol token, while ^, < and > arrive as single characters.
    if (p_.TokenSymbolIs("V")) return TDirection::Down;
    if (IsChar('^')) return TDirection::Up;
    if (IsChar('<')) return TDirection::Left;
    if (IsChar('>')) return TDirection::Right;
    return std::nullopt;
  }

  std::vector<MoveCommand> Movements() {
    Expect("{");
    std::vector<MoveCommand> Path;
    MoveCommand Step;
    // HasDuration marks that the current command has its number, and Open marks that it has any
    // token at all, so an unterminated last command is caught at "}". Example: "{ 100 V < ; 20 ;
    // }" gives Down and Left for 100 ticks, then no direction for 20.
    bool HasDuration = false, Open = false;
    while (!IsChar('}')) {
      if (p_.Token() == TParser::toEOF) Fail("\"}\" expected");
      if (const std::optional<TDirection> D = Direction()) {
        if (Step.Directions.Contains(*D)) {
          Fail(Format("direction %s given twice", p_.TokenString().c_str()));
        }
        Step.Directions |= *D;
        Open = true;
        Advance();
      } else if (p_.Token() == TParser::toInteger) {
        if (HasDuration) Fail("a command with two durations");
        Step.Duration = Integer();
        HasDuration = Open = true;
      } else if (IsChar(';')) {
        // A command with directions but no number, such as "V ;", is refused here.
        if (!HasDuration) Fail("a command without its duration");
        Path.push_back(Step);
        Step = MoveCommand();
        HasDuration = Open = false;
        Advance();
      } else {
        Fail(Format("\"%s\" is not part of a movement command", p_.TokenString().c_str()));
      }
    }
    if (Open) Fail("a command not closed by \";\" before \"}\"");
    // Consumes the "}" so the unit's key loop continues at the next key.
    Advance();
    return Path;
  }

  TParser p_;
};

}  // namespace

// The text is wrapped in a string stream because TParser reads from an istream.
LevelScript ParseLevelScript(const std::string& Text) {
  std::istringstream Stream(Text);
  return Parser(Stream).Script();
}

}  // namespace zendrik::gamedata
