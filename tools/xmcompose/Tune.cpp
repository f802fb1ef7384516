/*
 * Compiles a tune text into an XM module. TTuneCompiler reads the first section as the tune
 * header, renders each [instrument], together with the [layer] sections right after it, into a
 * 16-bit sample through the synth, and stores [riffs] lines. On this first pass it only records
 * [pattern] sections. Patterns are read once every section has been seen, so their cells may name
 * instruments and riffs defined anywhere in the file; channel lines expand riffs and repeated
 * groups into steps that are placed row by row. The order line is resolved last, against the
 * pattern names, and each fault goes to file_.Fail with the line it concerns.
 */
#include "xmcompose/Tune.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "support/StrUtils.h"
#include "synth/Recipe.h"

namespace zendrik {

namespace {

// C4 is 4 * 12 = 48 semitones above C0, the same numbering that ParseNoteName and NoteFrequency
// use.
constexpr int kC4 = 48;  // semitones from C0
// Only riff references deepen the nesting. A riff that reaches itself fails at depth 17 instead of
// recursing without end.
constexpr int kMaxRiffDepth = 16;

struct TInstrumentInfo {
  int Number = 0;  // 1-based, as in the pattern cells
  int Note = kC4;  // played when the instrument is named in a pattern
};

// One step of a channel line after riffs and repeats are expanded.
struct TStep {
  std::string Text;
  // The sum of the transpositions on the riff references this step came through, in semitones.
  int Transpose = 0;
};

class TTuneCompiler {
 public:
  explicit TTuneCompiler(const TSourceFile& File) : file_(File) {}

  TXMModule Compile() {
    // Section 0 is read as the header; named sections begin at index 1.
    ReadHeader(file_.Sections().front());
    const auto& Sections = file_.Sections();
    for (size_t I = 1; I < Sections.size(); ++I) {
      const TSourceSection& Section = Sections[I];
      const std::string Kind = Section.Kind();
      if (Kind == "instrument") {
        size_t Last = I;
        while (Last + 1 < Sections.size() && Sections[Last + 1].Header == "layer") ++Last;
        ReadInstrument(Section, I + 1, Last + 1);
        I = Last;
      } else if (Kind == "riffs") {
        ReadRiffs(Section);
      } else if (Kind == "pattern") {
        if (Section.Name().empty()) file_.Fail(Section.Number, "a pattern needs a name");
        if (pattern_numbers_.count(Section.Name())) {
          file_.Fail(Section.Number,
                     Format("pattern '%s' is defined twice", Section.Name().c_str()));
        }
        // A pattern's number is its 0-based place among the pattern sections. ReadOrder maps names
        // to these numbers, and they match the module's pattern indexes because patterns are
        // pushed in the same order.
        pattern_numbers_[Section.Name()] = static_cast<int>(pattern_sections_.size());
        // Only the section is kept for now. Its cells can name instruments and riffs that appear
        // later in the file.
        pattern_sections_.push_back(&Section);
      } else if (Kind == "layer") {
        // A [layer] that reaches this point does not directly follow an instrument or that
        // instrument's other layers.
        file_.Fail(Section.Number, "a [layer] must follow an [instrument]");
      } else {
        file_.Fail(Section.Number, Format("unknown section [%s]", Section.Header.c_str()));
      }
    }
    for (const TSourceSection* Section : pattern_sections_) {
      module_.Patterns.push_back(ReadPattern(*Section));
    }
    ReadOrder();
    return module_;
  }

 private:
  // Parses a whole number and reports the key name if the text is not a number or lies outside
  // Min..Max, both bounds included.
  int Integer(const TSourceLine& Line, const std::string& Key, const std::string& Text, int Min,
              int Max) const {
    int32_t Value = 0;
    if (!TryStrToInt(Text, Value)) {
      file_.Fail(Line.Number, Format("%s: '%s' is not a whole number", Key.c_str(), Text.c_str()));
    }
    if (Value < Min || Value > Max) {
      file_.Fail(Line.Number, Format("%s must lie between %d and %d", Key.c_str(), Min, Max));
    }
    return Value;
  }

  int Note(const TSourceLine& Line, const std::string& Key, const std::string& Text) const {
    int Semitone = 0;
    // Notes are limited to 0..95 (C0..B7), which the cells store as 1..96.
    if (!ParseNoteName(Text, Semitone) || Semitone > 95) {
      file_.Fail(Line.Number,
                 Format("%s: '%s' is not a note from C0 to B7", Key.c_str(), Text.c_str()));
    }
    return Semitone;
  }

  void ReadHeader(const TSourceSection& Top) {
    bool HasOrder = false;
    for (const TSourceLine& Line : Top.Lines) {
      std::string Key, Value;
      if (!SplitKeyValue(Line.Text, Key, Value)) file_.Fail(Line.Number, "expected 'key = value'");
      if (Key == "name") {
        module_.Name = Value;
      } else if (Key == "channels") {
        module_.Channels = Integer(Line, Key, Value, 1, 32);
      } else if (Key == "speed") {
        module_.Speed = Integer(Line, Key, Value, 1, 31);
      } else if (Key == "bpm") {
        module_.Tempo = Integer(Line, Key, Value, 32, 255);
      } else if (Key == "restart") {
        module_.Restart = Integer(Line, Key, Value, 0, 255);
        // The restart line is kept so that ReadOrder, which runs after the patterns are known, can
        // report it.
        restart_line_ = Line;
      } else if (Key == "order") {
        // A copy of the order line with only its value; the pattern names are resolved after all
        // patterns are read.
        order_ = Line;
        order_.Text = Value;
        HasOrder = true;
      } else {
        file_.Fail(Line.Number, Format("unknown key '%s'", Key.c_str()));
      }
    }
    if (!HasOrder) file_.Fail(1, "the tune has no order");
  }

  void ReadInstrument(const TSourceSection& Section, size_t FirstLayer, size_t EndLayer) {
    const std::string Name = Section.Name();
    int Dummy = 0;
    // Cell tries '-', then a note, then an instrument name, then '.'. An instrument named like a
    // note, '.' or '-' could therefore never be played by name.
    if (Name.empty() || ParseNoteName(Name, Dummy) || Name == "." || Name == "-") {
      file_.Fail(Section.Number, "an instrument needs a name that is not a note");
    }
    if (instruments_.count(Name)) {
      file_.Fail(Section.Number, Format("instrument '%s' is defined twice", Name.c_str()));
    }
    TXMInstrument Instrument;
    Instrument.Name = Name;
    TSoundRecipe Recipe;
    TLayer First;
    bool HasFirst = false;
    int Root = kC4;
    // -1 means no 'note' key was given; the instrument is then played at its root.
    int Played = -1;
    double Loop = 0;
    for (const TSourceLine& Line : Section.Lines) {
      std::string Key, Value;
      if (!SplitKeyValue(Line.Text, Key, Value)) file_.Fail(Line.Number, "expected 'key = value'");
      if (Key == "root") {
        Root = Note(Line, Key, Value);
      } else if (Key == "note") {
        Played = Note(Line, Key, Value);
      } else if (Key == "loop") {
        // The loop length is in seconds, from 0 to 10; 0 means no loop.
        if (!TryStrToFloat(Value, Loop) || Loop < 0 || Loop > 10) {
          file_.Fail(Line.Number, "loop: seconds from 0 to 10");
        }
      } else if (Key == "envelope") {
        ReadEnvelope(Line, Value, Instrument);
      } else if (Key == "fadeout") {
        Instrument.Fadeout = static_cast<uint16_t>(Integer(Line, Key, Value, 0, 4095));
      } else if (Key == "volume") {
        Instrument.Volume = static_cast<uint8_t>(Integer(Line, Key, Value, 0, 64));
      } else if (Key == "pan") {
        double Pan = 0;
        if (!TryStrToFloat(Value, Pan) || Pan < -1 || Pan > 1) {
          file_.Fail(Line.Number, "pan: a number from -1 (left) to 1 (right)");
        }
        // Maps -1..1 onto 0..255: -1 gives 0, 0 gives lround(127.5) = 128, and 1 gives 255.
        Instrument.Panning = static_cast<uint8_t>(std::lround(127.5 + Pan * 127.5));
      } else if (ReadSoundKey(file_, Line, Key, Value, Recipe)) {
        continue;
      } else if (ReadLayerKey(file_, Line, Key, Value, First)) {
        HasFirst = true;
      } else {
        file_.Fail(Line.Number, Format("unknown key '%s'", Key.c_str()));
      }
    }
    // Keys of the section itself form the first layer, ahead of the [layer] sections, but only if
    // at least one layer key appeared.
    if (HasFirst) Recipe.Layers.push_back(First);
    for (size_t I = FirstLayer; I < EndLayer; ++I) {
      ReadLayerSection(file_, file_.Sections()[I], Recipe);
    }
    if (Recipe.Layers.empty()) {
      file_.Fail(Section.Number, Format("instrument '%s' has no layer", Name.c_str()));
    }

    // The loop holds whole cycles of the root note, so that the note itself
    // keeps its pitch; other frequencies are fitted to the loop by Render.
    int LoopSamples = 0;
    if (Loop > 0) {
      const double RootHz = NoteFrequency(Root);
      // At least one whole cycle of the root is used. For C4 (261.6256 Hz), a 0.5 s loop at 44100
      // Hz rounds 130.8 to 131 cycles, and 131 * 44100 / 261.6256 gives about 22082 samples.
      const double Cycles = std::max(1.0, std::round(Loop * RootHz));
      LoopSamples = static_cast<int>(std::lround(Cycles * Recipe.SampleRate / RootHz));
    }
    // The loop is cut from the end of the rendered sound, so it cannot be longer than the sound.
    if (LoopSamples > SampleCount(Recipe)) {
      file_.Fail(Section.Number,
                 Format("instrument '%s': loop longer than the sound", Name.c_str()));
    }
    Instrument.Sample = ToPcm16(Render(Recipe, LoopSamples));
    if (LoopSamples > 0) {
      Instrument.LoopLength = static_cast<uint32_t>(LoopSamples);
      // The loop is the last LoopSamples samples, the tail that Render makes repeat without a
      // seam.
      Instrument.LoopStart = static_cast<uint32_t>(Instrument.Sample.size() - LoopSamples);
    }
    // XMTuning receives the sample rate and the root's distance from C4 and fills RelativeNote and
    // Finetune.
    XMTuning(Recipe.SampleRate, Root - kC4, Instrument.RelativeNote, Instrument.Finetune);
    module_.Instruments.push_back(std::move(Instrument));
    // The number is the 1-based count after the push, so the first instrument is 1, as the cells
    // expect.
    instruments_[Name] = {static_cast<int>(module_.Instruments.size()), Played < 0 ? Root : Played};
  }

  // "tick:level" points; a '*' after a point makes it the sustain point.
  void ReadEnvelope(const TSourceLine& Line, const std::string& Value, TXMInstrument& Instrument) {
    for (std::string Word : SplitWords(Value)) {
      if (!Word.empty() && Word.back() == '*') {
        // The sustain point is the index the point is about to take. The '*' is removed before the
        // tick and level are parsed, and a later '*' overrides an earlier one.
        Instrument.SustainPoint = static_cast<int>(Instrument.VolumeEnvelope.size());
        Word.pop_back();
      }
      const size_t Colon = Word.find(':');
      if (Colon == std::string::npos) file_.Fail(Line.Number, "envelope: points are tick:level");
      TXMEnvelopePoint Point;
      Point.Tick =
          static_cast<uint16_t>(Integer(Line, "envelope tick", Word.substr(0, Colon), 0, 65535));
      Point.Level =
          static_cast<uint8_t>(Integer(Line, "envelope level", Word.substr(Colon + 1), 0, 64));
      // Ticks must rise strictly; two points on the same tick are rejected.
      if (!Instrument.VolumeEnvelope.empty() &&
          Point.Tick <= Instrument.VolumeEnvelope.back().Tick) {
        file_.Fail(Line.Number, "envelope: ticks must rise");
      }
      Instrument.VolumeEnvelope.push_back(Point);
    }
    // The envelope needs 1 to 12 points, and the first must be at tick 0.
    if (Instrument.VolumeEnvelope.empty() || Instrument.VolumeEnvelope.front().Tick != 0 ||
        Instrument.VolumeEnvelope.size() > 12) {
      file_.Fail(Line.Number, "envelope: 1 to 12 points, the first at tick 0");
    }
  }

  void ReadRiffs(const TSourceSection& Section) {
    for (const TSourceLine& Line : Section.Lines) {
      std::string Key, Value;
      if (!SplitKeyValue(Line.Text, Key, Value)) file_.Fail(Line.Number, "expected 'name = notes'");
      if (riffs_.count(Key))
        file_.Fail(Line.Number, Format("riff '%s' is defined twice", Key.c_str()));
      // The riff is stored as a copy of its line with only the notes as text, so faults found
      // while expanding it report the riff's own line.
      TSourceLine Riff = Line;
      Riff.Text = Value;
      riffs_[Key] = Riff;
    }
  }

  // Pads brackets so that "(C4 D4)*2" splits into "(", "C4", "D4", ")*2". The ')' stays attached
  // to the repeat suffix that follows it.
  static std::vector<std::string> Words(const std::string& Text) {
    std::string Spaced;
    for (char C : Text) {
      if (C == '(') {
        Spaced += " ( ";
      } else if (C == ')') {
        Spaced += " )";
      } else {
        Spaced += C;
      }
    }
    return SplitWords(Spaced);
  }

  // "name", "name+5", "my-riff-12*2", ")*3": returns the repeat count.
  int Suffixes(const TSourceLine& Line, std::string& Word, int* Transpose) const {
    int Repeat = 1;
    const size_t Star = Word.find('*');
    if (Star != std::string::npos) {
      Repeat = Integer(Line, "repeat", Word.substr(Star + 1), 1, 256);
      Word.erase(Star);
    }
    // A transposition is a signed number at the end, so names may hold '-'.
    const size_t Sign = Word.find_last_of("+-");
    // Groups pass no Transpose pointer, so ")+3" keeps its "+3" and then fails the check that the
    // close is a bare ')'.
    if (Transpose && Sign != std::string::npos && Sign + 1 < Word.size() &&
        Word.find_first_not_of("0123456789", Sign + 1) == std::string::npos) {
      *Transpose = Integer(Line, "transpose", Word.substr(Sign), -96, 96);
      Word.erase(Sign);
    }
    return Repeat;
  }

  // Expands steps, "( ... )*N" groups and "$riff" references from Items[Pos]
  // up to the end or, inside a group, its closing ")".
  void Expand(const TSourceLine& Line, const std::vector<std::string>& Items, size_t& Pos,
              int Transpose, int Depth, bool InGroup, std::vector<TStep>& Out) const {
    if (Depth > kMaxRiffDepth) file_.Fail(Line.Number, "riffs nest too deep (a riff uses itself?)");
    while (Pos < Items.size()) {
      std::string Word = Items[Pos++];
      // Pos is moved back so that the caller that opened the group reads the ')' word together
      // with its repeat suffix.
      if (Word.front() == ')') {
        if (!InGroup) file_.Fail(Line.Number, "')' without '('");
        --Pos;
        return;
      }
      if (Word == "|") continue;  // a bar line, for the reader only
      if (Word == "(") {
        std::vector<TStep> Group;
        Expand(Line, Items, Pos, Transpose, Depth, true, Group);
        // After the inner Expand returns, Pos points at the closing word unless the items ran out
        // first.
        if (Pos >= Items.size()) file_.Fail(Line.Number, "'(' without ')'");
        std::string Close = Items[Pos++];
        const int Repeat = Suffixes(Line, Close, nullptr);
        if (Close != ")") file_.Fail(Line.Number, "write a repeated group as ( ... )*N");
        // The group's steps are expanded once and then copied Repeat times.
        for (int I = 0; I < Repeat; ++I) Out.insert(Out.end(), Group.begin(), Group.end());
      } else if (Word.front() == '$') {
        Word.erase(0, 1);
        int Shift = 0;
        const int Repeat = Suffixes(Line, Word, &Shift);
        const auto Riff = riffs_.find(Word);
        if (Riff == riffs_.end())
          file_.Fail(Line.Number, Format("unknown riff '%s'", Word.c_str()));
        const std::vector<std::string> RiffItems = Words(Riff->second.Text);
        for (int I = 0; I < Repeat; ++I) {
          size_t RiffPos = 0;
          // Each repetition expands the riff from its first word, on the riff's own line, with its
          // transposition added to the current one.
          Expand(Riff->second, RiffItems, RiffPos, Transpose + Shift, Depth + 1, false, Out);
        }
      } else {
        Out.push_back({Word, Transpose});
      }
    }
  }

  TXMCell Cell(const TSourceLine& Line, const TStep& Step, const TInstrumentInfo* LineInstrument,
               int Channel) const {
    TXMCell Cell;
    // A step is a base, then an optional "@volume", then an optional "{XYY}", as in "C4@32{A04}".
    const size_t End = Step.Text.find_first_of("@{");
    const std::string Base = Step.Text.substr(0, End);
    std::string Rest = End == std::string::npos ? std::string() : Step.Text.substr(End);
    int Semitone = 0;
    if (Base == "-") {
      Cell.Note = kXMKeyOff;
    } else if (ParseNoteName(Base, Semitone)) {
      if (!LineInstrument) {
        file_.Fail(Line.Number,
                   Format("channel %d has no instrument for note %s", Channel, Base.c_str()));
      }
      Semitone += Step.Transpose;
      if (Semitone < 0 || Semitone > 95) {
        file_.Fail(Line.Number,
                   Format("%s transposed by %d leaves C0..B7", Base.c_str(), Step.Transpose));
      }
      // The line's transposition is applied before the range check. XM notes are 1-based, so C0 is
      // stored as 1, and the channel line's instrument plays the note.
      Cell.Note = static_cast<uint8_t>(Semitone + 1);
      Cell.Instrument = static_cast<uint8_t>(LineInstrument->Number);
    } else if (const auto Found = instruments_.find(Base); Found != instruments_.end()) {
      // A bare instrument name plays that instrument's own note, with no transposition.
      Cell.Note = static_cast<uint8_t>(Found->second.Note + 1);
      Cell.Instrument = static_cast<uint8_t>(Found->second.Number);
    } else if (Base != ".") {
      file_.Fail(Line.Number, Format("'%s' is no note, instrument, '.' or '-'", Base.c_str()));
    }
    if (Rest.size() > 1 && Rest[0] == '@') {
      const size_t Brace = Rest.find('{');
      const int Volume = Integer(Line, "volume", Rest.substr(1, Brace - 1), 0, 64);
      // The volume column holds 0x10 plus the volume, so @32 is stored as 0x30.
      Cell.Volume = static_cast<uint8_t>(0x10 + Volume);
      Rest = Brace == std::string::npos ? std::string() : Rest.substr(Brace);
    }
    if (!Rest.empty()) {
      // "{XYY}": effect X (0-9, A-Z) with the hexadecimal parameter YY.
      int32_t Parameter = 0;
      // The effect part must be exactly five characters, "{XYY}"; any other length leaves Code 0,
      // which fails the check.
      const char Code = Rest.size() == 5 ? Rest[1] : 0;
      const bool Known = (Code >= '0' && Code <= '9') || (Code >= 'A' && Code <= 'Z');
      if (!Known || Rest[0] != '{' || Rest[4] != '}' ||
          !TryStrToInt("$" + Rest.substr(2, 2), Parameter)) {
        file_.Fail(Line.Number, Format("'%s': write a volume as @0..64 and an effect as {XYY}",
                                       Step.Text.c_str()));
      }
      // Digits map to 0..9 and letters to 10..35, so 'F' becomes 15.
      Cell.Effect = static_cast<uint8_t>(Code <= '9' ? Code - '0' : Code - 'A' + 10);
      Cell.Parameter = static_cast<uint8_t>(Parameter);
    }
    return Cell;
  }

  TXMPattern ReadPattern(const TSourceSection& Section) {
    int Rows = 0;
    int Step = 1;
    struct TChannelLine {
      const TSourceLine* Line;
      int Channel;
      const TInstrumentInfo* Instrument;
      std::vector<TStep> Steps;
    };
    std::vector<TChannelLine> Lines;
    for (const TSourceLine& Line : Section.Lines) {
      const size_t Colon = Line.Text.find(':');
      // A line that starts with a digit and has a ':' is a channel line; every other line must be
      // 'key = value'.
      if (Colon != std::string::npos && std::isdigit(static_cast<unsigned char>(Line.Text[0]))) {
        const std::vector<std::string> Head = SplitWords(Line.Text.substr(0, Colon));
        if (Head.size() > 2) file_.Fail(Line.Number, "write a channel as 'N [instrument]: notes'");
        TChannelLine Channel{
            &Line, Integer(Line, "channel", Head[0], 1, module_.Channels), nullptr, {}};
        if (Head.size() == 2) {
          const auto Found = instruments_.find(Head[1]);
          if (Found == instruments_.end()) {
            file_.Fail(Line.Number, Format("unknown instrument '%s'", Head[1].c_str()));
          }
          // The pointer into instruments_ stays valid, because map elements do not move and every
          // instrument has been added before patterns are read.
          Channel.Instrument = &Found->second;
        }
        size_t Pos = 0;
        Expand(Line, Words(Line.Text.substr(Colon + 1)), Pos, 0, 0, false, Channel.Steps);
        Lines.push_back(std::move(Channel));
        continue;
      }
      std::string Key, Value;
      if (!SplitKeyValue(Line.Text, Key, Value)) {
        file_.Fail(Line.Number, "expected 'key = value' or 'N [instrument]: notes'");
      }
      if (Key == "rows") {
        Rows = Integer(Line, Key, Value, 1, 256);
      } else if (Key == "step") {
        Step = Integer(Line, Key, Value, 1, 64);
      } else {
        file_.Fail(Line.Number, Format("unknown key '%s'", Key.c_str()));
      }
    }
    if (Lines.empty()) file_.Fail(Section.Number, "the pattern has no channel line");

    // Lines of the same channel continue one another.
    std::map<int, int> Used;  // channel -> steps so far
    std::vector<int> Starts;
    for (const TChannelLine& Channel : Lines) {
      // Each line starts where the earlier lines of the same channel stopped. Two channel-1 lines
      // of 8 and 4 steps start at steps 0 and 8.
      Starts.push_back(Used[Channel.Channel]);
      Used[Channel.Channel] += static_cast<int>(Channel.Steps.size());
    }
    int Needed = 0;
    // The rows needed are the largest step count on any channel times Step: 16 steps with step 2
    // need 32 rows. Without a 'rows' key this becomes the row count, capped at 256.
    for (const auto& [Channel, Steps] : Used) Needed = std::max(Needed, Steps * Step);
    if (Rows == 0) Rows = std::min(Needed, 256);
    if (Needed > Rows || Rows == 0) {
      file_.Fail(Section.Number, Format("pattern '%s' needs %d rows; it has %d",
                                        Section.Name().c_str(), Needed, Rows));
    }

    TXMPattern Pattern;
    Pattern.Rows = Rows;
    Pattern.Cells.resize(static_cast<size_t>(Rows) * module_.Channels);
    for (size_t I = 0; I < Lines.size(); ++I) {
      const TChannelLine& Channel = Lines[I];
      for (size_t S = 0; S < Channel.Steps.size(); ++S) {
        // Step S of a line lands on row (Start + S) * Step; rows in between stay empty. Cells are
        // stored row by row with one column per channel, and channels count from 1.
        const int Row = (Starts[I] + static_cast<int>(S)) * Step;
        Pattern.Cells[static_cast<size_t>(Row) * module_.Channels + Channel.Channel - 1] =
            Cell(*Channel.Line, Channel.Steps[S], Channel.Instrument, Channel.Channel);
      }
    }
    return Pattern;
  }

  void ReadOrder() {
    std::vector<bool> Played(pattern_sections_.size(), false);
    // The same pattern may appear several times in the order.
    for (const std::string& Name : SplitWords(order_.Text)) {
      const auto Found = pattern_numbers_.find(Name);
      if (Found == pattern_numbers_.end()) {
        file_.Fail(order_.Number, Format("order: unknown pattern '%s'", Name.c_str()));
      }
      module_.Orders.push_back(Found->second);
      Played[Found->second] = true;
    }
    // The order must hold 1 to 256 entries.
    if (module_.Orders.empty() || module_.Orders.size() > 256) {
      file_.Fail(order_.Number, "order: 1 to 256 patterns");
    }
    // The restart value is a 0-based position in the order, so it must be below the order's
    // length.
    if (module_.Restart >= static_cast<int>(module_.Orders.size())) {
      file_.Fail(restart_line_.Number, "restart: a position in the order, counted from 0");
    }
    // Every pattern defined must be played at least once.
    for (size_t I = 0; I < Played.size(); ++I) {
      if (!Played[I]) {
        file_.Fail(pattern_sections_[I]->Number,
                   Format("pattern '%s' is never played", pattern_sections_[I]->Name().c_str()));
      }
    }
  }

  // A reference only, so the source file must outlive the compiler; CompileTune uses the compiler
  // within a single call.
  const TSourceFile& file_;
  TXMModule module_;
  TSourceLine order_;
  TSourceLine restart_line_;
  // Instrument numbers and default notes by name, which pattern cells and channel heads look up.
  std::map<std::string, TInstrumentInfo> instruments_;
  std::map<std::string, TSourceLine> riffs_;
  std::map<std::string, int> pattern_numbers_;
  std::vector<const TSourceSection*> pattern_sections_;
};

}  // namespace

// A temporary compiler does the whole job within the call.
TXMModule CompileTune(const TSourceFile& File) { return TTuneCompiler(File).Compile(); }

}  // namespace zendrik
