/*
 * Writes and reads the two binary list formats. A writer checks every item, then streams magic,
 * version, count and each item's fields through TWriter into WriteFileAtomically. A reader loads
 * the whole file into a TReader, which checks magic and version on construction and then hands out
 * little-endian values, checking the bounds before each read. The read and write functions must
 * produce and consume fields in the same order, and each read item passes through the same
 * CheckImageItem or CheckWaveItem as on writing. Any fault throws EListFileError, so a reader
 * returns the full list or nothing.
 */
#include "platform/ListFile.h"

#include <fstream>
#include <ostream>

#include "support/FileUtils.h"

namespace zendrik {

namespace {

// Compared byte for byte by TReader, so an image list opened as a wave list, or the reverse, is
// rejected at once.
constexpr char ImageMagic[4] = {'Z', 'D', 'X', 'G'};
constexpr char WaveMagic[4] = {'Z', 'D', 'X', 'W'};
// The only version TReader accepts; any other value in a file is reported as damage.
constexpr uint32_t Version = 1;
// The smallest item on disk: name length and data length, with empty name and data.
constexpr size_t MinImageItemSize = 4 + 4 * 4 + 1 + 4 + 1 + 4;
// A wave item needs at least 25 bytes: name length 4, looped flag 1, four 32-bit fields 16, sound
// length 4. The image item above comes to 30.
constexpr size_t MinWaveItemSize = 4 + 1 + 4 * 4 + 4;
// 65536, the same upper limit the manifest parser allows for pattern and skip sizes.
constexpr int32_t MaxPatternSize = 1 << 16;

// All format errors are built here, so each message starts with the file's path.
[[noreturn]] void Damaged(const std::string& Path, const std::string& What) {
  throw EListFileError(Format("Damaged list file %s: %s", Path.c_str(), What.c_str()));
}

// Serialises values little-endian, byte by byte, so the output does not depend on the host's byte
// order; U32(0x01020304) writes 04 03 02 01.
class TWriter {
 public:
  explicit TWriter(std::ostream& Stream) : stream_(Stream) {}
  void U8(uint8_t V) { stream_.put(static_cast<char>(V)); }
  void U32(uint32_t V) {
    for (int I = 0; I < 4; ++I) U8(static_cast<uint8_t>(V >> (8 * I)));
  }
  // Negative values keep their two's-complement bits: -1 is written as FF FF FF FF.
  void I32(int32_t V) { U32(static_cast<uint32_t>(V)); }
  void Bytes(const void* Data, size_t Size) {
    stream_.write(static_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  }
  void String(const std::string& S) {
    U32(static_cast<uint32_t>(S.size()));
    Bytes(S.data(), S.size());
  }
  void Blob(const std::vector<uint8_t>& B) {
    U32(static_cast<uint32_t>(B.size()));
    Bytes(B.data(), B.size());
  }

 private:
  std::ostream& stream_;
};

// Holds the whole file and a read position. Every read checks the remaining bytes first, so a
// truncated file or a false length throws instead of reading past the end.
class TReader {
 public:
  TReader(const std::string& Path, const char (&Magic)[4]) : path_(Path) {
    std::ifstream Stream(Path, std::ios::binary);
    if (!Stream) throw EListFileError(Format("Cannot open list file %s", Path.c_str()));
    // The file is read in one piece so that lengths and counts can be checked against its real
    // size before anything is allocated.
    data_ = ReadRest<std::vector<char>>(Stream);
    if (Stream.bad()) throw EListFileError(Format("Cannot read list file %s", Path.c_str()));
    if (data_.size() < 4 ||
        std::string(data_.begin(), data_.begin() + 4) != std::string(Magic, Magic + 4)) {
      Damaged(Path, "not a list file of this kind (wrong magic word)");
    }
    // Past the magic word; the version sits at offset 4, so the item count starts at offset 8.
    pos_ = 4;
    const uint32_t FileVersion = U32("version");
    if (FileVersion != Version) Damaged(Path, Format("unknown version %u", FileVersion));
  }

  size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }
  const std::string& Path() const { return path_; }

  uint8_t U8(const char* What) {
    Need(1, What);
    return static_cast<uint8_t>(data_[pos_++]);
  }
  uint32_t U32(const char* What) {
    Need(4, What);
    uint32_t V = 0;
    for (int I = 0; I < 4; ++I)
      V |= static_cast<uint32_t>(static_cast<uint8_t>(data_[pos_++])) << (8 * I);
    return V;
  }
  int32_t I32(const char* What) { return static_cast<int32_t>(U32(What)); }
  bool Bool(const char* What) {
    const uint8_t V = U8(What);
    // Only 0 and 1 are accepted, so a stray byte is reported as damage rather than read as true.
    if (V > 1) Damaged(path_, Format("%s is not a boolean (%u)", What, V));
    return V == 1;
  }
  // A length followed by that many bytes; the length must fit in what is left.
  std::string String(const char* What) {
    // Length has already checked Size against Remaining, so the iterator range below stays inside
    // data_.
    const uint32_t Size = Length(What);
    std::string S(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + Size));
    pos_ += Size;
    return S;
  }
  std::vector<uint8_t> Blob(const char* What) {
    const uint32_t Size = Length(What);
    std::vector<uint8_t> B(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                           data_.begin() + static_cast<std::ptrdiff_t>(pos_ + Size));
    pos_ += Size;
    return B;
  }
  // The item count, which cannot exceed what the rest of the file can hold.
  uint32_t Count(size_t MinItemSize) {
    const uint32_t N = U32("item count");
    // Each item takes at least MinItemSize bytes, which caps the vector the caller allocates: with
    // 100 bytes left and 30-byte image items, any count above 3 is rejected before allocation.
    if (N > Remaining() / MinItemSize) {
      Damaged(path_, Format("item count %u beyond the file size", N));
    }
    return N;
  }

 private:
  void Need(size_t Size, const char* What) {
    if (Remaining() < Size) Damaged(path_, Format("truncated in the %s", What));
  }
  uint32_t Length(const char* What) {
    const uint32_t Size = U32(What);
    if (Size > Remaining()) {
      Damaged(path_, Format("length %u of the %s beyond the end of the file", Size, What));
    }
    return Size;
  }

  std::string path_;
  std::vector<char> data_;
  size_t pos_ = 0;
};

// Leftover bytes mean the count and the contents disagree, so the whole file is rejected.
void CheckEnd(const TReader& Reader) {
  if (!Reader.AtEnd()) {
    Damaged(Reader.Path(), Format("%zu unexpected bytes after the last item", Reader.Remaining()));
  }
}

}  // namespace

void ListItemDamaged(const std::string& Path, const std::string& Name, const std::string& What) {
  Damaged(Path, Format("item '%s': %s", Name.c_str(), What.c_str()));
}

void CheckImageItem(const TImageItemData& Item, const std::string& Path) {
  // Each of the four sizes must lie in 0 .. MaxPatternSize.
  const int32_t Sizes[] = {Item.PatternWidth, Item.PatternHeight, Item.SkipWidth, Item.SkipHeight};
  for (int32_t Size : Sizes) {
    if (Size < 0 || Size > MaxPatternSize) {
      ListItemDamaged(Path, Item.Name, Format("pattern or skip size %d out of range", Size));
    }
  }
  // The colour must fit in 24 bits, so its top byte must be zero.
  if (Item.TransparentColor > 0xFFFFFF) {
    ListItemDamaged(Path, Item.Name,
                    Format("colour $%X is not a 24-bit colour", Item.TransparentColor));
  }
}

void CheckWaveItem(const TWaveItemData& Item, const std::string& Path) {
  if (Item.MaxPlayingCount < 0) {
    ListItemDamaged(Path, Item.Name, Format("negative max playing count %d", Item.MaxPlayingCount));
  }
  if (Item.Volume < -10000 || Item.Volume > 0) {
    ListItemDamaged(Path, Item.Name, Format("volume %d outside -10000 .. 0", Item.Volume));
  }
  if (Item.Pan < -10000 || Item.Pan > 10000) {
    ListItemDamaged(Path, Item.Name, Format("pan %d outside -10000 .. 10000", Item.Pan));
  }
  if (Item.Frequency != 0 && (Item.Frequency < 100 || Item.Frequency > 200000)) {
    ListItemDamaged(Path, Item.Name,
                    Format("frequency %d outside 100 .. 200000 Hz", Item.Frequency));
  }
}

void WriteImageListFile(const std::string& Path, const std::vector<TImageItemData>& Items) {
  // Every item is checked before WriteFileAtomically is called, so an invalid item throws before
  // any byte is written.
  for (const TImageItemData& Item : Items) CheckImageItem(Item, Path);
  WriteFileAtomically(Path, [&](std::ostream& Stream) {
    TWriter W(Stream);
    W.Bytes(ImageMagic, 4);
    W.U32(Version);
    W.U32(static_cast<uint32_t>(Items.size()));
    // This field order is the layout on disk and must match ReadImageListFile; each bool is
    // written as one byte, 0 or 1.
    for (const TImageItemData& Item : Items) {
      W.String(Item.Name);
      W.I32(Item.PatternWidth);
      W.I32(Item.PatternHeight);
      W.I32(Item.SkipWidth);
      W.I32(Item.SkipHeight);
      W.U8(Item.Transparent);
      W.U32(Item.TransparentColor);
      W.U8(Item.SystemMemory);
      W.Blob(Item.Png);
    }
  });
}

std::vector<TImageItemData> ReadImageListFile(const std::string& Path) {
  TReader R(Path, ImageMagic);
  const uint32_t Count = R.Count(MinImageItemSize);
  std::vector<TImageItemData> Items(Count);
  for (TImageItemData& Item : Items) {
    Item.Name = R.String("item name");
    Item.PatternWidth = R.I32("pattern width");
    Item.PatternHeight = R.I32("pattern height");
    Item.SkipWidth = R.I32("skip width");
    Item.SkipHeight = R.I32("skip height");
    Item.Transparent = R.Bool("transparent flag");
    Item.TransparentColor = R.U32("transparent colour");
    Item.SystemMemory = R.Bool("system memory flag");
    Item.Png = R.Blob("picture");
    // Checking each item as it is read reports an out-of-range value under that item's name.
    CheckImageItem(Item, Path);
  }
  CheckEnd(R);
  return Items;
}

void WriteWaveListFile(const std::string& Path, const std::vector<TWaveItemData>& Items) {
  for (const TWaveItemData& Item : Items) CheckWaveItem(Item, Path);
  WriteFileAtomically(Path, [&](std::ostream& Stream) {
    TWriter W(Stream);
    W.Bytes(WaveMagic, 4);
    W.U32(Version);
    W.U32(static_cast<uint32_t>(Items.size()));
    // Same layout rule as for images, in the order ReadWaveListFile reads it back.
    for (const TWaveItemData& Item : Items) {
      W.String(Item.Name);
      W.U8(Item.Looped);
      W.I32(Item.MaxPlayingCount);
      W.I32(Item.Volume);
      W.I32(Item.Pan);
      W.I32(Item.Frequency);
      W.Blob(Item.Wav);
    }
  });
}

std::vector<TWaveItemData> ReadWaveListFile(const std::string& Path) {
  TReader R(Path, WaveMagic);
  const uint32_t Count = R.Count(MinWaveItemSize);
  std::vector<TWaveItemData> Items(Count);
  for (TWaveItemData& Item : Items) {
    Item.Name = R.String("item name");
    Item.Looped = R.Bool("looped flag");
    Item.MaxPlayingCount = R.I32("max playing count");
    Item.Volume = R.I32("volume");
    Item.Pan = R.I32("pan");
    Item.Frequency = R.I32("frequency");
    Item.Wav = R.Blob("sound");
    CheckWaveItem(Item, Path);
  }
  CheckEnd(R);
  return Items;
}

}  // namespace zendrik
