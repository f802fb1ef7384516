#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestHelpers.h"
#include "platform/ListFile.h"
#include "platform/WaveList.h"

using namespace zendrik;
using zendrik::test::ErrorOf;
using namespace zendrik::test;

namespace {

// Sounds long enough (10 s) to be still playing while a test runs.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sound.Initialize();
    TWaveItemData Ping, Hum, Rocket;
    Ping.Name = "Ping";
    Ping.MaxPlayingCount = 2;
    Ping.Wav = WavBytes(8000, 80000);
    Hum.Name = "Hum";
    Hum.Looped = true;
    Hum.Wav = Ping.Wav;
    Rocket.Name = "PlayerRocket";
    Rocket.Volume = -600;
    Rocket.Pan = 2500;
    Rocket.Frequency = 16000;
    Rocket.Wav = Ping.Wav;
    WriteWaveListFile(Dir.Path("w.dxw"), {Ping, Hum, Rocket});
    List.LoadFromFile(Dir.Path("w.dxw"));
  }

  TTempDir Dir;
  TDXSound Sound;
  TDXWaveList List{&Sound};
};

}  // namespace

TEST_F(SoundTest, BuffersAreReusedUpToMaxPlayingCount) {
  TWaveCollectionItem* Ping = List.Find("PING");
  Ping->Play();
  ASSERT_EQ(Ping->Buffers().size(), 1u);
  ASSERT_TRUE(Ping->Playing());
  const Mix_Chunk* First = Ping->Buffers()[0].Chunk;
  Ping->Play();  // the first still plays: a new copy
  ASSERT_EQ(Ping->Buffers().size(), 2u);
  const Mix_Chunk* Second = Ping->Buffers()[1].Chunk;
  EXPECT_NE(First, Second);
  EXPECT_NE(Ping->Buffers()[0].Channel, Ping->Buffers()[1].Channel);
  Ping->Play();  // both play and the limit is reached: the oldest moves to the end
  ASSERT_EQ(Ping->Buffers().size(), 2u);
  EXPECT_EQ(Ping->Buffers()[0].Chunk, Second);
  EXPECT_EQ(Ping->Buffers()[1].Chunk, First);
  Ping->Stop();
  EXPECT_FALSE(Ping->Playing());
  Ping->Play();  // a buffer that is not playing is taken first
  EXPECT_EQ(Ping->Buffers().size(), 2u);
  EXPECT_EQ(Ping->Buffers()[0].Chunk, Second);
  EXPECT_GE(Ping->Buffers()[0].Channel, 0);
  EXPECT_EQ(Ping->Buffers()[1].Channel, -1);

  // Without a limit every play while the others sound adds a copy.
  Ping->Stop();
  Ping->MaxPlayingCount = 0;
  for (int I = 0; I < 40; ++I) Ping->Play();  // more than the device's first channels
  EXPECT_EQ(Ping->Buffers().size(), 40u);
  EXPECT_TRUE(Ping->Playing());
}

TEST_F(SoundTest, LoopedItemKeepsOneBufferAndVolumePanAndFrequencyApply) {
  TWaveCollectionItem* Hum = List.Find("hum");
  Hum->Play();
  Hum->Play();
  ASSERT_EQ(Hum->Buffers().size(), 1u);
  EXPECT_TRUE(Hum->Playing());
  TWaveCollectionItem* Rocket = List.Find("PlayerRocket");
  Rocket->Play();
  const int Channel = Rocket->Buffers()[0].Channel;
  ASSERT_GE(Channel, 0);
  EXPECT_EQ(Mix_Volume(Channel, -1), 64);  // -6 dB is about half
  // At 16 kHz the 80000 samples last 5 s instead of 10: half as many bytes.
  const Uint32 Length16k = Rocket->Buffers()[0].Chunk->alen;
  EXPECT_EQ(Length16k, 5u * static_cast<Uint32>(Sound.Frequency() * Sound.Channels() * 2));
  Rocket->Frequency = 0;
  Rocket->Play();
  EXPECT_EQ(Rocket->Buffers()[0].Chunk->alen, Length16k * 2);
}

TEST_F(SoundTest, ListsFollowTheDeviceAndFindByName) {
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(ErrorOf([&] { List.Find("Laser"); }), "Wave 'Laser' not found");
  TWaveCollectionItem* Ping = List.Items(0);
  Ping->Play();
  Sound.Finalize();
  EXPECT_TRUE(Ping->Buffers().empty());
  Ping->Play();  // no device: nothing
  EXPECT_TRUE(Ping->Buffers().empty());
  Sound.Initialize();
  Ping->Play();
  EXPECT_TRUE(Ping->Playing());
  // A damaged sound inside a sound list file leaves the list as it was.
  TWaveItemData Bad;
  Bad.Name = "Broken";
  Bad.Wav = {'R', 'I', 'F', 'F', 0, 0};
  WriteWaveListFile(Dir.Path("bad.dxw"), {Bad});
  EXPECT_EQ(ErrorOf([&] { List.LoadFromFile(Dir.Path("bad.dxw")); }),
            "Damaged list file " + Dir.Path("bad.dxw") + ": item 'Broken': no readable WAV sound");
  EXPECT_EQ(List.Count(), 3);
  {
    TDXSound Other;
    List.SetDXSound(&Other);
  }
  EXPECT_EQ(List.DXSound(), nullptr);
}

// A few bytes must not make the list demand gigabytes: sizes a wave declares
// are checked against what it holds, and what it becomes for the device is
// bounded to ten minutes of sound at the rate it plays at.
TEST_F(SoundTest, SoundsThatWouldDemandHugeMemoryAreRefused) {
  // Offsets in the bytes of WavBytes: RIFF size 4, format chunk size 16,
  // data chunk size 40.
  auto Patched = [](std::vector<uint8_t> Wav, size_t At, uint32_t Value) {
    for (int I = 0; I < 4; ++I)
      Wav[At + static_cast<size_t>(I)] = static_cast<uint8_t>(Value >> (8 * I));
    return Wav;
  };
  std::vector<uint8_t> Trailer = WavBytes(8000, 2);
  const uint8_t Junk[] = {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF};
  Trailer.insert(Trailer.end(), std::begin(Junk), std::end(Junk));
  // SDL reads a wave without its RIFF header as well.
  const std::vector<uint8_t> Full = WavBytes(8000, 2);
  const std::vector<uint8_t> Headless(Full.begin() + 8, Full.end());
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Wav;
    int Frequency;
    const char* Error;  // none: it loads
  };
  const TCase Cases[] = {
      {"Huge", Patched(WavBytes(8000, 2), 40, 3000000000u), 0,
       "WAV chunk 'data' of 3000000000 bytes where 4 follow"},
      {"Wide", Patched(WavBytes(8000, 2), 16, 0x7FFFFFFF), 0,
       "WAV chunk 'fmt ' of 2147483647 bytes where 28 follow"},
      {"Headless", Patched(Headless, 32, 3000000000u), 0,
       "WAV chunk 'data' of 3000000000 bytes where 4 follow"},
      {"Slow", WavBytes(1, 601), 0, "sound of 601 seconds at 1 Hz, longer than 600"},
      {"Slowed", WavBytes(8000, 80000), 100, "sound of 800 seconds at 100 Hz, longer than 600"},
      {"Longest", WavBytes(1, 600), 0, nullptr},
      {"Trailer", Trailer, 0, nullptr},  // bytes after the RIFF chunk are not read
      {"HeadlessWhole", Headless, 0, nullptr},
  };
  // Without a device: nothing is converted, only loading is checked.
  TDXWaveList Quiet;
  for (const TCase& Case : Cases) {
    TWaveItemData Item;
    Item.Name = Case.Name;
    Item.Frequency = Case.Frequency;
    Item.Wav = Case.Wav;
    WriteWaveListFile(Dir.Path("big.dxw"), {Item});
    const std::string Error = ErrorOf([&] { Quiet.LoadFromFile(Dir.Path("big.dxw")); });
    if (Case.Error) {
      EXPECT_EQ(Error, "Damaged list file " + Dir.Path("big.dxw") + ": item '" + Case.Name +
                           "': " + Case.Error);
    } else {
      EXPECT_EQ(Error, "") << Case.Name;
    }
  }
  // A frequency set after loading that would make it too long silences the item.
  TWaveCollectionItem* Ping = List.Find("Ping");
  Ping->Frequency = 100;
  Ping->Play();
  EXPECT_TRUE(Ping->Buffers().empty());
  Ping->Frequency = 8000;
  Ping->Play();
  EXPECT_TRUE(Ping->Playing());
}
