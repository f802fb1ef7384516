/*
 * Renders a TSoundRecipe into samples. Render sizes a mix buffer by SampleCount and adds each
 * layer through RenderLayer. It then applies the echo, a short closing fade for one-shot sounds,
 * and scaling to the recipe's peak. RenderLayer runs one oscillator or noise source per sample:
 * sweep, detune and vibrato set its frequency, and an optional filter and the envelope shape its
 * output. When LoopSamples is positive, frequencies are fitted to the loop so that it repeats
 * without a jump. Each layer gets its own TNoise and TFilter, so layers share nothing but the mix.
 */
#include "synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zendrik {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// xorshift32: the same noise on every machine and library, unlike the
// distributions of <random>.
class TNoise {
 public:
  // Seed and layer index are mixed so that the layers of one recipe draw different noise. A zero
  // state would stay zero forever, hence the replacement by 1.
  TNoise(uint32_t Seed, size_t Layer) : state_(Seed * 2654435761u ^ (Layer + 1) * 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;
  }
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits divided by 2^23 give a value in [-1, 1).
    return static_cast<double>(state_ >> 8) / (1 << 23) - 1.0;
  }

 private:
  uint32_t state_;
};

// Smooths the jump of a saw or square edge over one sample, which keeps high
// notes free of the worst aliasing.
double PolyBlep(double Phase, double Step) {
  // At a step of half a cycle or more no correction is applied.
  if (Step <= 0 || Step >= 0.5) return 0;
  if (Phase < Step) {
    const double T = Phase / Step;
    return T + T - T * T - 1;
  }
  if (Phase > 1 - Step) {
    const double T = (Phase - 1) / Step;
    return T * T + T + T + 1;
  }
  return 0;
}

double Oscillator(const TLayer& Layer, double Phase, double Step) {
  switch (Layer.Wave) {
    case TWaveform::Sine:
      return std::sin(kTwoPi * Phase);
    case TWaveform::Square: {
      // Falling is the phase measured from the falling edge at Duty: with Duty 0.25, a Phase of
      // 0.25 gives 0.
      const double Falling = std::fmod(Phase + 1 - Layer.Duty, 1.0);
      return (Phase < Layer.Duty ? 1.0 : -1.0) + PolyBlep(Phase, Step) - PolyBlep(Falling, Step);
    }
    case TWaveform::Saw:
      return 2 * Phase - 1 - PolyBlep(Phase, Step);
    case TWaveform::Triangle:
      return 4 * std::fabs(Phase - 0.5) - 1;
    case TWaveform::Noise:
      break;
  }
  return 0;
}

double Shape(double X, TEnvelopeCurve Curve) {
  return Curve == TEnvelopeCurve::Exponential ? X * X * X : X;
}

double Envelope(const TLayer& Layer, double T, double Length) {
  double Level = Layer.Sustain;
  if (T < Layer.Attack) {
    // Attack rises linearly whatever the curve. A zero Attack or Decay skips its branch, so
    // neither divides by zero.
    Level = T / Layer.Attack;
  } else if (T < Layer.Attack + Layer.Decay) {
    const double Falling = 1 - (T - Layer.Attack) / Layer.Decay;
    // Example: with Sustain 0.5, halfway through the decay gives 0.75 when linear and 0.5 + 0.5 ×
    // 0.125 = 0.5625 when exponential.
    Level = Layer.Sustain + (1 - Layer.Sustain) * Shape(Falling, Layer.Curve);
  }
  if (Layer.Release > 0 && T > Length - Layer.Release) {
    // The release scales whatever level applies, reaching 0 at Length.
    Level *= Shape(std::max(0.0, (Length - T) / Layer.Release), Layer.Curve);
  }
  return Level;
}

// Topology-preserving state-variable filter: stays stable while its cutoff
// sweeps sample by sample.
class TFilter {
 public:
  double Process(TFilterKind Kind, double Input, double Cutoff, double Q, int SampleRate) {
    // The clamp keeps tan() finite below Nyquist. A Q under 0.05 is raised so that K stays at most
    // 20.
    const double Limited = std::clamp(Cutoff, 10.0, 0.49 * SampleRate);
    const double G = std::tan(std::numbers::pi * Limited / SampleRate);
    const double K = 1 / std::max(Q, 0.05);
    const double A1 = 1 / (1 + G * (G + K));
    const double A2 = G * A1;
    const double A3 = G * A2;
    const double V3 = Input - ic2_;
    const double V1 = A1 * ic1_ + A2 * V3;
    const double V2 = ic2_ + A2 * ic1_ + A3 * V3;
    // ic1_ and ic2_ carry the filter's state from one sample to the next, which is why each layer
    // needs its own TFilter.
    ic1_ = 2 * V1 - ic1_;
    ic2_ = 2 * V2 - ic2_;
    switch (Kind) {
      case TFilterKind::LowPass:
        return V2;
      case TFilterKind::HighPass:
        return Input - K * V1 - V2;
      case TFilterKind::BandPass:
        return V1;
      case TFilterKind::None:
        break;
    }
    return Input;
  }

 private:
  double ic1_ = 0;
  double ic2_ = 0;
};

// The nearest frequency that fits a whole number (at least one) of cycles
// into LoopSamples.
double FitToLoop(double Frequency, int LoopSamples, int SampleRate) {
  const double Cycle = static_cast<double>(SampleRate) / LoopSamples;
  // Example: a 22050-sample loop at 44100 Hz fits multiples of 2 Hz, so 441 Hz becomes 442 Hz
  // (220.5 rounds to 221). Anything lower still becomes one whole cycle.
  return std::max(1.0, std::round(Frequency / Cycle)) * Cycle;
}

void RenderLayer(const TSoundRecipe& Recipe, size_t Index, int LoopSamples,
                 std::vector<double>& Mix) {
  const TLayer& Layer = Recipe.Layers[Index];
  const double Rate = Recipe.SampleRate;
  // A layer length of 0 means from the layer's start to the sound's end.
  const double Length = Layer.Length > 0 ? Layer.Length : Recipe.Length - Layer.Start;
  const auto First = static_cast<long>(std::lround(Layer.Start * Rate));
  const long Count = std::min(static_cast<long>(std::lround(Length * Rate)),
                              static_cast<long>(Mix.size()) - First);
  if (First < 0 || Count <= 0) return;

  TSweep Frequency = Layer.Frequency;
  const double DetuneFactor = std::exp2(Layer.Detune / 1200);
  double VibratoRate = Layer.VibratoRate;
  if (LoopSamples > 0 && Layer.Wave != TWaveform::Noise && Frequency.To > 0) {
    const double Final = Frequency.To * DetuneFactor;
    // One factor scales the whole sweep, so its end frequency fits the loop and its shape is kept.
    const double Fit = FitToLoop(Final, LoopSamples, Recipe.SampleRate) / Final;
    Frequency.From *= Fit;
    Frequency.To *= Fit;
  }
  if (LoopSamples > 0 && VibratoRate > 0) {
    VibratoRate = FitToLoop(VibratoRate, LoopSamples, Recipe.SampleRate);
  }
  // Vibrato swings the frequency evenly around its centre, so a whole number
  // of vibrato cycles keeps the oscillator's phase on its loop as well.
  const double VibratoSwing = std::exp2(Layer.VibratoDepth / 12) - 1;

  TNoise Noise(Recipe.Seed, Index);
  TFilter Filter;
  double Phase = 0;
  double NoiseValue = Noise.Next();
  for (long I = 0; I < Count; ++I) {
    const double T = I / Rate;
    double Hz = Frequency.At(T, Length) * DetuneFactor;
    if (VibratoSwing != 0 && VibratoRate > 0) {
      Hz *= 1 + VibratoSwing * std::sin(kTwoPi * VibratoRate * T);
    }
    const double Step = std::max(0.0, Hz / Rate);
    double Value;
    if (Layer.Wave == TWaveform::Noise) {
      // Noise holds a value and draws a new one each time the phase wraps, so Hz sets how often it
      // changes.
      if (Step >= 1 || Phase + Step >= 1) NoiseValue = Noise.Next();
      Value = NoiseValue;
    } else {
      Value = Oscillator(Layer, Phase, Step);
    }
    Phase += Step;
    // floor keeps the phase in [0, 1) even when Step exceeds 1.
    Phase -= std::floor(Phase);
    if (Layer.Filter != TFilterKind::None) {
      Value = Filter.Process(Layer.Filter, Value, Layer.Cutoff.At(T, Length), Layer.Resonance,
                             Recipe.SampleRate);
    }
    Mix[First + I] += Value * Envelope(Layer, T, Length) * Layer.Volume;
  }
}

}  // namespace

double TSweep::At(double Seconds, double LayerLength) const {
  if (From == To) return To;
  const double Span = Time > 0 ? Time : LayerLength;
  const double X = Span > 0 ? std::clamp(Seconds / Span, 0.0, 1.0) : 1.0;
  // With both ends positive the glide is exponential: 220 to 880 over 1 s gives 440 at 0.5 s.
  // Otherwise it is a straight line.
  if (From > 0 && To > 0) return From * std::pow(To / From, X);
  return From + (To - From) * X;
}

int SampleCount(const TSoundRecipe& Recipe) {
  // At least one sample, even for a length near zero.
  return std::max(1, static_cast<int>(std::lround(Recipe.Length * Recipe.SampleRate)));
}

std::vector<float> Render(const TSoundRecipe& Recipe, int LoopSamples) {
  std::vector<double> Mix(SampleCount(Recipe), 0.0);
  for (size_t I = 0; I < Recipe.Layers.size(); ++I) RenderLayer(Recipe, I, LoopSamples, Mix);

  const auto Delay = static_cast<size_t>(std::lround(Recipe.EchoDelay * Recipe.SampleRate));
  if (Delay > 0 && Recipe.EchoFeedback > 0) {
    // The loop reads samples it has already echoed, so each repeat returns Delay samples later,
    // weakened by EchoFeedback again.
    for (size_t I = Delay; I < Mix.size(); ++I) Mix[I] += Recipe.EchoFeedback * Mix[I - Delay];
  }

  // A one-shot sound ends at silence, so that an echo tail or a layer still
  // sounding at the end does not click when the sound is cut off.
  if (LoopSamples == 0) {
    // SampleRate / 100 is 10 ms, or 441 samples at 44100 Hz; the last sample is multiplied by 0.
    const auto Fade = std::min(Mix.size(), static_cast<size_t>(Recipe.SampleRate / 100));
    for (size_t I = 0; I < Fade; ++I) Mix[Mix.size() - 1 - I] *= static_cast<double>(I) / Fade;
  }

  double Loudest = 0;
  for (double V : Mix) Loudest = std::max(Loudest, std::fabs(V));
  // A silent mix stays silent instead of dividing by zero.
  const double Gain = Loudest > 0 ? Recipe.Peak / Loudest : 0;
  std::vector<float> Samples(Mix.size());
  for (size_t I = 0; I < Mix.size(); ++I) Samples[I] = static_cast<float>(Mix[I] * Gain);
  return Samples;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& Samples) {
  std::vector<int16_t> Pcm(Samples.size());
  for (size_t I = 0; I < Samples.size(); ++I) {
    // 1.0 becomes 32767 and -1.0 becomes -32767; only values below -1 reach -32768.
    const double Scaled = std::clamp(static_cast<double>(Samples[I]) * 32767.0, -32768.0, 32767.0);
    Pcm[I] = static_cast<int16_t>(std::lround(Scaled));
  }
  return Pcm;
}

}  // namespace zendrik
