/*
 * Turns the sections of a parsed TSourceFile into a TSoundRecipe. ReadSoundRecipe walks the
 * untitled top section and offers each "key = value" line first to ReadSoundKey, then to
 * ReadLayerKey for an implicit first layer. It then hands each "[layer]" section to
 * ReadLayerSection. The key readers convert values through Number, Frequency, Sweep, Pair and
 * Choice, which check text and range and stop at the first error through TSourceFile::Fail, so a
 * recipe is either complete or not returned at all. ParseNoteName and NoteFrequency let frequency
 * values be written as note names.
 */
#include "synth/Recipe.h"

#include <cmath>

#include "support/StrUtils.h"

namespace zendrik {

namespace {

// Parses Text as a number within [Min, Max], both ends included. Fail does not return, so Value
// comes back only once both checks passed.
double Number(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
              const std::string& Text, double Min, double Max) {
  double Value = 0;
  if (!TryStrToFloat(Text, Value)) {
    File.Fail(Line.Number, Format("%s: '%s' is not a number", Key.c_str(), Text.c_str()));
  }
  if (Value < Min || Value > Max) {
    File.Fail(Line.Number, Format("%s must lie between %g and %g", Key.c_str(), Min, Max));
  }
  return Value;
}

// A frequency in Hz or as a note name.
double Frequency(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
                 const std::string& Text) {
  int Semitone = 0;
  // A note name wins over a number; anything else must be a number from 0 to 100000 Hz.
  if (ParseNoteName(Text, Semitone)) return NoteFrequency(Semitone);
  return Number(File, Line, Key, Text, 0, 100000);
}

// "From [-> To] [over Seconds]".
TSweep Sweep(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
             const std::string& Text) {
  // Example: "440 -> 880 over 0.5" gives From 440, To 880 and Time 0.5, while "A4 over 2" keeps
  // From = To = 440 with Time 2. The arrow must come before "over": "A4 over 2 -> A5" stops at the
  // unexpected "->".
  const std::vector<std::string> Words = SplitWords(Text);
  TSweep Result;
  size_t Next = 1;
  // Words[0] is read only after this check, since Fail throws.
  if (Words.empty()) File.Fail(Line.Number, Key + ": value missing");
  // Without an arrow the sweep holds one frequency.
  Result.From = Result.To = Frequency(File, Line, Key, Words[0]);
  if (Next < Words.size() && Words[Next] == "->") {
    if (Next + 1 >= Words.size()) File.Fail(Line.Number, Key + ": value missing after '->'");
    Result.To = Frequency(File, Line, Key, Words[Next + 1]);
    Next += 2;
  }
  if (Next < Words.size() && Words[Next] == "over") {
    if (Next + 1 >= Words.size()) File.Fail(Line.Number, Key + ": time missing after 'over'");
    Result.Time = Number(File, Line, Key, Words[Next + 1], 0, 60);
    Next += 2;
  }
  if (Next != Words.size()) {
    File.Fail(Line.Number, Format("%s: unexpected '%s' (write: from -> to over seconds)",
                                  Key.c_str(), Words[Next].c_str()));
  }
  return Result;
}

// Two numbers, as "depth rate" or "delay feedback".
std::pair<std::string, std::string> Pair(const TSourceFile& File, const TSourceLine& Line,
                                         const std::string& Key, const std::string& Text) {
  const std::vector<std::string> Words = SplitWords(Text);
  // Anything but exactly two words fails here; the caller then checks each word's range under its
  // own name, such as "echo delay".
  if (Words.size() != 2) File.Fail(Line.Number, Key + " takes two numbers");
  return {Words[0], Words[1]};
}

template <typename T>
T Choice(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
         const std::string& Text, std::initializer_list<std::pair<const char*, T>> Choices) {
  // Names gathers the accepted words for the error message while no choice has matched.
  std::string Names;
  for (const auto& [Name, Value] : Choices) {
    if (Text == Name) return Value;
    Names += Names.empty() ? Name : std::string(", ") + Name;
  }
  // Fail never returns, so no value is needed after it.
  File.Fail(Line.Number,
            Format("%s: '%s' is not one of %s", Key.c_str(), Text.c_str(), Names.c_str()));
}

}  // namespace

bool ParseNoteName(const std::string& Text, int& Semitone) {
  static const int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  // Only two or three characters starting with a capital A to G qualify; "C10" fails too, since
  // its second character is neither '#' nor 'b'.
  if (Text.size() < 2 || Text.size() > 3 || Text[0] < 'A' || Text[0] > 'G') return false;
  // Example: "F#3" gives F = 5, plus 1 for the sharp = 6, plus 12 × 3 = 42.
  int Value = kLetters[Text[0] - 'A'];
  size_t Pos = 1;
  if (Text.size() == 3) {
    if (Text[1] == '#') {
      ++Value;
    } else if (Text[1] == 'b') {
      --Value;
    } else {
      return false;
    }
    Pos = 2;
  }
  // Semitone is written before the sign check, so a false return may still have changed it.
  if (Text[Pos] < '0' || Text[Pos] > '9') return false;
  Semitone = Value + 12 * (Text[Pos] - '0');
  // "Cb0" comes to -1 and is refused, since the count starts at C0.
  return Semitone >= 0;
}

// Example: semitone 42 (F#3) gives 440 × 2^(-15/12) ≈ 185.0 Hz, and 69 (A5) gives 880 Hz.
double NoteFrequency(int Semitone) { return 440.0 * std::exp2((Semitone - 57) / 12.0); }

bool ReadSoundKey(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
                  const std::string& Value, TSoundRecipe& Recipe) {
  if (Key == "length") {
    Recipe.Length = Number(File, Line, Key, Value, 0.001, 30);
  } else if (Key == "rate") {
    // The rate is truncated to a whole number, so "44100.9" gives 44100.
    Recipe.SampleRate = static_cast<int>(Number(File, Line, Key, Value, 8000, 96000));
  } else if (Key == "peak") {
    Recipe.Peak = Number(File, Line, Key, Value, 0, 1);
  } else if (Key == "seed") {
    // The range is exactly that of uint32_t, so the cast cannot overflow; any fraction is dropped.
    Recipe.Seed = static_cast<uint32_t>(Number(File, Line, Key, Value, 0, 4294967295.0));
  } else if (Key == "echo") {
    const auto [Delay, Feedback] = Pair(File, Line, Key, Value);
    // Each half is checked under its own name, so a bad feedback is reported as "echo feedback"
    // with its line.
    Recipe.EchoDelay = Number(File, Line, "echo delay", Delay, 0, 5);
    // Render adds the feedback times the already echoed mix, so keeping it below 1 makes each
    // repeat quieter than the one before.
    Recipe.EchoFeedback = Number(File, Line, "echo feedback", Feedback, 0, 0.95);
  } else {
    return false;
  }
  return true;
}

bool ReadLayerKey(const TSourceFile& File, const TSourceLine& Line, const std::string& Key,
                  const std::string& Value, TLayer& Layer) {
  if (Key == "wave") {
    Layer.Wave = Choice<TWaveform>(File, Line, Key, Value,
                                   {{"sine", TWaveform::Sine},
                                    {"square", TWaveform::Square},
                                    {"saw", TWaveform::Saw},
                                    {"triangle", TWaveform::Triangle},
                                    {"noise", TWaveform::Noise}});
  } else if (Key == "freq") {
    Layer.Frequency = Sweep(File, Line, Key, Value);
  } else if (Key == "duty") {
    Layer.Duty = Number(File, Line, Key, Value, 0.01, 0.99);
  } else if (Key == "detune") {
    // Detune is in cents: the synth applies it as 2^(Detune/1200), so 1200 raises a layer one
    // octave.
    Layer.Detune = Number(File, Line, Key, Value, -2400, 2400);
  } else if (Key == "vibrato") {
    const auto [Depth, Rate] = Pair(File, Line, Key, Value);
    Layer.VibratoDepth = Number(File, Line, "vibrato depth", Depth, 0, 12);
    Layer.VibratoRate = Number(File, Line, "vibrato rate", Rate, 0, 100);
  } else if (Key == "start") {
    Layer.Start = Number(File, Line, Key, Value, 0, 30);
  } else if (Key == "length") {
    Layer.Length = Number(File, Line, Key, Value, 0, 30);
  } else if (Key == "attack") {
    Layer.Attack = Number(File, Line, Key, Value, 0, 30);
  } else if (Key == "decay") {
    Layer.Decay = Number(File, Line, Key, Value, 0, 30);
  } else if (Key == "sustain") {
    Layer.Sustain = Number(File, Line, Key, Value, 0, 1);
  } else if (Key == "release") {
    Layer.Release = Number(File, Line, Key, Value, 0, 30);
  } else if (Key == "curve") {
    Layer.Curve = Choice<TEnvelopeCurve>(
        File, Line, Key, Value,
        {{"linear", TEnvelopeCurve::Linear}, {"exp", TEnvelopeCurve::Exponential}});
  } else if (Key == "volume") {
    Layer.Volume = Number(File, Line, Key, Value, 0, 10);
  } else if (Key == "filter") {
    Layer.Filter = Choice<TFilterKind>(File, Line, Key, Value,
                                       {{"none", TFilterKind::None},
                                        {"lowpass", TFilterKind::LowPass},
                                        {"highpass", TFilterKind::HighPass},
                                        {"bandpass", TFilterKind::BandPass}});
  } else if (Key == "cutoff") {
    Layer.Cutoff = Sweep(File, Line, Key, Value);
  } else if (Key == "resonance") {
    Layer.Resonance = Number(File, Line, Key, Value, 0.1, 30);
  } else {
    return false;
  }
  return true;
}

void ReadLayerSection(const TSourceFile& File, const TSourceSection& Section,
                      TSoundRecipe& Recipe) {
  // The layer starts from TLayer's defaults and only the section's keys change it; a repeated key
  // overrides the earlier one.
  TLayer Layer;
  for (const TSourceLine& Line : Section.Lines) {
    std::string Key, Value;
    // SplitKeyValue fails on a line without '=' or with nothing before it.
    if (!SplitKeyValue(Line.Text, Key, Value)) File.Fail(Line.Number, "expected 'key = value'");
    if (!ReadLayerKey(File, Line, Key, Value, Layer)) {
      File.Fail(Line.Number, Format("unknown layer key '%s'", Key.c_str()));
    }
  }
  // The layer is added only after every line was read, since any bad line throws first.
  Recipe.Layers.push_back(Layer);
}

TSoundRecipe ReadSoundRecipe(const TSourceFile& File) {
  TSoundRecipe Recipe;
  TLayer First;
  bool HasFirst = false;
  // front() always exists, because Parse creates the top section even for an empty file.
  const TSourceSection& Top = File.Sections().front();
  for (const TSourceLine& Line : Top.Lines) {
    std::string Key, Value;
    if (!SplitKeyValue(Line.Text, Key, Value)) File.Fail(Line.Number, "expected 'key = value'");
    // Sound keys are tried first, so a top-level "length" always sets the sound's length; only a
    // "[layer]" section can give a layer its own length.
    if (ReadSoundKey(File, Line, Key, Value, Recipe)) continue;
    if (!ReadLayerKey(File, Line, Key, Value, First)) {
      File.Fail(Line.Number, Format("unknown key '%s'", Key.c_str()));
    }
    // Only a line that set a layer key creates the implicit first layer.
    HasFirst = true;
  }
  if (HasFirst) Recipe.Layers.push_back(First);
  for (size_t I = 1; I < File.Sections().size(); ++I) {
    const TSourceSection& Section = File.Sections()[I];
    // The header must be exactly "layer", so "[layer bass]" is refused as unknown.
    if (Section.Header != "layer") {
      File.Fail(Section.Number, Format("unknown section [%s]", Section.Header.c_str()));
    }
    ReadLayerSection(File, Section, Recipe);
  }
  if (Recipe.Layers.empty()) File.Fail(1, "the sound has no layer");
  return Recipe;
}

}  // namespace zendrik
