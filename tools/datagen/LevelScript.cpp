#include "LevelScript.h"

#include <cctype>
#include <set>

#include "support/Exceptions.h"
#include "support/StrUtils.h"

namespace zendrik::gamedata {

namespace {

// The game reads the script in blocks that end at a line end.
constexpr size_t kMaxLineLength = 4096;

enum class Kind { Symbol, Integer, Float, String, Char, End };

struct Token {
  Kind Type = Kind::End;
  std::string Text;
  int Line = 0;
};

bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

[[noreturn]] void Fail(const std::string& Message, int Line) {
  throw ExException(Format("%s on line %d", Message.c_str(), Line));
}

class Tokenizer {
 public:
  explicit Tokenizer(const std::string& Text) : text_(Text.substr(0, Text.find('\0'))) {
    size_t Start = 0;
    for (int Line = 1; Start <= text_.size(); ++Line) {
      size_t End = text_.find('\n', Start);
      if (End == std::string::npos) End = text_.size();
      if (End - Start + 1 >= kMaxLineLength) Fail("Line too long", Line);
      Start = End + 1;
    }
  }

  Token Next() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    Token T;
    T.Line = line_;
    if (pos_ >= text_.size()) return T;
    const char C = text_[pos_];
    const size_t Start = pos_;
    if (IsLetter(C)) {
      while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
      T.Type = Kind::Symbol;
    } else if (C == '$') {
      ++pos_;
      while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      T.Type = Kind::Integer;
    } else if (C == '-' || IsDigit(C)) {
      ++pos_;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
      T.Type = Kind::Integer;
      if (pos_ < text_.size() && std::string_view(".+-Ee").find(text_[pos_]) != std::string::npos) {
        while (pos_ < text_.size() &&
               std::string_view("0123456789.+-Ee").find(text_[pos_]) != std::string::npos) {
          ++pos_;
        }
        if (pos_ < text_.size() &&
            std::string_view("cdsCDS").find(text_[pos_]) != std::string::npos) {
          ++pos_;
        }
        T.Type = Kind::Float;
      }
    } else if (C == '\'' || C == '#') {
      T.Type = Kind::String;
      return ReadString(T);
    } else {
      ++pos_;
      T.Type = Kind::Char;
    }
    T.Text = text_.substr(Start, pos_ - Start);
    return T;
  }

 private:
  Token ReadString(Token& T) {
    for (;;) {
      if (pos_ < text_.size() && text_[pos_] == '\'') {
        for (++pos_;; ++pos_) {
          if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') {
            Fail("Invalid string constant", line_);
          }
          if (text_[pos_] == '\'') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              T.Text += '\'';
              ++pos_;
            } else {
              ++pos_;
              break;
            }
          } else {
            T.Text += text_[pos_];
          }
        }
      } else if (pos_ < text_.size() && text_[pos_] == '#') {
        const size_t Start = ++pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        int32_t Code = 0;
        if (!TryStrToInt(text_.substr(Start, pos_ - Start), Code) || Code < 0 || Code > 255) {
          Fail("Invalid string constant", line_);
        }
        T.Text += static_cast<char>(Code);
      } else {
        return T;
      }
    }
  }

  std::string text_;
  size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  explicit Parser(const std::string& Text) : tokens_(Text) { Advance(); }

  LevelScript Script() {
    LevelScript S;
    Expect("levels_count");
    Expect("=");
    S.LevelsCount = Integer();
    while (current_.Type != Kind::End) S.Levels.push_back(Level());
    return S;
  }

 private:
  void Advance() { current_ = tokens_.Next(); }

  std::string Describe() const {
    return current_.Type == Kind::End ? std::string("end of file") : "\"" + current_.Text + "\"";
  }

  void Expect(const char* Word) {
    if (current_.Type == Kind::String || current_.Text != Word) {
      Fail(Format("\"%s\" expected but %s found", Word, Describe().c_str()), current_.Line);
    }
    Advance();
  }

  int32_t Integer() {
    if (current_.Type == Kind::Float) {
      Fail(Format("'%s' is not a valid integer value", current_.Text.c_str()), current_.Line);
    }
    if (current_.Type != Kind::Integer) {
      Fail(Format("Digit expected but %s found", Describe().c_str()), current_.Line);
    }
    // A 64-bit number of which the low 32 bits count, as the game reads it.
    const std::string& T = current_.Text;
    uint64_t Value = 0;
    const bool Hex = T[0] == '$';
    const bool Negative = T[0] == '-';
    const size_t From = (Hex || Negative) ? 1 : 0;
    if (From == T.size())
      Fail(Format("'%s' is not a valid integer value", T.c_str()), current_.Line);
    for (size_t I = From; I < T.size(); ++I) {
      const int Digit = IsDigit(T[I]) ? T[I] - '0' : (std::tolower(T[I]) - 'a' + 10);
      const uint64_t Base = Hex ? 16 : 10;
      if (Value > (UINT64_MAX - Digit) / Base) {
        Fail(Format("'%s' is not a valid integer value", T.c_str()), current_.Line);
      }
      Value = Value * Base + Digit;
    }
    Advance();
    return static_cast<int32_t>(static_cast<uint32_t>(Negative ? 0 - Value : Value));
  }

  double Number() {
    double Value = 0;
    if ((current_.Type != Kind::Integer && current_.Type != Kind::Float) ||
        !TryStrToFloat(current_.Text, Value)) {
      Fail(Format("'%s' is not a valid floating point value", current_.Text.c_str()),
           current_.Line);
    }
    Advance();
    return Value;
  }

  std::string Word(const char* What) {
    if (current_.Type != Kind::Symbol) {
      Fail(Format("%s expected but %s found", What, Describe().c_str()), current_.Line);
    }
    std::string Text = current_.Text;
    Advance();
    return Text;
  }

  bool Boolean() {
    if (current_.Type == Kind::Integer) return Integer() != 0;
    if (current_.Type == Kind::Symbol &&
        (SameText(current_.Text, "true") || SameText(current_.Text, "false"))) {
      const bool Value = SameText(current_.Text, "true");
      Advance();
      return Value;
    }
    Fail(Format("a Boolean expected but %s found", Describe().c_str()), current_.Line);
  }

  ScriptLevel Level() {
    ScriptLevel L;
    L.Line = current_.Line;
    Expect("level");
    L.Number = Integer();
    Expect("stages_count");
    L.StagesCount = Integer();
    while (current_.Text == "stage" && current_.Type == Kind::Symbol) L.Stages.push_back(Stage());
    Expect("end");
    return L;
  }

  ScriptStage Stage() {
    ScriptStage S;
    S.Line = current_.Line;
    Expect("stage");
    S.Number = Integer();
    Expect("enemies_count");
    S.EnemiesCount = Integer();
    while (!(current_.Type == Kind::Symbol && current_.Text == "end")) {
      if (current_.Type == Kind::End) Fail("\"end\" of the stage expected", current_.Line);
      S.Units.push_back(Unit());
    }
    Advance();
    return S;
  }

  ScriptUnit Unit() {
    ScriptUnit U;
    U.Line = current_.Line;
    if (current_.Type != Kind::Symbol || current_.Text != "unit") {
      Fail("\"unit\" expected", current_.Line);
    }
    Advance();
    U.Kind = Word("a unit kind");
    std::set<std::string> Seen;
    while (!(current_.Type == Kind::Symbol && current_.Text == "end")) {
      if (current_.Type == Kind::End) Fail("\"end\" of the unit expected", current_.Line);
      const Token Key = current_;
      if (Key.Type != Kind::Symbol) {
        Fail(Format("a unit keyword expected but %s found", Describe().c_str()), Key.Line);
      }
      if (!Seen.insert(Key.Text).second) Fail(Format("%s given twice", Key.Text.c_str()), Key.Line);
      Advance();
      if (Key.Text == "start_x")
        U.StartX = Integer();
      else if (Key.Text == "start_y")
        U.StartY = Integer();
      else if (Key.Text == "speed_x")
        U.SpeedX = Number();
      else if (Key.Text == "speed_y")
        U.SpeedY = Number();
      else if (Key.Text == "name")
        U.Name = Word("a name");
      else if (Key.Text == "time_to_enabled")
        U.TimeToEnabled = Integer();
      else if (Key.Text == "time_live")
        U.TimeLive = Integer();
      else if (Key.Text == "loop_pos")
        U.LoopPos = Integer();
      else if (Key.Text == "loop_count")
        U.LoopCount = Integer();
      else if (Key.Text == "autolooped")
        U.Autolooped = Boolean();
      else if (Key.Text == "bonus")
        U.Bonus = Word("a bonus class");
      else if (Key.Text == "movements")
        U.Movements = Movements();
      else
        Fail(Format("unknown unit keyword \"%s\"", Key.Text.c_str()), Key.Line);
    }
    Advance();
    return U;
  }

  MovePath Movements() {
    Expect("{");
    MovePath Path;
    MoveStep Step;
    bool HasDuration = false, Open = false;
    while (!(current_.Type == Kind::Char && current_.Text == "}")) {
      const Token T = current_;
      if (T.Type == Kind::End) Fail("\"}\" expected", T.Line);
      uint8_t Bit = 0;
      if (T.Type == Kind::Symbol && T.Text == "V") Bit = kDown;
      if (T.Type == Kind::Char && T.Text == "^") Bit = kUp;
      if (T.Type == Kind::Char && T.Text == "<") Bit = kLeft;
      if (T.Type == Kind::Char && T.Text == ">") Bit = kRight;
      if (Bit != 0) {
        if (Step.Directions & Bit) Fail(Format("direction %s given twice", T.Text.c_str()), T.Line);
        Step.Directions |= Bit;
        Open = true;
        Advance();
      } else if (T.Type == Kind::Integer) {
        if (HasDuration) Fail("a command with two durations", T.Line);
        Step.Duration = Integer();
        HasDuration = Open = true;
      } else if (T.Type == Kind::Char && T.Text == ";") {
        if (!HasDuration) Fail("a command without its duration", T.Line);
        Path.push_back(Step);
        Step = MoveStep();
        HasDuration = Open = false;
        Advance();
      } else {
        Fail(Format("\"%s\" is not part of a movement command", T.Text.c_str()), T.Line);
      }
    }
    if (Open) Fail("a command not closed by \";\" before \"}\"", current_.Line);
    Advance();
    return Path;
  }

  Tokenizer tokens_;
  Token current_;
};

}  // namespace

LevelScript ParseLevelScript(const std::string& Text) { return Parser(Text).Script(); }

}  // namespace zendrik::gamedata
