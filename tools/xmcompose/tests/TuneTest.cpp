/*
 * Checks the tune compiler in two ways. One test compiles a tune that uses most of the notation
 * and checks the module that results: header fields, instruments, how riffs are expanded and where
 * each cell lands. The other test feeds a table of bad texts and requires each one to throw
 * ESourceError with an exact "file:line: message" text.
 */
#include "xmcompose/Tune.h"

#include <gtest/gtest.h>

namespace zendrik {
namespace {

// Both patterns have bass on channel 1 and kick on channel 2 or 3. Intro uses a step of 2, and
// verse nests one riff inside another and adds a second line for channel 1.
const char* const kTune = R"(
name = test
channels = 3
speed = 4
bpm = 150
order = intro verse intro
restart = 1

[instrument bass]
root = C2
loop = 0.05
length = 0.2
rate = 22050
wave = saw
freq = C2
envelope = 0:64 10:32* 30:0
fadeout = 300
volume = 40
pan = -1

[instrument kick]
note = D4
length = 0.1
wave = sine
freq = 150 -> 50
[layer]
wave = noise
length = 0.02

[riffs]
walk-up = C2 E2 G2
twice = ($walk-up+2 .)*2

[pattern intro]
rows = 16
step = 2
1 bass: $walk-up | -
2: kick . kick@32 .{F03}

[pattern verse]
1 bass: $twice-12
1 bass: Bb3@64{037}
3: kick
)";

// Every text is named test.tune, which is why each expected error begins with "test.tune:".
TXMModule Compile(const std::string& Text) {
  return CompileTune(TSourceFile::Parse(Text, "test.tune"));
}

TEST(Tune, CompilesHeaderInstrumentsRiffsAndPatterns) {
  const TXMModule Module = Compile(kTune);
  EXPECT_EQ(Module.Name, "test");
  EXPECT_EQ(Module.Channels, 3);
  EXPECT_EQ(Module.Speed, 4);
  EXPECT_EQ(Module.Tempo, 150);
  EXPECT_EQ(Module.Orders, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Module.Restart, 1);
  ASSERT_EQ(Module.Instruments.size(), 2u);

  const TXMInstrument& Bass = Module.Instruments[0];
  EXPECT_EQ(Bass.Name, "bass");
  // 0.2 s at 22050 Hz gives 4410 samples.
  EXPECT_EQ(Bass.Sample.size(), 4410u);
  // About 0.05 s: three whole cycles of C2 (65.41 Hz) at 22050 Hz.
  EXPECT_EQ(Bass.LoopLength, 1011u);
  // The loop runs to the end of the sample rather than starting from its beginning.
  EXPECT_EQ(Bass.LoopStart + Bass.LoopLength, Bass.Sample.size());
  int8_t Relative = 0, Fine = 0;
  XMTuning(22050, -24, Relative, Fine);  // the sample sounds C2, two octaves below C-4
  EXPECT_EQ(Bass.RelativeNote, Relative);
  EXPECT_EQ(Bass.Finetune, Fine);
  ASSERT_EQ(Bass.VolumeEnvelope.size(), 3u);
  EXPECT_EQ(Bass.VolumeEnvelope[1].Tick, 10);
  EXPECT_EQ(Bass.VolumeEnvelope[1].Level, 32);
  EXPECT_EQ(Bass.SustainPoint, 1);
  EXPECT_EQ(Bass.Fadeout, 300);
  EXPECT_EQ(Bass.Volume, 40);
  // A pan of -1 compiles to the far-left panning value, 0.
  EXPECT_EQ(Bass.Panning, 0);
  const TXMInstrument& Kick = Module.Instruments[1];
  EXPECT_EQ(Kick.Sample.size(), 4410u);  // two layers, 0.1 s at 44100 Hz
  EXPECT_EQ(Kick.LoopLength, 0u);

  // Intro: 16 rows, a step every 2 rows.
  const TXMPattern& Intro = Module.Patterns[0];
  ASSERT_EQ(Intro.Rows, 16);
  auto At = [&](const TXMPattern& P, int Row, int Channel) {
    // Channels are counted from 1 in the tune, and the test tune has 3 of them in each row.
    return P.Cells[Row * 3 + Channel - 1];
  };
  // These are semitones counted from C0 = 0, and an XM note is one more, because XM's note 1 is
  // C-0.
  const int Walk[] = {24, 28, 31};  // C2 E2 G2
  for (int I = 0; I < 3; ++I) {
    // With a step of 2, the three riff notes land on rows 0, 2 and 4, and the odd rows between
    // them stay empty.
    EXPECT_EQ(At(Intro, I * 2, 1).Note, Walk[I] + 1);
    EXPECT_EQ(At(Intro, I * 2, 1).Instrument, 1);
    EXPECT_TRUE(At(Intro, I * 2 + 1, 1).Empty());
  }
  // The '-' after the riff becomes a key-off on row 6, with no instrument in the cell.
  EXPECT_EQ(At(Intro, 6, 1).Note, kXMKeyOff);
  EXPECT_EQ(At(Intro, 6, 1).Instrument, 0);
  EXPECT_EQ(At(Intro, 0, 2).Note, 50 + 1);  // the kick plays its own note, D4
  EXPECT_EQ(At(Intro, 0, 2).Instrument, 2);
  // Kick@32 is the third token in a step-2 line, so it lands on row 4, with volume 32 stored as
  // 0x10 + 32.
  EXPECT_EQ(At(Intro, 4, 2).Volume, 0x10 + 32);
  EXPECT_EQ(At(Intro, 6, 2).Note, 0);
  // The rest with {F03} gives no note but keeps its effect, written as effect 0x0F with parameter
  // 0x03.
  EXPECT_EQ(At(Intro, 6, 2).Effect, 0x0F);
  EXPECT_EQ(At(Intro, 6, 2).Parameter, 0x03);

  // Verse: rows follow from the longest channel; lines of a channel continue.
  // The riff inside the riff: the walk up 2 and a rest, twice, all down 12.
  const TXMPattern& Verse = Module.Patterns[1];
  // Channel 1 holds eight rows from $twice, then the following line for that channel adds the
  // chord on row 8, so the pattern has 9 rows.
  ASSERT_EQ(Verse.Rows, 9);
  // $walk-up+2 gives D2 F#2 A2, which is 26, 30 and 33; the -12 brings them down to 14, 18 and 21.
  // The rest is -1 here, which turns into note 0.
  const int Twice[] = {14, 18, 21, -1, 14, 18, 21, -1};  // D1 F#1 A1 .
  for (int Row = 0; Row < 8; ++Row) {
    EXPECT_EQ(At(Verse, Row, 1).Note, Twice[Row] + 1) << Row;
  }
  const TXMCell Chord = At(Verse, 8, 1);
  EXPECT_EQ(Chord.Note, 46 + 1);  // Bb3
  EXPECT_EQ(Chord.Volume, 0x10 + 64);
  EXPECT_EQ(Chord.Effect, 0);
  // In {037} the first digit is the effect and the last two are the parameter, so this gives
  // effect 0 with parameter 0x37.
  EXPECT_EQ(Chord.Parameter, 0x37);
  EXPECT_EQ(At(Verse, 0, 3).Instrument, 2);
}

TEST(Tune, RejectsBadTextNamingTheLine) {
  const std::string Head = "channels = 2\norder = p\n[instrument lead]\nwave = saw\n";
  const std::pair<std::string, const char*> Cases[] = {
      {"channels = 40\norder = p\n", "test.tune:1: channels must lie between 1 and 32"},
      {"channels = 2\n", "test.tune:1: the tune has no order"},
      {Head + "[pattern p]\n1 lead: C4 H4\n",
       "test.tune:6: 'H4' is no note, instrument, '.' or '-'"},
      {Head + "[pattern p]\n1: C4\n", "test.tune:6: channel 1 has no instrument for note C4"},
      {Head + "[pattern p]\n3 lead: C4\n", "test.tune:6: channel must lie between 1 and 2"},
      {Head + "[pattern p]\n1 organ: C4\n", "test.tune:6: unknown instrument 'organ'"},
      {Head + "[pattern p]\nrows = 2\n1 lead: C4 D4 E4\n",
       "test.tune:5: pattern 'p' needs 3 rows; it has 2"},
      {Head + "[pattern p]\n1 lead: $none\n", "test.tune:6: unknown riff 'none'"},
      {Head + "[riffs]\nloop = $loop\n[pattern p]\n1 lead: $loop\n",
       "test.tune:6: riffs nest too deep (a riff uses itself?)"},
      {Head + "[pattern p]\n1 lead: (C4 D4\n", "test.tune:6: '(' without ')'"},
      {Head + "[pattern p]\n1 lead: C4 )\n", "test.tune:6: ')' without '('"},
      {Head + "[pattern p]\n1 lead: B7+1\n",
       "test.tune:6: 'B7+1' is no note, instrument, '.' or '-'"},
      {Head + "[riffs]\nup = B7\n[pattern p]\n1 lead: $up+1\n",
       "test.tune:8: B7 transposed by 1 leaves C0..B7"},
      {Head + "[pattern p]\n1 lead: C4@65\n", "test.tune:6: volume must lie between 0 and 64"},
      {Head + "[pattern p]\n1 lead: C4{F3}\n",
       "test.tune:6: 'C4{F3}': write a volume as @0..64 and an effect as {XYY}"},
      {Head + "[pattern p]\n1 lead: C4\n[pattern q]\n1 lead: C4\n",
       "test.tune:7: pattern 'q' is never played"},
      {"channels = 2\norder = p\n[pattern p]\n1 lead: C4\n",
       "test.tune:4: unknown instrument 'lead'"},
      {"order = p\n[instrument C4]\nwave = saw\n",
       "test.tune:2: an instrument needs a name that is not a note"},
      {"order = p\n[instrument lead]\nenvelope = 5:64 0:0\n",
       "test.tune:3: envelope: ticks must rise"},
      {"order = p\n[instrument lead]\nloop = 1\nlength = 0.5\nwave = saw\n",
       "test.tune:2: instrument 'lead': loop longer than the sound"},
      {"order = p\n[layer]\nwave = saw\n", "test.tune:2: a [layer] must follow an [instrument]"},
      {"order = q\n[instrument lead]\nwave = saw\n[pattern p]\n1 lead: C4\n",
       "test.tune:1: order: unknown pattern 'q'"},
  };
  for (const auto& [Text, Message] : Cases) {
    try {
      Compile(Text);
      // This is reached only if Compile returned without throwing.
      ADD_FAILURE() << "accepted: " << Text;
    } catch (const ESourceError& E) {
      EXPECT_EQ(std::string(E.what()), Message);
    }
  }
}

}  // namespace
}  // namespace zendrik
