/*
 * Checks the synthesizer and the WAVE writer against values worked out by hand: header bytes, a
 * sine's exact samples and its fade, PCM rounding, seeded noise, layer timing, envelope levels,
 * filters, sweeps, loop fitting and echo. Most renders use 8000 Hz, so times turn into sample
 * indexes simply (0.25 s = 2000 samples).
 */
#include "synth/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "synth/WaveFile.h"

namespace zendrik {
namespace {

TSoundRecipe OneLayer(TLayer Layer, double Length, int Rate = 8000) {
  TSoundRecipe Recipe;
  Recipe.SampleRate = Rate;
  Recipe.Length = Length;
  Recipe.Layers = {Layer};
  return Recipe;
}

// With no attack and no release the layer is at full level from its first sample to its last, so
// the samples can be predicted exactly.
TLayer Steady(TWaveform Wave, double Hz) {
  TLayer Layer;
  Layer.Wave = Wave;
  Layer.Frequency = TSweep::Constant(Hz);
  Layer.Attack = 0;
  Layer.Release = 0;
  return Layer;
}

// Root mean square of the samples from index From onward. Skipping a start lets a filter settle
// first; From must be below the size.
double Rms(const std::vector<float>& Samples, size_t From = 0) {
  double Sum = 0;
  for (size_t I = From; I < Samples.size(); ++I) Sum += Samples[I] * Samples[I];
  return std::sqrt(Sum / static_cast<double>(Samples.size() - From));
}

uint32_t Read32(const std::string& S, size_t At) {
  uint32_t V = 0;
  std::memcpy(&V, S.data() + At, 4);
  return V;
}

uint16_t Read16(const std::string& S, size_t At) {
  uint16_t V = 0;
  std::memcpy(&V, S.data() + At, 2);
  return V;
}

TEST(WaveFile, WritesCanonicalPcmHeaderAndLittleEndianData) {
  // Three samples make 6 data bytes after the 44-byte header. The byte rate is 22050 * 2 = 44100,
  // and -2 reads back as 0xFFFE.
  const std::string Wave = EncodeWave({0, 1, -2}, 22050);
  ASSERT_EQ(Wave.size(), 44u + 6u);
  EXPECT_EQ(Wave.substr(0, 4), "RIFF");
  EXPECT_EQ(Read32(Wave, 4), 42u);
  EXPECT_EQ(Wave.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Read32(Wave, 16), 16u);
  EXPECT_EQ(Read16(Wave, 20), 1u);  // PCM
  EXPECT_EQ(Read16(Wave, 22), 1u);  // mono
  EXPECT_EQ(Read32(Wave, 24), 22050u);
  EXPECT_EQ(Read32(Wave, 28), 44100u);
  EXPECT_EQ(Read16(Wave, 32), 2u);
  EXPECT_EQ(Read16(Wave, 34), 16u);
  EXPECT_EQ(Wave.substr(36, 4), "data");
  EXPECT_EQ(Read32(Wave, 40), 6u);
  EXPECT_EQ(Read16(Wave, 44), 0u);
  EXPECT_EQ(Read16(Wave, 46), 1u);
  EXPECT_EQ(Read16(Wave, 48), 0xFFFEu);
}

TEST(Synth, SineHasTheRecipesLengthPitchAndPeak) {
  TSoundRecipe Recipe = OneLayer(Steady(TWaveform::Sine, 1000), 0.25);
  Recipe.Peak = 0.5;
  const std::vector<float> Samples = Render(Recipe);
  // 0.25 s at 8000 Hz is 2000 samples. The 10 ms fade takes the last 80, so the first 1920 must
  // match a sine scaled to the 0.5 peak.
  ASSERT_EQ(Samples.size(), 2000u);
  for (size_t I = 0; I < 1920; ++I) {
    ASSERT_NEAR(Samples[I], 0.5 * std::sin(2 * std::numbers::pi * 1000 * I / 8000.0), 1e-6) << I;
  }
  // The last 10 ms fade to silence.
  EXPECT_EQ(Samples.back(), 0.0f);
  // Sample 1990 lies about 10 samples before the end of the 80-sample fade, so its size is at most
  // 10/80 of the 0.5 peak.
  EXPECT_LT(std::fabs(Samples[1990]), 0.5 * 10 / 80 + 1e-6);
}

TEST(Synth, Pcm16RoundsAndClips) {
  // The scale is 32768, so 0.5 becomes 16384. Values beyond ±1 clip to 32767 and -32768.
  EXPECT_EQ(ToPcm16({0.0f, 0.5f, -0.5f, 1.5f, -1.5f}),
            (std::vector<int16_t>{0, 16384, -16384, 32767, -32768}));
}

TEST(Synth, NoiseIsTheSameForTheSameSeedOnly) {
  // A draw rate equal to the 8000 Hz sample rate gives a new random value on each sample. The RMS
  // check shows the output is not silent, and a different seed must change it.
  TSoundRecipe Recipe = OneLayer(Steady(TWaveform::Noise, 8000), 0.1);
  Recipe.Seed = 7;
  const std::vector<int16_t> First = ToPcm16(Render(Recipe));
  EXPECT_EQ(ToPcm16(Render(Recipe)), First);
  EXPECT_GT(Rms(Render(Recipe)), 0.2);
  Recipe.Seed = 8;
  EXPECT_NE(ToPcm16(Render(Recipe)), First);
}

TEST(Synth, LayerSoundsOnlyBetweenItsStartAndEnd) {
  TLayer Layer = Steady(TWaveform::Square, 500);
  Layer.Start = 0.25;
  Layer.Length = 0.5;
  const std::vector<float> Samples = Render(OneLayer(Layer, 1.0));
  for (size_t I = 0; I < Samples.size(); ++I) {
    // Start 0.25 s is sample 2000, and 0.5 s later the layer ends at sample 6000. Outside that
    // range the output must be exactly zero.
    if (I < 2000 || I >= 6000) {
      ASSERT_EQ(Samples[I], 0.0f) << I;
    }
  }
  EXPECT_GT(Rms(std::vector<float>(Samples.begin() + 2000, Samples.begin() + 6000)), 0.5);
}

TEST(Synth, EnvelopeRisesDecaysToSustainAndReleases) {
  TLayer Layer = Steady(TWaveform::Square, 400);
  Layer.Attack = 0.1;
  Layer.Decay = 0.1;
  Layer.Sustain = 0.5;
  Layer.Release = 0.2;
  const std::vector<float> Samples = Render(OneLayer(Layer, 1.0));
  auto Level = [&](double Seconds) {
    // Level is the RMS over the 80 samples (10 ms) that begin at the given time.
    const auto At = static_cast<size_t>(Seconds * 8000);
    return Rms(std::vector<float>(Samples.begin() + At, Samples.begin() + At + 80));
  };
  EXPECT_LT(Level(0.0), Level(0.09));               // attack rises
  // Level(0.1) is taken at the end of the attack, where the envelope is at full level. By 0.5 s
  // the decay has settled at the sustain of 0.5.
  EXPECT_NEAR(Level(0.5) / Level(0.1), 0.5, 0.05);  // sustain is half of the peak
  // The 0.2 s release ends with the 1 s sound, so 0.9 s is half-way through it and leaves about
  // half of the sustain level.
  EXPECT_NEAR(Level(0.9) / Level(0.5), 0.5, 0.1);   // half-way through the release
  EXPECT_NEAR(Samples.back(), 0.0, 0.01);
}

TEST(Synth, LowPassRemovesHighTonesAndHighPassKeepsThem) {
  // A 100 Hz tone plus an equally strong 3 kHz tone through the filter. The
  // mix is scaled to a peak of 0.9: the 100 Hz tone alone then has an RMS of
  // 0.9/sqrt(2), the two together about 0.45.
  TLayer High = Steady(TWaveform::Sine, 3000);
  High.Filter = TFilterKind::LowPass;
  High.Cutoff = TSweep::Constant(200);
  // At 44100 Hz, Rms skips the first 4410 samples (0.1 s) so the filter has settled. Only the 3
  // kHz layer is filtered; the 100 Hz layer passes unchanged.
  TSoundRecipe Recipe = OneLayer(Steady(TWaveform::Sine, 100), 0.5, 44100);
  Recipe.Layers.push_back(High);
  EXPECT_NEAR(Rms(Render(Recipe), 4410), 0.9 / std::sqrt(2.0), 0.03);
  Recipe.Layers[1].Filter = TFilterKind::HighPass;
  // The 200 Hz high-pass passes the 3 kHz tone. The two equal sines are scaled together to a 0.9
  // peak, about 0.45 each, which gives an RMS of sqrt(2 * 0.45² / 2) = 0.45.
  EXPECT_NEAR(Rms(Render(Recipe), 4410), 0.45, 0.05);
}

TEST(Synth, SweepGlidesExponentiallyAndHolds) {
  const TSweep Sweep{880, 220, 0.5};
  EXPECT_DOUBLE_EQ(Sweep.At(0, 2), 880);
  // The glide is exponential, so half-way through the 0.5 s the value is the geometric middle of
  // 880 and 220: sqrt(880 * 220) = 440.
  EXPECT_NEAR(Sweep.At(0.25, 2), 440, 1e-9);
  EXPECT_DOUBLE_EQ(Sweep.At(1.5, 2), 220);
  const TSweep WholeLayer{100, 400, 0};
  // With Time 0 the glide spans the whole 2 s layer, so at 1 s the value is sqrt(100 * 400) = 200.
  EXPECT_NEAR(WholeLayer.At(1, 2), 200, 1e-9);
}

TEST(Synth, LoopedRenderRepeatsSeamlessly) {
  // A detuned pair of saws with vibrato and a settled low-pass: after the
  // attack, the sound must repeat every LoopSamples samples.
  TLayer Saw = Steady(TWaveform::Saw, 261.63);
  Saw.Attack = 0.02;
  Saw.VibratoDepth = 0.2;
  Saw.VibratoRate = 5.3;
  Saw.Filter = TFilterKind::LowPass;
  Saw.Cutoff = TSweep{4000, 1500, 0.05};
  TLayer Detuned = Saw;
  Detuned.Detune = 9;
  TSoundRecipe Recipe = OneLayer(Saw, 1.2, 44100);
  Recipe.Layers.push_back(Detuned);
  // 1.2 s at 44100 Hz is 52920 samples. The check compares the last 22050 samples with the 22050
  // before them, which begin at 0.2 s, after the attack and the 0.05 s cutoff sweep have ended.
  const int Loop = 22050;
  const std::vector<float> Samples = Render(Recipe, Loop);
  const size_t End = Samples.size();
  double Largest = 0;
  for (size_t I = End - Loop; I < End; ++I) {
    Largest = std::max(Largest, std::fabs(double(Samples[I]) - Samples[I - Loop]));
  }
  EXPECT_LT(Largest, 1e-3);
  // Without the fitting the same recipe does not repeat.
  const std::vector<float> Free = Render(Recipe);
  double FreeLargest = 0;
  for (size_t I = End - Loop; I < End; ++I) {
    FreeLargest = std::max(FreeLargest, std::fabs(double(Free[I]) - Free[I - Loop]));
  }
  EXPECT_GT(FreeLargest, 0.1);
}

TEST(Synth, EchoRepeatsTheSoundLater) {
  TLayer Blip = Steady(TWaveform::Sine, 1000);
  Blip.Length = 0.05;
  TSoundRecipe Recipe = OneLayer(Blip, 0.5);
  Recipe.EchoDelay = 0.2;
  Recipe.EchoFeedback = 0.5;
  const std::vector<float> Samples = Render(Recipe);
  // 0.2 s = 1600 samples later the blip comes back at half strength.
  for (size_t I = 0; I < 400; ++I) ASSERT_NEAR(Samples[1600 + I], 0.5f * Samples[I], 1e-6);
  for (size_t I = 400; I < 1600; ++I) ASSERT_EQ(Samples[I], 0.0f);
}

}  // namespace
}  // namespace zendrik
