/*
 * Turns a TXMModule into the bytes of an XM 1.04 file. EncodeXM first runs Check, which throws
 * EXMError on the first value the format cannot hold, and then writes three things in order
 * through one TWriter: the fixed header with its 256-entry order table, every pattern, then every
 * instrument with its one sample. WritePattern packs cells into a second writer so that it can put
 * the packed length in front of them. XMTuning is separate and only computes the relative note and
 * finetune that an instrument needs to sound at its true pitch.
 */
#include "xmcompose/XMModule.h"

#include <cmath>

namespace zendrik {

namespace {

// Builds the file in a string, little-endian: Word(0x0104) appends 0x04 then 0x01, and Long writes
// its low word first.
class TWriter {
 public:
  void Byte(int Value) { out_ += static_cast<char>(Value & 0xFF); }
  void Word(int Value) {
    Byte(Value);
    Byte(Value >> 8);
  }
  void Long(uint32_t Value) {
    Word(static_cast<int>(Value & 0xFFFF));
    Word(static_cast<int>(Value >> 16));
  }
  // Zero-padded to Size; longer text is cut.
  void Text(const std::string& Value, size_t Size) {
    // A char above 0x7F becomes a negative int here, and Byte's mask keeps its low 8 bits.
    for (size_t I = 0; I < Size; ++I) Byte(I < Value.size() ? Value[I] : 0);
  }
  // Appends zeros until Size bytes lie past Start; if they are already there, it writes nothing.
  void PadTo(size_t Start, size_t Size) {
    while (out_.size() < Start + Size) Byte(0);
  }
  size_t Size() const { return out_.size(); }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

// The instrument header's length, counting its own 4-byte length field; WriteInstrument fills it
// with zeros up to this size.
constexpr int kInstrumentHeaderSize = 263;
constexpr int kSampleHeaderSize = 40;
constexpr int kMaxEnvelopePoints = 12;

// Because this is marked noreturn, each test in Check can fail in one line with no else branch
// after it.
[[noreturn]] void Fail(const std::string& Message) { throw EXMError(Message); }

// Checks run in this order and the first problem found is the one reported, so a module with
// several faults names only the earliest.
void Check(const TXMModule& Module) {
  if (Module.Channels < 1 || Module.Channels > 32) Fail("an XM module has 1 to 32 channels");
  // Orders are written as single bytes in a 256-entry table, so there can be at most 256 of them,
  // and each value must fit in 0..255.
  if (Module.Orders.empty() || Module.Orders.size() > 256) Fail("an XM module has 1 to 256 orders");
  if (Module.Patterns.empty() || Module.Patterns.size() > 256) {
    Fail("an XM module has 1 to 256 patterns");
  }
  if (Module.Instruments.size() > 128) Fail("an XM module has at most 128 instruments");
  if (Module.Restart < 0 || Module.Restart >= static_cast<int>(Module.Orders.size())) {
    Fail("the restart position lies outside the order list");
  }
  if (Module.Speed < 1 || Module.Speed > 31 || Module.Tempo < 32 || Module.Tempo > 255) {
    Fail("speed must lie in 1..31 and tempo in 32..255");
  }
  for (int Order : Module.Orders) {
    if (Order < 0 || Order >= static_cast<int>(Module.Patterns.size())) {
      Fail(Format("order names pattern %d, which does not exist", Order));
    }
  }
  for (const TXMPattern& Pattern : Module.Patterns) {
    if (Pattern.Rows < 1 || Pattern.Rows > 256) Fail("a pattern has 1 to 256 rows");
    // The cells must fill the pattern exactly, row by row; for example, 16 rows times 3 channels
    // needs 48 cells.
    if (Pattern.Cells.size() != static_cast<size_t>(Pattern.Rows * Module.Channels)) {
      Fail("a pattern's cells do not match its rows and channels");
    }
    for (const TXMCell& Cell : Pattern.Cells) {
      if (Cell.Note > kXMKeyOff) Fail(Format("note %d is out of range", Cell.Note));
      // Instrument numbers are 1-based and 0 means none, so the value may equal the count but not
      // exceed it.
      if (Cell.Instrument > Module.Instruments.size()) {
        Fail(Format("instrument %d does not exist", Cell.Instrument));
      }
    }
  }
  for (const TXMInstrument& Instrument : Module.Instruments) {
    const char* Name = Instrument.Name.c_str();
    if (Instrument.Sample.empty()) Fail(Format("instrument '%s' has no sample", Name));
    // The sample length is written as a 32-bit byte count at two bytes per sample, so this cap
    // keeps that count below 2^31.
    if (Instrument.Sample.size() > 0x7FFFFFFF / 2)
      Fail(Format("instrument '%s' is too long", Name));
    // The sum is done in 64 bits so that two large uint32 values cannot wrap around and pass the
    // check.
    if (Instrument.LoopLength > 0 &&
        static_cast<uint64_t>(Instrument.LoopStart) + Instrument.LoopLength >
            Instrument.Sample.size()) {
      Fail(Format("the loop of instrument '%s' runs past its sample", Name));
    }
    if (Instrument.Volume > 64) Fail(Format("instrument '%s': volume above 64", Name));
    const auto& Envelope = Instrument.VolumeEnvelope;
    if (Envelope.size() > kMaxEnvelopePoints) {
      Fail(Format("instrument '%s': more than 12 envelope points", Name));
    }
    for (size_t I = 0; I < Envelope.size(); ++I) {
      if (Envelope[I].Level > 64) Fail(Format("instrument '%s': envelope level above 64", Name));
      // The first point must sit at tick 0 and each later tick must be strictly greater; two equal
      // ticks fail.
      if (I == 0 ? Envelope[I].Tick != 0 : Envelope[I].Tick <= Envelope[I - 1].Tick) {
        Fail(Format("instrument '%s': the envelope must start at tick 0 and rise", Name));
      }
    }
    // A negative SustainPoint means there is no sustain and passes this check; any index up to the
    // last point is accepted.
    if (Instrument.SustainPoint >= static_cast<int>(Envelope.size())) {
      Fail(Format("instrument '%s': the sustain point is not an envelope point", Name));
    }
  }
}

// Packs the cells in XM's compressed form. Mask bit 0 is the note, bit 1 the instrument, bit 2 the
// volume, bit 3 the effect and bit 4 the parameter. An empty cell costs one byte, 0x80; the cell
// {61, 2, 0, 0, 0} becomes 0x83, 61, 2.
void WritePattern(TWriter& W, const TXMPattern& Pattern) {
  TWriter Packed;
  for (const TXMCell& Cell : Pattern.Cells) {
    const int Fields[] = {Cell.Note, Cell.Instrument, Cell.Volume, Cell.Effect, Cell.Parameter};
    bool All = true;
    int Mask = 0;
    for (int I = 0; I < 5; ++I) {
      if (Fields[I]) {
        Mask |= 1 << I;
      } else {
        All = false;
      }
    }
    // A cell with every field set is stored plainly; otherwise a byte with
    // the high bit set says which fields follow.
    if (!All) Packed.Byte(0x80 | Mask);
    for (int I = 0; I < 5; ++I) {
      if (Fields[I]) Packed.Byte(Fields[I]);
    }
  }
  // The packed length goes into a 16-bit word below, so a longer pattern cannot be stored.
  if (Packed.Size() > 0xFFFF) Fail("a pattern holds too much to pack");
  // The 9 bytes are this 4-byte length, the packing type, the row count and the packed size.
  W.Long(9);  // pattern header length
  W.Byte(0);  // packing type
  W.Word(Pattern.Rows);
  W.Word(static_cast<int>(Packed.Size()));
  W.Out() += Packed.Out();
}

// XM lets an instrument hold several samples, but this writes exactly one and maps all 96 notes to
// it.
void WriteInstrument(TWriter& W, const TXMInstrument& Instrument) {
  const size_t Start = W.Size();
  W.Long(kInstrumentHeaderSize);
  W.Text(Instrument.Name, 22);
  W.Byte(0);  // type
  W.Word(1);  // samples
  W.Long(kSampleHeaderSize);
  for (int Note = 0; Note < 96; ++Note) W.Byte(0);  // every note plays sample 0
  const auto& Envelope = Instrument.VolumeEnvelope;
  for (int I = 0; I < kMaxEnvelopePoints; ++I) {
    const bool Used = I < static_cast<int>(Envelope.size());
    W.Word(Used ? Envelope[I].Tick : 0);
    W.Word(Used ? Envelope[I].Level : 0);
  }
  for (int I = 0; I < kMaxEnvelopePoints * 2; ++I) W.Word(0);  // no panning envelope
  // The flags byte below turns the envelope on only when it has points, and adds sustain (bit 2)
  // only when SustainPoint is not negative. With no sustain, the sustain index is written as 0 and
  // ignored.
  W.Byte(static_cast<int>(Envelope.size()));
  W.Byte(0);  // panning points
  W.Byte(std::max(Instrument.SustainPoint, 0));
  W.Byte(0);  // volume loop start
  W.Byte(0);  // volume loop end
  W.Byte(0);  // panning sustain, loop start, loop end
  W.Byte(0);
  W.Byte(0);
  W.Byte((Envelope.empty() ? 0 : 1) | (Instrument.SustainPoint >= 0 ? 2 : 0));
  W.Byte(0);                              // panning type
  for (int I = 0; I < 4; ++I) W.Byte(0);  // auto-vibrato off
  W.Word(Instrument.Fadeout);
  // The fields above take 241 bytes, so this adds the 22 reserved zero bytes that bring the header
  // up to 263.
  W.PadTo(Start, kInstrumentHeaderSize);

  const bool Looped = Instrument.LoopLength > 0;
  // The length, loop start and loop length are written in bytes, so each sample count is doubled
  // for 16-bit data.
  W.Long(static_cast<uint32_t>(Instrument.Sample.size() * 2));
  W.Long(Looped ? Instrument.LoopStart * 2 : 0);
  W.Long(Looped ? Instrument.LoopLength * 2 : 0);
  W.Byte(Instrument.Volume);
  W.Byte(Instrument.Finetune);
  // The lengths above, the six single bytes and the 22-byte name add up to the 40 bytes in
  // kSampleHeaderSize.
  W.Byte(0x10 | (Looped ? 1 : 0));  // 16-bit, forward loop
  W.Byte(Instrument.Panning);
  W.Byte(Instrument.RelativeNote);
  W.Byte(0);
  W.Text(Instrument.Name, 22);

  // Samples are stored as differences from the previous sample.
  int16_t Previous = 0;
  for (int16_t Sample : Instrument.Sample) {
    // The subtraction may go negative or past 16 bits, but Word keeps only the low 16 bits, so it
    // wraps modulo 65536. For example, going from 32767 to -32768 stores 0x8000 - 0x7FFF = 1, and
    // a reader that adds the deltas back gets -32768.
    W.Word(static_cast<uint16_t>(Sample) - static_cast<uint16_t>(Previous));
    Previous = Sample;
  }
}

}  // namespace

// The field order follows the XM layout: the header, then every pattern in order, then every
// instrument in order.
std::string EncodeXM(const TXMModule& Module) {
  Check(Module);
  TWriter W;
  W.Out() += "Extended Module: ";
  W.Text(Module.Name, 20);
  W.Byte(0x1A);
  W.Text("Zendrik xmcompose", 20);
  W.Word(0x0104);
  // The 276 bytes are this 4-byte field, the eight 2-byte words that follow it, and the 256-byte
  // order table.
  W.Long(276);  // header size from here on
  W.Word(static_cast<int>(Module.Orders.size()));
  W.Word(Module.Restart);
  W.Word(Module.Channels);
  W.Word(static_cast<int>(Module.Patterns.size()));
  W.Word(static_cast<int>(Module.Instruments.size()));
  W.Word(1);  // linear frequency table
  W.Word(Module.Speed);
  W.Word(Module.Tempo);
  for (int I = 0; I < 256; ++I) {
    // Unused order slots are filled with 0, and the order count written above tells a player where
    // the real list ends.
    W.Byte(I < static_cast<int>(Module.Orders.size()) ? Module.Orders[I] : 0);
  }
  for (const TXMPattern& Pattern : Module.Patterns) WritePattern(W, Pattern);
  for (const TXMInstrument& Instrument : Module.Instruments) WriteInstrument(W, Instrument);
  return W.Out();
}

// Finds how far the sample's rate lies from 8363 Hz in semitones, then subtracts the note it
// should play at. The result is split into whole semitones and 128ths of a semitone. For 44100 Hz
// and 9 semitones, 12·log2(5.2732) is about 28.784; minus 9 that is 19.784, so RelativeNote is 19
// and Finetune is round(0.784·128) = 100.
void XMTuning(int SampleRate, int Semitones, int8_t& RelativeNote, int8_t& Finetune) {
  const double Offset = 12 * std::log2(SampleRate / 8363.0) - Semitones;
  int Whole = static_cast<int>(std::floor(Offset));
  int Fine = static_cast<int>(std::lround((Offset - Whole) * 128));
  // A fraction just under 1 can round up to 128, which does not fit a finetune; it is carried into
  // the whole semitone so that Finetune stays in 0..127.
  if (Fine == 128) {
    ++Whole;
    Fine = 0;
  }
  // Throws when the whole-semitone shift falls outside -96..95.
  if (Whole < -96 || Whole > 95) throw EXMError("the sample cannot be tuned to that note");
  RelativeNote = static_cast<int8_t>(Whole);
  Finetune = static_cast<int8_t>(Fine);
}

}  // namespace zendrik
