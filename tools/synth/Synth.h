// Sound synthesis from recipes: layers of oscillators with envelopes, pitch
// and filter sweeps and vibrato, mixed, echoed and scaled to a peak level.
// Output is deterministic: noise comes from a seeded generator of our own.
#pragma once

#include <cstdint>
#include <vector>

namespace zendrik {

enum class TWaveform { Sine, Square, Saw, Triangle, Noise };
enum class TFilterKind { None, LowPass, HighPass, BandPass };
enum class TEnvelopeCurve { Linear, Exponential };

// A value that glides exponentially from From to To over Time seconds
// (Time 0: over the whole layer) and then stays at To.
struct TSweep {
  double From = 0;
  double To = 0;
  double Time = 0;

  static TSweep Constant(double Value) { return {Value, Value, 0}; }
  double At(double Seconds, double LayerLength) const;
};

struct TLayer {
  TWaveform Wave = TWaveform::Sine;
  // Hz; for noise, how often a new random value is drawn.
  TSweep Frequency = TSweep::Constant(440);
  double Duty = 0.5;        // square: share of the period spent high
  double Detune = 0;        // cents
  double VibratoDepth = 0;  // semitones
  double VibratoRate = 0;   // Hz
  double Start = 0;         // seconds after the sound's start
  double Length = 0;        // seconds; 0 = to the end of the sound
  double Attack = 0.002;    // seconds
  double Decay = 0;         // seconds
  double Sustain = 1;       // level 0..1 after the decay
  double Release = 0.01;    // seconds, at the end of the layer
  TEnvelopeCurve Curve = TEnvelopeCurve::Linear;
  double Volume = 1;
  TFilterKind Filter = TFilterKind::None;
  TSweep Cutoff = TSweep::Constant(1000);  // Hz
  double Resonance = 0.707;                // filter Q
};

struct TSoundRecipe {
  int SampleRate = 44100;
  double Length = 0.5;  // seconds
  double Peak = 0.9;    // the loudest sample is scaled to this level
  uint32_t Seed = 1;
  double EchoDelay = 0;     // seconds; 0 = no echo
  double EchoFeedback = 0;  // 0..0.95
  std::vector<TLayer> Layers;
};

// The number of samples the recipe renders.
int SampleCount(const TSoundRecipe& Recipe);

// Renders the recipe as samples in -1..1; the last 10 ms fade out. With
// LoopSamples above 0 nothing fades, and every final frequency (and vibrato
// rate) is rounded to a whole number of cycles in that many samples, so that
// a steady sound's last LoopSamples samples repeat without a seam.
std::vector<float> Render(const TSoundRecipe& Recipe, int LoopSamples = 0);

// Rounds to 16-bit signed samples, clipping at full scale.
std::vector<int16_t> ToPcm16(const std::vector<float>& Samples);

}  // namespace zendrik
