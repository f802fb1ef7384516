// The replay file: what is written reads back whole, and anything damaged,
// truncated or newer is refused with its reason.
#include "core/Replay.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include "support/Sha256.h"

using namespace zendrik;

namespace {

TReplayInput Input(TReplayInputKind Kind, int32_t Key = 0, uint16_t Scancode = 0,
                   uint16_t Modifiers = 0) {
  TReplayInput Result;
  Result.Kind = Kind;
  Result.Key = Key;
  Result.Scancode = Scancode;
  Result.Modifiers = Modifiers;
  return Result;
}

// Covers a non-ASCII name and text, a negative click position, a pass time above 32 bits, passes
// without inputs, and a nonzero key state at start.
TReplay SampleReplay() {
  TReplay Replay;
  Replay.Header.ProgramVersion = "1.0.0";
  Replay.Header.DataDigest = Sha256("data");
  Replay.Header.Seed = 0xDEADBEEF;
  Replay.Header.Trainer = true;
  Replay.Header.Date = 1765600000;
  Replay.Header.PlayerName = "Zoë";
  Replay.Header.Start.KeysDown[4] = 0x21;
  Replay.Header.Start.WindowActive = false;
  Replay.Header.Start.MouseButtons = 1;
  const TReplayInput Key = Input(TReplayInputKind::KeyDown, 0x40000050, 80, 0x1001);
  TReplayInput Text = Input(TReplayInputKind::Text);
  Text.Text = "日本";
  TReplayInput Click = Input(TReplayInputKind::MouseUp);
  Click.Button = 1;
  Click.X = -3;
  Click.Y = 599;
  Replay.Passes = {{0, {Key, Text}},
                   {10, {}},
                   {21, {Click, Input(TReplayInputKind::FocusLost)}},
                   {5000000000ull, {}}};
  Replay.Controllers = {{0, 5, 1}, {7, 0, 2}};
  Replay.Checks = {{100, 0x0123456789ABCDEFull, 2}, {200, 42, 3}};
  Replay.Result = {1200, 2, 3, -1, TGameEnding::Left, true, 61234};
  return Replay;
}

// The file with its digest made to match again, as a forger would.
std::string Resealed(std::string Bytes) {
  // The file ends in a 32-byte SHA-256 of everything before it. Recomputing it makes a changed
  // file pass the digest check, so the checks after it can be reached.
  Bytes.resize(Bytes.size() - 32);
  const TSha256Digest Digest = Sha256(Bytes);
  Bytes.append(reinterpret_cast<const char*>(Digest.data()), Digest.size());
  return Bytes;
}

// A whole file around a stream of our making.
std::string WithStream(const std::string& Stream) {
  std::string Bytes = WriteReplay(SampleReplay());
  // In the sample file the header takes 96 bytes. Two little-endian uint32 sizes follow, first
  // unpacked then packed.
  const size_t HeaderEnd = 4 + 2 + 1 + 5 + 32 + 4 + 1 + 8 + 1 + 4 + 32 + 2;
  std::string Packed(ZSTD_compressBound(Stream.size()), '\0');
  Packed.resize(ZSTD_compress(Packed.data(), Packed.size(), Stream.data(), Stream.size(), 1));
  std::string File = Bytes.substr(0, HeaderEnd);
  for (uint32_t Size :
       {static_cast<uint32_t>(Stream.size()), static_cast<uint32_t>(Packed.size())}) {
    for (int I = 0; I < 4; ++I) File += static_cast<char>(Size >> (8 * I));
  }
  File += Packed;
  // Keeps the last 26 bytes before the digest, plus the old digest, which Resealed replaces.
  File += Bytes.substr(Bytes.size() - 32 - 26);
  return Resealed(File);
}

std::string ErrorReading(const std::string& Bytes) {
  try {
    ReadReplay(Bytes);
  } catch (const EReplayError& E) {
    return E.what();
  }
  // An empty result means the bytes read without error.
  return "";
}

}  // namespace

TEST(ReplayTest, WhatIsWrittenReadsBackWhole) {
  const TReplay Replay = SampleReplay();
  EXPECT_EQ(ReadReplay(WriteReplay(Replay)), Replay);
  EXPECT_EQ(ResultText(Replay.Result), "score 1200, level 2, stage 3, lives -1, left, cheats");
}

TEST(ReplayTest, AWholeGameOfPassesIsSmall) {
  // Twenty minutes of frames, a key now and then, a check every 100 frames.
  TReplay Replay = SampleReplay();
  Replay.Passes.clear();
  Replay.Checks.clear();
  Replay.Controllers.clear();
  uint64_t Digest = 1;
  for (uint64_t Frame = 0; Frame < 120000; ++Frame) {
    TReplayPass Pass;
    // Every seventh frame is one time unit late, so the times are not spaced evenly.
    Pass.Time = Frame * 10 + (Frame % 7 == 0);
    if (Frame % 50 == 0) Pass.Inputs.push_back(Input(TReplayInputKind::KeyDown, ' ', 44));
    Replay.Passes.push_back(Pass);
    if (Frame % 100 == 99) {
      // A linear congruential step, only to give each check a different digest.
      Digest = Digest * 6364136223846793005ull + 1442695040888963407ull;
      Replay.Checks.push_back({Frame + 1, Digest, Replay.Passes.size() - 1});
    }
  }
  const std::string Bytes = WriteReplay(Replay);
  // 120000 passes, 2400 key presses and 1200 checks must fit in under 150 KiB.
  EXPECT_LT(Bytes.size(), 150u * 1024);
  EXPECT_EQ(ReadReplay(Bytes), Replay);
}

TEST(ReplayTest, DamagedTruncatedForeignAndNewerFilesAreRefusedWithTheirReason) {
  const std::string Good = WriteReplay(SampleReplay());
  std::string Newer = Good;
  // Byte 4 comes right after the 4-byte start and carries the format version. Resealing lets the
  // version check, not the digest, refuse it.
  Newer[4] = 2;
  std::string Changed = Good;
  // A single flipped bit in the middle is caught by the digest.
  Changed[Good.size() / 2] ^= 0x10;
  struct TCase {
    std::string Bytes;
    std::string Error;
  };
  const TCase Cases[] = {
      {"", "not a replay file"},
      {"PK\3\4 a zip file", "not a replay file"},
      {Resealed(Newer), "the replay is of format version 2; this program reads up to 1"},
      {Changed, "damaged replay: its digest does not match (truncated or changed)"},
      {Good.substr(0, Good.size() - 1),
       "damaged replay: its digest does not match (truncated or changed)"},
      {Good.substr(0, 40), "damaged replay: its digest does not match (truncated or changed)"},
      {Good.substr(0, 6), "damaged replay: it ends too early (header, byte 6)"},
      // Sealed again after the change: the fields themselves are checked.
      {WithStream(std::string("\2\1\1", 3) + std::string(8, 'x') + '\0'),
       "damaged replay: a record comes before the first pass (stream, byte 1)"},
      {WithStream(std::string("\1\0\1\77", 4)),
       "damaged replay: unknown input kind 63 (stream, byte 4)"},
      {WithStream(std::string("\1\0\0", 3)), "damaged replay: it ends too early (stream, byte 3)"},
      {WithStream(std::string("\1\0\0\0\0", 5)),
       "damaged replay: bytes follow its end (stream, byte 4)"},
      {WithStream(std::string("\0", 1)), "damaged replay: it holds no pass (stream, byte 1)"},
      {WithStream(std::string("\1\0\1\3\100", 5)),
       "damaged replay: a text is too long (stream, byte 5)"},
      {WithStream(std::string("\1\0\0\2\5", 5) + std::string(8, 'x') + std::string("\2\5", 2) +
                  std::string(8, 'x') + '\0'),
       "damaged replay: the checks are out of order (stream, byte 23)"},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(ErrorReading(Case.Bytes), Case.Error) << Case.Error;
  }
}

TEST(ReplayTest, AStreamThatUnpacksBeyondItsLimitIsRefusedUnread) {
  std::string Bytes = WriteReplay(SampleReplay());
  const size_t SizeAt = 4 + 2 + 1 + 5 + 32 + 4 + 1 + 8 + 1 + 4 + 32 + 2;
  // SizeAt + 3 is the top byte of the unpacked size: 0x10 << 24 is 268435456 bytes. The error
  // names byte 104, 96 + 8, where the two size fields end.
  Bytes[SizeAt + 3] = 0x10;  // 256 MiB
  EXPECT_EQ(ErrorReading(Resealed(Bytes)),
            "damaged replay: its stream is too large (header, byte 104)");
}
