/*
 * Tests the recipe reader: note names and their frequencies, every sound and layer key of a recipe
 * text, and the exact message each kind of bad text raises, with the file name and line. It also
 * checks the failure when a source file cannot be opened.
 */
#include "synth/Recipe.h"

#include <gtest/gtest.h>

namespace zendrik {
namespace {

// Parses the text as if it came from test.sfx. Every expected error message below starts with that
// name.
TSoundRecipe Read(const std::string& Text) {
  return ReadSoundRecipe(TSourceFile::Parse(Text, "test.sfx"));
}

TEST(NoteName, ReadsLettersAccidentalsAndOctaves) {
  // Note numbers count semitones from C0, twelve per octave. A4 = 4 * 12 + 9 = 57, and Cb1 is one
  // semitone below C1 (12), so 11.
  const std::pair<const char*, int> Cases[] = {{"C0", 0},  {"C4", 48}, {"C#4", 49}, {"Db4", 49},
                                               {"A4", 57}, {"B7", 95}, {"Cb1", 11}};
  for (const auto& [Text, Semitone] : Cases) {
    int Value = -1;
    EXPECT_TRUE(ParseNoteName(Text, Value)) << Text;
    EXPECT_EQ(Value, Semitone) << Text;
  }
  // These are rejected: a missing octave, an unknown letter, lower case, an accidental with no
  // octave, an unknown accidental, octave 44, Cb0 (which would fall below C0) and a plain word.
  for (const char* Bad : {"", "C", "H4", "c4", "C#", "Cx4", "C44", "Cb0", "kick"}) {
    int Value = 0;
    EXPECT_FALSE(ParseNoteName(Bad, Value)) << Bad;
  }
  // Note 57 (A4) is exactly 440 Hz, and C4 lies nine semitones lower: 440 * 2^(-9/12) ≈ 261.6256.
  EXPECT_DOUBLE_EQ(NoteFrequency(57), 440);
  EXPECT_NEAR(NoteFrequency(48), 261.6256, 1e-4);
}

TEST(Recipe, ReadsSoundKeysAFirstLayerAndFurtherLayers) {
  // Keys before any [layer] header set both the sound and its first layer; each [layer] header
  // starts another layer. 'A5 -> A3 over 0.1' becomes a sweep from 880 to 220 Hz over 0.1 s.
  const TSoundRecipe Recipe = Read(
      "# a laser\n"
      "length = 0.3   # seconds\n"
      "rate = 22050\n"
      "peak = 0.7\n"
      "seed = 9\n"
      "echo = 0.1 0.4\n"
      "wave = square\n"
      "duty = 0.25\n"
      "freq = A5 -> A3 over 0.1\n"
      "vibrato = 0.5 6\n"
      "[layer]\n"
      "wave = noise\n"
      "freq = F#6\n"
      "start = 0.05\n"
      "length = 0.1\n"
      "attack = 0\n"
      "decay = 0.08\n"
      "sustain = 0.2\n"
      "release = 0.02\n"
      "curve = exp\n"
      "volume = 0.5\n"
      "filter = bandpass\n"
      "cutoff = 3000 -> 500\n"
      "resonance = 2\n"
      "detune = -10\n");
  EXPECT_EQ(Recipe.SampleRate, 22050);
  EXPECT_DOUBLE_EQ(Recipe.Length, 0.3);
  EXPECT_DOUBLE_EQ(Recipe.Peak, 0.7);
  EXPECT_EQ(Recipe.Seed, 9u);
  EXPECT_DOUBLE_EQ(Recipe.EchoDelay, 0.1);
  EXPECT_DOUBLE_EQ(Recipe.EchoFeedback, 0.4);
  ASSERT_EQ(Recipe.Layers.size(), 2u);
  const TLayer& Laser = Recipe.Layers[0];
  EXPECT_EQ(Laser.Wave, TWaveform::Square);
  EXPECT_DOUBLE_EQ(Laser.Duty, 0.25);
  EXPECT_DOUBLE_EQ(Laser.Frequency.From, 880);
  EXPECT_DOUBLE_EQ(Laser.Frequency.To, 220);
  EXPECT_DOUBLE_EQ(Laser.Frequency.Time, 0.1);
  EXPECT_DOUBLE_EQ(Laser.VibratoDepth, 0.5);
  EXPECT_DOUBLE_EQ(Laser.VibratoRate, 6);
  const TLayer& Hiss = Recipe.Layers[1];
  EXPECT_EQ(Hiss.Wave, TWaveform::Noise);
  // F#6 is note 78, 21 semitones above A4: 440 * 2^(21/12) ≈ 1479.98 Hz. A single note gives a
  // sweep whose From equals its To.
  EXPECT_NEAR(Hiss.Frequency.From, 1479.98, 0.01);
  EXPECT_EQ(Hiss.Frequency.From, Hiss.Frequency.To);
  EXPECT_DOUBLE_EQ(Hiss.Start, 0.05);
  EXPECT_DOUBLE_EQ(Hiss.Length, 0.1);
  EXPECT_DOUBLE_EQ(Hiss.Attack, 0);
  EXPECT_DOUBLE_EQ(Hiss.Decay, 0.08);
  EXPECT_DOUBLE_EQ(Hiss.Sustain, 0.2);
  EXPECT_DOUBLE_EQ(Hiss.Release, 0.02);
  EXPECT_EQ(Hiss.Curve, TEnvelopeCurve::Exponential);
  EXPECT_DOUBLE_EQ(Hiss.Volume, 0.5);
  EXPECT_EQ(Hiss.Filter, TFilterKind::BandPass);
  EXPECT_DOUBLE_EQ(Hiss.Cutoff.From, 3000);
  EXPECT_DOUBLE_EQ(Hiss.Cutoff.To, 500);
  EXPECT_DOUBLE_EQ(Hiss.Resonance, 2);
  EXPECT_DOUBLE_EQ(Hiss.Detune, -10);
}

TEST(Recipe, RejectsBadTextNamingTheLine) {
  const std::pair<const char*, const char*> Cases[] = {
      {"wave = sine\nvolume = loud\n", "test.sfx:2: volume: 'loud' is not a number"},
      {"wave = sine\npeak = 2\n", "test.sfx:2: peak must lie between 0 and 1"},
      {"wave = organ\n",
       "test.sfx:1: wave: 'organ' is not one of sine, square, saw, triangle, noise"},
      {"wave = sine\ncolour = red\n", "test.sfx:2: unknown key 'colour'"},
      {"wave = sine\njust words\n", "test.sfx:2: expected 'key = value'"},
      {"wave = sine\n[layer\n", "test.sfx:2: a section header must end with ']'"},
      {"wave = sine\n[pattern]\n", "test.sfx:2: unknown section [pattern]"},
      {"[layer]\nlength = 1\nrate = 8000\n", "test.sfx:3: unknown layer key 'rate'"},
      {"freq = 440 -> \n", "test.sfx:1: freq: value missing after '->'"},
      {"freq = 440 to 880\n", "test.sfx:1: freq: unexpected 'to' (write: from -> to over seconds)"},
      {"vibrato = 1\n", "test.sfx:1: vibrato takes two numbers"},
      {"length = 1\n", "test.sfx:1: the sound has no layer"},
  };
  // Each case must throw ESourceError with exactly the given message; a text that reads without
  // error counts as a failure.
  for (const auto& [Text, Message] : Cases) {
    try {
      Read(Text);
      ADD_FAILURE() << "accepted: " << Text;
    } catch (const ESourceError& E) {
      EXPECT_EQ(std::string(E.what()), Message);
    }
  }
}

TEST(SourceFile, MissingFileFailsClearly) {
  // A path that cannot be opened throws EFOpenError.
  EXPECT_THROW(TSourceFile::Load("/nonexistent/none.sfx"), EFOpenError);
}

}  // namespace
}  // namespace zendrik
