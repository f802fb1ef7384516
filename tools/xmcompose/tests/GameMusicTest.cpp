// The game's two modules, compiled from content/music: they load and play in
// libxmp, last at least a minute before they loop, and use every channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "XmpPlayer.h"
#include "xmcompose/Tune.h"

namespace zendrik {
namespace {

class GameMusic : public testing::TestWithParam<const char*> {
 protected:
  TXMModule Compile() const {
    return CompileTune(TSourceFile::Load(std::string(ZENDRIK_MUSIC_DIR "/") + GetParam()));
  }
};

TEST_P(GameMusic, PlaysInLibxmpForAtLeastAMinuteBeforeItLoops) {
  const TXMModule Source = Compile();
  TXmpPlayer Player(EncodeXM(Source));
  ASSERT_TRUE(Player.Loaded());
  const xmp_module& Mod = Player.Module();
  EXPECT_GE(Mod.chn, 4);
  EXPECT_EQ(Mod.chn, Source.Channels);
  EXPECT_EQ(Mod.ins, static_cast<int>(Source.Instruments.size()));
  EXPECT_EQ(Mod.len, static_cast<int>(Source.Orders.size()));
  EXPECT_EQ(Mod.rst, 0);  // the game restarts a song that returns to its first order
  EXPECT_GE(Player.TotalTime(), 60000);
  EXPECT_LE(Player.TotalTime(), 300000);

  const std::vector<int16_t> Audio = Player.Render(10.0);
  ASSERT_EQ(Audio.size(), 10u * TXmpPlayer::kRate);
  // Audible in every second of the opening.
  for (size_t Second = 0; Second < 10; ++Second) {
    double Sum = 0;
    for (size_t I = 0; I < TXmpPlayer::kRate; ++I) {
      const double V = Audio[Second * TXmpPlayer::kRate + I];
      Sum += V * V;
    }
    EXPECT_GT(std::sqrt(Sum / TXmpPlayer::kRate), 300) << "second " << Second;
  }
}

TEST_P(GameMusic, EveryChannelAndInstrumentIsPlayed) {
  const TXMModule Module = Compile();
  std::vector<bool> Channels(Module.Channels, false);
  std::vector<bool> Instruments(Module.Instruments.size(), false);
  for (const TXMPattern& Pattern : Module.Patterns) {
    for (size_t I = 0; I < Pattern.Cells.size(); ++I) {
      const TXMCell& Cell = Pattern.Cells[I];
      if (Cell.Note == 0 || Cell.Note == kXMKeyOff) continue;
      Channels[I % Module.Channels] = true;
      Instruments[Cell.Instrument - 1] = true;
    }
  }
  for (int I = 0; I < Module.Channels; ++I) EXPECT_TRUE(Channels[I]) << "channel " << I + 1;
  for (size_t I = 0; I < Instruments.size(); ++I) {
    EXPECT_TRUE(Instruments[I]) << Module.Instruments[I].Name;
  }
}

TEST_P(GameMusic, LoopedInstrumentsRepeatWithoutASeam) {
  for (const TXMInstrument& Instrument : Compile().Instruments) {
    if (Instrument.LoopLength == 0) continue;
    // The sound is steady before its loop, so the samples leading up to the
    // loop's start match those leading up to its end: jumping back from the
    // end continues the wave as if it had never jumped.
    const std::vector<int16_t>& S = Instrument.Sample;
    const size_t Start = Instrument.LoopStart;
    const size_t End = Start + Instrument.LoopLength;
    ASSERT_GE(Start, 64u) << Instrument.Name;
    int Worst = 0;
    for (size_t J = 1; J <= 64; ++J) Worst = std::max(Worst, std::abs(S[End - J] - S[Start - J]));
    EXPECT_LT(Worst, 600) << Instrument.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, GameMusic, testing::Values("menu.tune", "play.tune"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param).substr(0, 4);
                         });

}  // namespace
}  // namespace zendrik
