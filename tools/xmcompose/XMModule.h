// FastTracker II extended modules (XM, version 1.04): the data of a module
// and its encoding. Each instrument holds one 16-bit sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Exceptions.h"

namespace zendrik {

// A module that the XM format cannot hold.
class EXMError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EXMError"; }
};

constexpr uint8_t kXMKeyOff = 97;  // notes are 1 (C-0) to 96 (B-7)

struct TXMCell {
  uint8_t Note = 0;        // 0 = none
  uint8_t Instrument = 0;  // 1-based; 0 = none
  uint8_t Volume = 0;      // volume column byte: 0x10..0x50 sets 0..64; 0 = none
  uint8_t Effect = 0;
  uint8_t Parameter = 0;

  bool Empty() const { return !Note && !Instrument && !Volume && !Effect && !Parameter; }
};

struct TXMPattern {
  int Rows = 64;
  std::vector<TXMCell> Cells;  // Rows × channels, row by row
};

struct TXMEnvelopePoint {
  uint16_t Tick = 0;
  uint8_t Level = 0;  // 0..64
};

struct TXMInstrument {
  std::string Name;
  std::vector<int16_t> Sample;
  uint32_t LoopStart = 0;   // in samples
  uint32_t LoopLength = 0;  // in samples; 0 = no loop
  uint8_t Volume = 64;
  uint8_t Panning = 128;
  int8_t RelativeNote = 0;                       // semitones above C-4 = 8363 Hz
  int8_t Finetune = 0;                           // 1/128 semitone
  std::vector<TXMEnvelopePoint> VolumeEnvelope;  // empty = none
  int SustainPoint = -1;                         // envelope point held until key off
  uint16_t Fadeout = 0;
};

struct TXMModule {
  std::string Name;
  int Channels = 4;
  int Speed = 6;            // ticks per row
  int Tempo = 125;          // BPM
  int Restart = 0;          // order played after the last one
  std::vector<int> Orders;  // pattern numbers
  std::vector<TXMPattern> Patterns;
  std::vector<TXMInstrument> Instruments;
};

// Encodes the module; EXMError names what does not fit the format.
std::string EncodeXM(const TXMModule& Module);

// The relative note and finetune under which a sample recorded at SampleRate
// sounds at its true pitch when played as C-4 + Semitones.
void XMTuning(int SampleRate, int Semitones, int8_t& RelativeNote, int8_t& Finetune);

}  // namespace zendrik
