/*
 * Writes and reads the replay file. It holds a header (magic, format version, program version,
 * data digest, seed, settings, player name, start input state), then a zstd-packed stream of
 * passes with their inputs, controller readings and checks, then the result, and last a SHA-256
 * digest over all bytes before it. TWriter and TReader share one encoding: little-endian fixed
 * fields, numbers in 7-bit groups, and zigzag signed numbers. Reading first checks the magic,
 * version and digest, so a cut or altered file fails before any field is parsed. Every reading
 * fault throws EReplayError naming the part and byte.
 */
#include "core/Replay.h"

#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "support/FileUtils.h"

namespace zendrik {

namespace {

constexpr char Magic[4] = {'Z', 'R', 'P', 'L'};
// What a stream may unpack to: a whole day of play stays far below it.
constexpr uint64_t MaxStreamBytes = 64u << 20;
// A single pass may declare at most this many inputs when read.
constexpr uint64_t MaxInputsPerPass = 4096;
constexpr int CompressionLevel = 9;

enum TRecordTag : uint8_t { rtEnd = 0, rtPass = 1, rtCheck = 2, rtControllers = 3 };

class TWriter {
 public:
  std::string Bytes;

  void U8(uint8_t Value) { Bytes += static_cast<char>(Value); }
  // Little-endian, low byte first: Fixed(0x0102, 2) writes 02 01.
  void Fixed(uint64_t Value, int Size) {
    for (int I = 0; I < Size; ++I) U8(static_cast<uint8_t>(Value >> (8 * I)));
  }
  // Seven bits per byte, low group first, with the top bit set on every byte but the last: 300
  // becomes AC 02.
  void VarUInt(uint64_t Value) {
    while (Value >= 0x80) {
      U8(static_cast<uint8_t>(Value | 0x80));
      Value >>= 7;
    }
    U8(static_cast<uint8_t>(Value));
  }
  // Zigzag keeps small negatives short: 0, -1, 1 and -2 become 0, 1, 2 and 3.
  void VarInt(int64_t Value) {
    VarUInt((static_cast<uint64_t>(Value) << 1) ^ static_cast<uint64_t>(Value >> 63));
  }
  void Text(const std::string& Value) {
    VarUInt(Value.size());
    Bytes += Value;
  }
  void Raw(const void* Data, size_t Size) { Bytes.append(static_cast<const char*>(Data), Size); }
};

// Reads a view it does not own, so the bytes must outlive it. part_ names the section in fault
// messages.
class TReader {
 public:
  TReader(std::string_view Bytes, const char* Part) : bytes_(Bytes), part_(Part) {}

  bool AtEnd() const { return pos_ == bytes_.size(); }
  [[noreturn]] void Fail(const std::string& What) const {
    throw EReplayError(Format("damaged replay: %s (%s, byte %zu)", What.c_str(), part_, pos_));
  }
  uint8_t U8() {
    if (pos_ >= bytes_.size()) Fail("it ends too early");
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  uint64_t Fixed(int Size) {
    uint64_t Value = 0;
    for (int I = 0; I < Size; ++I) Value |= static_cast<uint64_t>(U8()) << (8 * I);
    return Value;
  }
  uint64_t VarUInt() {
    uint64_t Value = 0;
    // At most ten bytes are read. If the tenth still has its top bit set, the number is refused.
    for (int Shift = 0; Shift < 64; Shift += 7) {
      const uint8_t Byte = U8();
      Value |= static_cast<uint64_t>(Byte & 0x7F) << Shift;
      if (!(Byte & 0x80)) return Value;
    }
    Fail("a number is too long");
  }
  int64_t VarInt() {
    const uint64_t Value = VarUInt();
    // Undoes the zigzag: 3 gives 1 ^ -1 = -2.
    return static_cast<int64_t>(Value >> 1) ^ -static_cast<int64_t>(Value & 1);
  }
  int32_t Int32() {
    const int64_t Value = VarInt();
    if (Value < INT32_MIN || Value > INT32_MAX) Fail("a number is out of range");
    return static_cast<int32_t>(Value);
  }
  std::string Text(size_t MaxSize) {
    const uint64_t Size = VarUInt();
    if (Size > MaxSize) Fail("a text is too long");
    // The size is compared with the bytes left rather than added to pos_, so a huge size cannot
    // wrap round.
    if (Size > bytes_.size() - pos_) Fail("it ends too early");
    std::string Value(bytes_.substr(pos_, Size));
    pos_ += Size;
    return Value;
  }
  void Raw(void* Data, size_t Size) {
    if (Size > bytes_.size() - pos_) Fail("it ends too early");
    std::copy_n(bytes_.data() + pos_, Size, static_cast<char*>(Data));
    pos_ += Size;
  }
  std::string_view Take(size_t Size) {
    if (Size > bytes_.size() - pos_) Fail("it ends too early");
    std::string_view Part = bytes_.substr(pos_, Size);
    pos_ += Size;
    return Part;
  }

 private:
  std::string_view bytes_;
  const char* part_;
  size_t pos_ = 0;
};

bool HasKey(TReplayInputKind Kind) {
  return Kind == TReplayInputKind::KeyDown || Kind == TReplayInputKind::KeyUp;
}
bool HasButton(TReplayInputKind Kind) {
  return Kind == TReplayInputKind::MouseDown || Kind == TReplayInputKind::MouseUp;
}
bool HasPointer(TReplayInputKind Kind) {
  return HasButton(Kind) || Kind == TReplayInputKind::MouseMove;
}

// Writes only the fields the kind uses, in the order ReadInput reads them. A kind with no fields
// is written as its tag byte alone.
void WriteInput(TWriter& Out, const TReplayInput& Input) {
  Out.U8(static_cast<uint8_t>(Input.Kind));
  if (HasKey(Input.Kind)) {
    Out.VarInt(Input.Key);
    Out.VarUInt(Input.Scancode);
    Out.VarUInt(Input.Modifiers);
  }
  if (HasButton(Input.Kind)) Out.U8(Input.Button);
  if (HasPointer(Input.Kind)) {
    Out.VarInt(Input.X);
    Out.VarInt(Input.Y);
  }
  if (Input.Kind == TReplayInputKind::Text) Out.Text(Input.Text);
}

TReplayInput ReadInput(TReader& In) {
  TReplayInput Input;
  const uint8_t Kind = In.U8();
  // Kind 0 and any kind past Restored are refused.
  if (Kind < 1 || Kind > static_cast<uint8_t>(TReplayInputKind::Restored)) {
    In.Fail(Format("unknown input kind %d", Kind));
  }
  Input.Kind = static_cast<TReplayInputKind>(Kind);
  if (HasKey(Input.Kind)) {
    Input.Key = In.Int32();
    const uint64_t Scancode = In.VarUInt(), Modifiers = In.VarUInt();
    if (Scancode > UINT16_MAX || Modifiers > UINT16_MAX) In.Fail("a key is out of range");
    Input.Scancode = static_cast<uint16_t>(Scancode);
    Input.Modifiers = static_cast<uint16_t>(Modifiers);
  }
  if (HasButton(Input.Kind)) Input.Button = In.U8();
  if (HasPointer(Input.Kind)) {
    Input.X = In.Int32();
    Input.Y = In.Int32();
  }
  if (Input.Kind == TReplayInputKind::Text) Input.Text = In.Text(TReplayInput::MaxText);
  return Input;
}

// Checks and controller records are taken in vector order as long as their Pass is not beyond the
// current pass. They are written after that pass's inputs.
std::string WriteStream(const TReplay& Replay) {
  TWriter Out;
  size_t NextCheck = 0, NextControllers = 0;
  uint64_t Time = 0;
  for (size_t Pass = 0; Pass < Replay.Passes.size(); ++Pass) {
    const TReplayPass& Record = Replay.Passes[Pass];
    Out.U8(rtPass);
    // Times are written as deltas: passes at 100 and 160 write 100 and 60.
    Out.VarUInt(Record.Time - Time);
    Time = Record.Time;
    Out.VarUInt(Record.Inputs.size());
    for (const TReplayInput& Input : Record.Inputs) WriteInput(Out, Input);
    // What happened while the pass ran its timers follows it, in order of
    // frames and readings.
    for (; NextControllers < Replay.Controllers.size() &&
           Replay.Controllers[NextControllers].Pass <= Pass;
         ++NextControllers) {
      Out.U8(rtControllers);
      Out.VarUInt(Replay.Controllers[NextControllers].Reading);
      Out.VarUInt(Replay.Controllers[NextControllers].States);
    }
    for (; NextCheck < Replay.Checks.size() && Replay.Checks[NextCheck].Pass <= Pass; ++NextCheck) {
      Out.U8(rtCheck);
      Out.VarUInt(Replay.Checks[NextCheck].Frame);
      Out.Fixed(Replay.Checks[NextCheck].Digest, 8);
    }
  }
  Out.U8(rtEnd);
  return Out.Bytes;
}

// Reverses WriteStream: each check or controller record is given the index of the last pass read
// before it.
void ReadStream(std::string_view Bytes, TReplay& Replay) {
  TReader In(Bytes, "stream");
  uint64_t Time = 0;
  for (;;) {
    const uint8_t Tag = In.U8();
    if (Tag == rtEnd) break;
    if (Tag == rtPass) {
      TReplayPass Pass;
      const uint64_t Delta = In.VarUInt();
      // Refuses a delta that would wrap the 64-bit time.
      if (Time + Delta < Time) In.Fail("a pass is beyond the end of time");
      Time += Delta;
      Pass.Time = Time;
      const uint64_t Count = In.VarUInt();
      if (Count > MaxInputsPerPass) In.Fail("a pass has too many inputs");
      for (uint64_t I = 0; I < Count; ++I) Pass.Inputs.push_back(ReadInput(In));
      Replay.Passes.push_back(std::move(Pass));
      continue;
    }
    if (Replay.Passes.empty()) In.Fail("a record comes before the first pass");
    const size_t Pass = Replay.Passes.size() - 1;
    if (Tag == rtCheck) {
      TReplayCheck Check;
      Check.Frame = In.VarUInt();
      Check.Digest = In.Fixed(8);
      Check.Pass = Pass;
      // Check frames, and likewise controller readings, must strictly rise; an equal value counts
      // as out of order.
      if (!Replay.Checks.empty() && Check.Frame <= Replay.Checks.back().Frame) {
        In.Fail("the checks are out of order");
      }
      Replay.Checks.push_back(Check);
    } else if (Tag == rtControllers) {
      TReplayControllers Controllers;
      Controllers.Reading = In.VarUInt();
      Controllers.States = In.VarUInt();
      Controllers.Pass = Pass;
      if (!Replay.Controllers.empty() && Controllers.Reading <= Replay.Controllers.back().Reading) {
        In.Fail("the controller records are out of order");
      }
      Replay.Controllers.push_back(Controllers);
    } else {
      In.Fail(Format("unknown record %d", Tag));
    }
  }
  if (!In.AtEnd()) In.Fail("bytes follow its end");
  // A stream holding only the end tag is refused.
  if (Replay.Passes.empty()) In.Fail("it holds no pass");
}

// The endings as the result line writes them, in the order of TGameEnding.
const char* const Endings[] = {"game over", "victory", "left"};

}  // namespace

// Gives for example "score 1200, level 2, stage 3, lives 1, game over, cheats". ParseResultText
// reads the same form back.
std::string ResultText(const TReplayResult& Result) {
  return Format("score %d, level %d, stage %d, lives %d, %s%s", Result.Score, Result.Level,
                Result.Stage, Result.Lives, Endings[static_cast<int>(Result.Ending)],
                Result.Cheated ? ", cheats" : "");
}

std::optional<TReplayResult> ParseResultText(std::string_view Text) {
  TReplayResult Result;
  char Ending[16] = "";
  int Used = 0;
  const std::string Line(Text);
  // %15[a-z ] takes the ending's lowercase words and stops at the comma of ", cheats". %n records
  // where it stopped and is not counted, hence 5.
  if (std::sscanf(Line.c_str(), "score %d, level %d, stage %d, lives %d, %15[a-z ]%n",
                  &Result.Score, &Result.Level, &Result.Stage, &Result.Lives, Ending, &Used) != 5) {
    return std::nullopt;
  }
  std::string_view Rest = std::string_view(Line).substr(static_cast<size_t>(Used));
  std::string_view Name = Ending;
  // The ending's words run up to ", cheats" when there is one.
  if (Rest.starts_with(",")) {
    // The only text allowed after the ending is ", cheats".
    if (Rest != ", cheats") return std::nullopt;
    Result.Cheated = true;
  } else if (!Rest.empty()) {
    return std::nullopt;
  }
  // The ending must match one of the three names exactly.
  for (int Index = 0; Index < 3; ++Index) {
    if (Name == Endings[Index]) {
      Result.Ending = static_cast<TGameEnding>(Index);
      return Result;
    }
  }
  return std::nullopt;
}

// Fields go in the order ReadHeader and ReadReplay read them back. The stream's unpacked and
// packed sizes come before the packed bytes.
std::string WriteReplay(const TReplay& Replay) {
  TWriter Out;
  Out.Raw(Magic, sizeof Magic);
  Out.Fixed(ReplayFormatVersion, 2);
  const TReplayHeader& Header = Replay.Header;
  Out.Text(Header.ProgramVersion);
  Out.Raw(Header.DataDigest.data(), Header.DataDigest.size());
  Out.Fixed(Header.Seed, 4);
  Out.U8(Header.Trainer ? 1 : 0);
  Out.Fixed(static_cast<uint64_t>(Header.Date), 8);
  Out.Text(Header.PlayerName);
  Out.Raw(Header.Start.KeysDown.data(), Header.Start.KeysDown.size());
  Out.U8((Header.Start.InputActive ? 1 : 0) | (Header.Start.WindowActive ? 2 : 0));
  Out.U8(Header.Start.MouseButtons);

  const std::string Stream = WriteStream(Replay);
  // The buffer is sized for zstd's worst case, then cut to what compression produced.
  std::string Packed(ZSTD_compressBound(Stream.size()), '\0');
  const size_t PackedSize =
      ZSTD_compress(Packed.data(), Packed.size(), Stream.data(), Stream.size(), CompressionLevel);
  if (ZSTD_isError(PackedSize)) {
    throw EReplayError(std::string("cannot compress the replay: ") + ZSTD_getErrorName(PackedSize));
  }
  Packed.resize(PackedSize);
  Out.Fixed(Stream.size(), 4);
  Out.Fixed(Packed.size(), 4);
  Out.Bytes += Packed;

  const TReplayResult& Result = Replay.Result;
  for (int32_t Value : {Result.Score, Result.Level, Result.Stage, Result.Lives}) {
    // Signed values are stored as their 32-bit two's-complement pattern, so -1 becomes FF FF FF
    // FF.
    Out.Fixed(static_cast<uint32_t>(Value), 4);
  }
  Out.U8(static_cast<uint8_t>(Result.Ending));
  Out.U8(Result.Cheated ? 1 : 0);
  Out.Fixed(Result.Frames, 8);
  // The digest covers every byte written so far and is appended last; CheckedBody recomputes it.
  const TSha256Digest Digest = Sha256(Out.Bytes);
  Out.Raw(Digest.data(), Digest.size());
  return Out.Bytes;
}

namespace {

// What every reading starts with: the magic, a version this program reads
// and the digest over everything before it. Gives the bytes it covers.
std::string_view CheckedBody(std::string_view Bytes) {
  // The magic is tested before anything else, so files of other kinds fail as "not a replay file".
  if (Bytes.size() < sizeof Magic + 2 || !std::equal(Magic, Magic + sizeof Magic, Bytes.data())) {
    throw EReplayError("not a replay file");
  }
  TReader In(Bytes, "header");
  In.Take(sizeof Magic);
  const uint64_t Version = In.Fixed(2);
  // Version 0 and versions newer than this program are refused before the digest is checked.
  if (Version > ReplayFormatVersion || Version == 0) {
    throw EReplayError(Format("the replay is of format version %d; this program reads up to %d",
                              static_cast<int>(Version), ReplayFormatVersion));
  }
  // The file must be long enough to hold the digest after the magic and version.
  if (Bytes.size() < sizeof(TSha256Digest) + sizeof Magic + 2) In.Fail("it ends too early");
  const std::string_view Body = Bytes.substr(0, Bytes.size() - sizeof(TSha256Digest));
  const TSha256Digest Stored = [&] {
    TSha256Digest Digest;
    std::copy_n(Bytes.data() + Body.size(), Digest.size(), Digest.begin());
    return Digest;
  }();
  if (Sha256(Body) != Stored) {
    throw EReplayError("damaged replay: its digest does not match (truncated or changed)");
  }
  return Body;
}

// Skips the magic and version, which CheckedBody has already tested. The settings byte may only be
// 0 or 1. The input-state byte may only be 0 to 3, with bit 0 for input active and bit 1 for
// window active.
TReplayHeader ReadHeader(TReader& Head) {
  Head.Take(sizeof Magic + 2);
  TReplayHeader Header;
  Header.ProgramVersion = Head.Text(32);
  Head.Raw(Header.DataDigest.data(), Header.DataDigest.size());
  Header.Seed = static_cast<uint32_t>(Head.Fixed(4));
  const uint8_t Flags = Head.U8();
  if (Flags > 1) Head.Fail("unknown settings");
  Header.Trainer = Flags == 1;
  Header.Date = static_cast<int64_t>(Head.Fixed(8));
  Header.PlayerName = Head.Text(TReplayHeader::MaxName);
  Head.Raw(Header.Start.KeysDown.data(), Header.Start.KeysDown.size());
  const uint8_t Active = Head.U8();
  if (Active > 3) Head.Fail("unknown input state");
  Header.Start.InputActive = Active & 1;
  Header.Start.WindowActive = Active & 2;
  Header.Start.MouseButtons = Head.U8();
  return Header;
}

}  // namespace

// The digest is still checked over the whole file, even though only the header is read.
TReplayHeader ReadReplayHeader(std::string_view Bytes) {
  TReader Head(CheckedBody(Bytes), "header");
  return ReadHeader(Head);
}

TReplay ReadReplay(std::string_view Bytes) {
  TReader Head(CheckedBody(Bytes), "header");
  TReplay Replay;
  Replay.Header = ReadHeader(Head);

  const uint64_t StreamSize = Head.Fixed(4), PackedSize = Head.Fixed(4);
  // The size is capped before the buffer is allocated.
  if (StreamSize > MaxStreamBytes) Head.Fail("its stream is too large");
  const std::string_view Packed = Head.Take(PackedSize);
  const unsigned long long Declared = ZSTD_getFrameContentSize(Packed.data(), Packed.size());
  // The size the zstd frame declares must equal the header's, so a frame of unknown or different
  // size is refused before unpacking.
  if (Declared != StreamSize) Head.Fail("its stream is not what the header says");
  std::string Stream(StreamSize, '\0');
  const size_t Unpacked =
      ZSTD_decompress(Stream.data(), Stream.size(), Packed.data(), Packed.size());
  if (ZSTD_isError(Unpacked) || Unpacked != StreamSize) Head.Fail("its stream cannot be unpacked");
  ReadStream(Stream, Replay);

  TReplayResult& Result = Replay.Result;
  for (int32_t* Value : {&Result.Score, &Result.Level, &Result.Stage, &Result.Lives}) {
    *Value = static_cast<int32_t>(static_cast<uint32_t>(Head.Fixed(4)));
  }
  const uint8_t Ending = Head.U8();
  if (Ending > static_cast<uint8_t>(TGameEnding::Left)) Head.Fail("unknown ending");
  Result.Ending = static_cast<TGameEnding>(Ending);
  const uint8_t Cheated = Head.U8();
  if (Cheated > 1) Head.Fail("unknown result");
  Result.Cheated = Cheated == 1;
  Result.Frames = Head.Fixed(8);
  // Nothing may follow the result; the digest has already been cut from the view.
  if (!Head.AtEnd()) Head.Fail("bytes follow its result");
  return Replay;
}

TReplay LoadReplay(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  if (!File) throw EReplayError("cannot open the replay " + Path);
  // A replay is small; anything far larger is not one.
  File.seekg(0, std::ios::end);
  // A negative tellg means the size could not be found. Files over 16 MiB are refused before they
  // are read.
  const auto Size = File.tellg();
  if (Size < 0 || static_cast<uint64_t>(Size) > (16u << 20)) {
    throw EReplayError("not a replay file: " + Path);
  }
  File.seekg(0);
  const std::string Bytes = ReadRest<std::string>(File);
  // Only a stream failure counts here; reaching the end of the file is expected.
  if (File.bad()) throw EReplayError("cannot read the replay " + Path);
  return ReadReplay(Bytes);
}

}  // namespace zendrik
