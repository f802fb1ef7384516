/*
 * Checks the encoder in three ways. A small module built in memory is encoded, loaded in libxmp
 * through TXmpPlayer, and each field it holds is compared with what comes back. A sine tuned with
 * XMTuning is played and its pitch is measured from the rendered audio. Finally, each of Check's
 * refusals is triggered on a copy of the same module and its message is compared.
 */
#include "xmcompose/XMModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "XmpPlayer.h"

namespace zendrik {
namespace {

constexpr int kChannels = 3;

// Every field except the name and the sample keeps its TXMInstrument default.
TXMInstrument Instrument(const std::string& Name, std::vector<int16_t> Sample) {
  TXMInstrument Result;
  Result.Name = Name;
  Result.Sample = std::move(Sample);
  return Result;
}

// One second of a 441 Hz sine at 44100 Hz: exactly 100 samples a cycle.
std::vector<int16_t> Sine(size_t Count) {
  // Count may be any length. A Count that is a multiple of 100 holds whole cycles, so the end of
  // the buffer joins its start smoothly when looped.
  std::vector<int16_t> Samples(Count);
  for (size_t I = 0; I < Count; ++I) {
    Samples[I] =
        static_cast<int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * I / 100)));
  }
  return Samples;
}

// The refusal test takes a fresh copy of this module for each case, so every case changes just one
// thing in a module that is otherwise valid.
TXMModule SmallModule() {
  TXMModule Module;
  Module.Name = "test tune";
  Module.Channels = kChannels;
  Module.Speed = 5;
  Module.Tempo = 140;
  Module.Restart = 1;
  Module.Orders = {0, 1, 0};
  TXMPattern First;
  First.Rows = 16;
  First.Cells.resize(16 * kChannels);
  First.Cells[0] = {49, 1, 0x40, 0x0C, 0x20};     // C-4, instrument 1, volume 48, every field set
  First.Cells[kChannels + 2] = {61, 2, 0, 0, 0};  // row 1, channel 3: C-5, instrument 2
  // A key-off on row 8 of channel 1.
  First.Cells[8 * kChannels] = {kXMKeyOff, 0, 0, 0, 0};
  TXMPattern Second;
  Second.Rows = 32;
  Second.Cells.resize(32 * kChannels);
  Second.Cells[31 * kChannels + 1] = {0, 0, 0, 0x0F, 0x03};  // row 31: set speed 3
  Module.Patterns = {First, Second};

  TXMInstrument Lead = Instrument("lead", Sine(1000));
  Lead.LoopStart = 200;
  // The loop covers samples 200 to 1000: eight whole 100-sample cycles that end exactly at the end
  // of the sample.
  Lead.LoopLength = 800;
  Lead.Volume = 50;
  Lead.Panning = 64;
  Lead.RelativeNote = -5;
  Lead.Finetune = 37;
  Lead.VolumeEnvelope = {{0, 0}, {4, 64}, {20, 40}, {60, 0}};
  // Sustain holds at the third point, tick 20 and level 40.
  Lead.SustainPoint = 2;
  Lead.Fadeout = 512;
  // The click jumps from 32767 to -32768, so the delta coding has to wrap around and still give
  // back the same values.
  Module.Instruments = {Lead, Instrument("click", {0, 32767, -32768, 5, -5})};
  return Module;
}

TEST(XMModule, LoadsInLibxmpWithEverythingItHolds) {
  const TXMModule Source = SmallModule();
  TXmpPlayer Player(EncodeXM(Source));
  ASSERT_TRUE(Player.Loaded());
  const xmp_module& Mod = Player.Module();
  EXPECT_STREQ(Mod.name, "test tune");
  EXPECT_EQ(Mod.chn, kChannels);
  EXPECT_GE(Mod.pat, 2);  // libxmp may add a blank pattern of its own
  EXPECT_EQ(Mod.ins, 2);
  EXPECT_EQ(Mod.len, 3);
  EXPECT_EQ(Mod.rst, 1);
  EXPECT_EQ(Mod.spd, 5);
  EXPECT_EQ(Mod.bpm, 140);
  EXPECT_EQ(Mod.xxo[0], 0);
  EXPECT_EQ(Mod.xxo[1], 1);
  EXPECT_EQ(Mod.xxp[0]->rows, 16);
  EXPECT_EQ(Mod.xxp[1]->rows, 32);

  auto Event = [&](int Pattern, int Row, int Channel) {
    // libxmp keeps each channel of a pattern as a separate track, and the pattern's index list
    // gives the track for each channel.
    return Mod.xxt[Mod.xxp[Pattern]->index[Channel]]->event[Row];
  };
  const xmp_event Full = Event(0, 0, 0);
  EXPECT_EQ(Full.note, 49 + 12);  // libxmp counts notes from C-(-1)
  EXPECT_EQ(Full.ins, 1);
  // The file's volume byte 0x40 means volume 48; libxmp reports it as that volume plus 1.
  EXPECT_EQ(Full.vol, 0x40 - 0x10 + 1);
  EXPECT_EQ(Full.fxt, 0x0C);
  EXPECT_EQ(Full.fxp, 0x20);
  EXPECT_EQ(Event(0, 1, 2).note, 61 + 12);
  EXPECT_EQ(Event(0, 1, 2).ins, 2);
  EXPECT_EQ(Event(0, 1, 1).note, 0);
  EXPECT_EQ(Event(0, 8, 0).note, XMP_KEY_OFF);
  EXPECT_EQ(Event(1, 31, 1).fxt, 0x0F);
  EXPECT_EQ(Event(1, 31, 1).fxp, 3);

  const xmp_instrument& Lead = Mod.xxi[0];
  EXPECT_STREQ(Lead.name, "lead");
  ASSERT_EQ(Lead.nsm, 1);
  EXPECT_EQ(Lead.sub[0].vol, 50);
  EXPECT_EQ(Lead.sub[0].pan, 64);
  EXPECT_EQ(Lead.sub[0].xpo, -5);
  EXPECT_EQ(Lead.sub[0].fin, 37);
  EXPECT_EQ(Lead.rls, 2 * 512);  // libxmp keeps fade-outs at twice the file's scale
  ASSERT_EQ(Lead.aei.npt, 4);
  EXPECT_TRUE(Lead.aei.flg & XMP_ENVELOPE_ON);
  EXPECT_TRUE(Lead.aei.flg & XMP_ENVELOPE_SUS);
  EXPECT_EQ(Lead.aei.sus, 2);
  const int Envelope[] = {0, 0, 4, 64, 20, 40, 60, 0};
  // The data alternates tick and level for each point, in the same order as the source envelope.
  for (int I = 0; I < 8; ++I) EXPECT_EQ(Lead.aei.data[I], Envelope[I]) << I;
  EXPECT_FALSE(Mod.xxi[1].aei.flg & XMP_ENVELOPE_ON);

  // Samples come back exactly through the delta coding.
  for (int I = 0; I < 2; ++I) {
    const xmp_sample& Sample = Mod.xxs[Mod.xxi[I].sub[0].sid];
    const std::vector<int16_t>& Expected = Source.Instruments[I].Sample;
    // libxmp reports the length in samples, even though the file stores it in bytes.
    ASSERT_EQ(Sample.len, static_cast<int>(Expected.size()));
    EXPECT_TRUE(Sample.flg & XMP_SAMPLE_16BIT);
    const auto* Data = reinterpret_cast<const int16_t*>(Sample.data);
    EXPECT_EQ(std::vector<int16_t>(Data, Data + Sample.len), Expected) << I;
  }
  const xmp_sample& Looped = Mod.xxs[Lead.sub[0].sid];
  EXPECT_TRUE(Looped.flg & XMP_SAMPLE_LOOP);
  EXPECT_EQ(Looped.lps, 200);
  // The file holds 400 and 1600 bytes, which come back as sample positions 200 and 1000 =
  // LoopStart + LoopLength.
  EXPECT_EQ(Looped.lpe, 1000);
  EXPECT_FALSE(Mod.xxs[Mod.xxi[1].sub[0].sid].flg & XMP_SAMPLE_LOOP);
}

TEST(XMModule, TuningPlaysASampleAtItsTruePitch) {
  // A sample holding 441 Hz, tuned as A-4 (440 Hz), played as.
  TXMInstrument Tone = Instrument("tone", Sine(44100));
  // The loop covers the whole second, which is exactly 441 cycles, so the tone goes on without a
  // click.
  Tone.LoopLength = 44100;
  XMTuning(44100, 9, Tone.RelativeNote, Tone.Finetune);
  TXMModule Module;
  Module.Channels = 1;
  Module.Orders = {0};
  TXMPattern Pattern;
  Pattern.Rows = 64;
  Pattern.Cells.resize(64);
  // With XM's C-0 = 1, note 58 is A-4 and note 70, twelve notes higher, is A-5.
  Pattern.Cells[0].Note = 58;
  Pattern.Cells[0].Instrument = 1;
  // No instrument is given here, so this note goes on using instrument 1 from row 0 and should
  // sound an octave up, at 882 Hz.
  Pattern.Cells[32].Note = 70;
  Module.Patterns = {Pattern};
  Module.Instruments = {Tone};
  TXmpPlayer Player(EncodeXM(Module));
  ASSERT_TRUE(Player.Loaded());
  const std::vector<int16_t> Audio = Player.Render(7.0);
  // Rows last 6 ticks of 20 ms: A-4 sounds from 0 to 3.84 s, A-5 after it.
  auto Pitch = [&](double From, double To) {
    int Crossings = 0;
    const auto Begin = static_cast<size_t>(From * TXmpPlayer::kRate);
    const auto End = static_cast<size_t>(To * TXmpPlayer::kRate);
    // Counts upward zero crossings, one per cycle of the sine, so crossings per second gives the
    // frequency.
    for (size_t I = Begin + 1; I < End; ++I) Crossings += Audio[I - 1] < 0 && Audio[I] >= 0;
    return Crossings / (To - From);
  };
  // The window starts at 0.5 s, away from the note's start and from the change at 3.84 s.
  EXPECT_NEAR(Pitch(0.5, 3.5), 441, 2);
  EXPECT_NEAR(Pitch(4.0, 6.5), 882, 4);
}

TEST(XMModule, RefusesWhatTheFormatCannotHold) {
  const std::pair<void (*)(TXMModule&), const char*> Cases[] = {
      {[](TXMModule& M) { M.Channels = 33; }, "an XM module has 1 to 32 channels"},
      {[](TXMModule& M) {
         // SmallModule has only patterns 0 and 1, so 2 is out of range.
         M.Orders = {0, 2};
       },
       "order names pattern 2, which does not exist"},
      {[](TXMModule& M) { M.Restart = 3; }, "the restart position lies outside the order list"},
      {[](TXMModule& M) { M.Patterns[0].Rows = 15; },
       "a pattern's cells do not match its rows and channels"},
      {[](TXMModule& M) { M.Patterns[0].Cells[0].Instrument = 3; }, "instrument 3 does not exist"},
      {[](TXMModule& M) { M.Patterns[0].Cells[0].Note = 98; }, "note 98 is out of range"},
      {[](TXMModule& M) { M.Instruments[0].LoopLength = 801; },
       "the loop of instrument 'lead' runs past its sample"},
      {[](TXMModule& M) { M.Instruments[0].VolumeEnvelope[2].Tick = 4; },
       "instrument 'lead': the envelope must start at tick 0 and rise"},
      {[](TXMModule& M) { M.Instruments[0].SustainPoint = 4; },
       "instrument 'lead': the sustain point is not an envelope point"},
      {[](TXMModule& M) { M.Instruments[1].Sample.clear(); }, "instrument 'click' has no sample"},
  };
  // Each case must be refused with exactly Check's message. Rows of 15 leave 45 where 48 cells are
  // present; a loop of 801 from 200 runs to 1001, past 1000 samples; tick 4 repeats the previous
  // point; sustain index 4 equals the number of points.
  for (const auto& [Spoil, Message] : Cases) {
    TXMModule Module = SmallModule();
    Spoil(Module);
    try {
      EncodeXM(Module);
      ADD_FAILURE() << "accepted: " << Message;
    } catch (const EXMError& E) {
      EXPECT_EQ(std::string(E.what()), Message);
    }
  }
}

}  // namespace
}  // namespace zendrik
