/*
 * Exercises the list packing tool and the list file reader and writer end to end. Some tests run
 * the packing tool as a separate process through RunListPack, then read what it wrote with
 * ReadImageListFile or ReadWaveListFile and compare its fields and embedded bytes with the
 * sources. Others call ReadListManifest, WriteImageListFile and WriteWaveListFile directly. Each
 * test gets a fresh TTempDir from the fixture, so files written by one test never reach another.
 * Errors are checked by searching the text ErrorOf returns for a path-prefixed fragment, not by
 * comparing the whole message.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <SDL2/SDL_image.h>

#include "TestFiles.h"
#include "TestHelpers.h"
#include "platform/ListFile.h"
#include "platform/ListManifest.h"

using namespace zendrik;
using zendrik::test::ErrorOf;
using namespace zendrik::test;

namespace {

// Runs the tool through the shell with its path in single quotes and its error output discarded.
// It returns the exit code, or -1 when the process did not exit normally (for instance when a
// signal ended it), so only a normal exit with code 0 counts as success.
int RunListPack(const std::string& Arguments) {
  const std::string Command = std::string("'") + LISTPACK_PATH + "' " + Arguments + " 2>/dev/null";
  const int Status = std::system(Command.c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Fixture whose Dir is a new temporary folder for each test.
class ListFileTest : public ::testing::Test {
 protected:
  TTempDir Dir;
};

}  // namespace

TEST_F(ListFileTest, ToolPacksAnImageManifestWithSearchFolders) {
  TTempDir Rendered;
  WritePng(Dir.Path("sky.png"), 4, 2, [](int, int) { return 0x123456u; });
  // Columns 32 and 65 hold colour 0 and every other pixel is 0xFF. The 98 pixels therefore split
  // into three 32-wide patterns with a 1-pixel skip between them: 32 + 1 + 32 + 1 + 32 = 98,
  // matching pattern_width = 32 and skip_width = 1 below.
  WritePng(Rendered.Path("ship.png"), 98, 32, [](int X, int) { return X % 33 == 32 ? 0u : 0xFFu; });
  // The manifest's folder wins over a search folder that holds the same name.
  WritePng(Rendered.Path("sky.png"), 1, 1, [](int, int) { return 0u; });
  // Shows the syntax the manifest reader accepts: '#' comments, also after a header; blank lines;
  // item names whose case is kept; and colours in hex with a leading '$'.
  WriteText(Dir.Path("Main.list"),
            "# the main list\n"
            "[sky]                 # whole picture\n"
            "file = sky.png\n"
            "\n"
            "[Ship]\n"
            "file = ship.png\n"
            "pattern_width = 32\n"
            "pattern_height = 32\n"
            "skip_width = 1\n"
            "transparent = false\n"
            "transparent_color = $FF953D\n"
            "system_memory = false\n");
  // The first search folder does not exist and the tool still succeeds, finding ship.png in the
  // second.
  ASSERT_EQ(RunListPack("--out " + Dir.Path("Main.dxg") + " --manifest " + Dir.Path("Main.list") +
                        " --search " + Dir.Folder() + "/missing --search " + Rendered.Folder()),
            0);
  // Items come back in manifest order. An item that sets only file gets pattern width 0,
  // transparency on with colour 0 and system memory on, as sky shows, and its PNG bytes are stored
  // unchanged.
  const auto Items = ReadImageListFile(Dir.Path("Main.dxg"));
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(Items[0].Name, "sky");
  EXPECT_EQ(Items[0].PatternWidth, 0);
  EXPECT_TRUE(Items[0].Transparent);
  EXPECT_EQ(Items[0].TransparentColor, 0u);
  EXPECT_TRUE(Items[0].SystemMemory);
  EXPECT_EQ(Items[0].Png, ReadBytes(Dir.Path("sky.png")));
  EXPECT_EQ(Items[1].Name, "Ship");
  EXPECT_EQ(Items[1].PatternWidth, 32);
  EXPECT_EQ(Items[1].PatternHeight, 32);
  EXPECT_EQ(Items[1].SkipWidth, 1);
  // SkipHeight stays 0 because the manifest set only skip_width.
  EXPECT_EQ(Items[1].SkipHeight, 0);
  EXPECT_FALSE(Items[1].Transparent);
  EXPECT_EQ(Items[1].TransparentColor, 0xFF953Du);
  EXPECT_FALSE(Items[1].SystemMemory);
  EXPECT_EQ(Items[1].Png, ReadBytes(Rendered.Path("ship.png")));
}

TEST_F(ListFileTest, ToolPacksAWaveManifest) {
  WriteWav(Dir.Path("laser.wav"), 22050, 100);
  WriteWav(Dir.Path("rocket.wav"), 11025, 10);
  WriteText(Dir.Path("firing.list"),
            "[PlayerLaser]\nfile = laser.wav\nlooped = true\nmax_playing_count = 3\n"
            "volume = -500\npan = 10000\nfrequency = 44100\n"
            "[PlayerRocket]\nfile = rocket.wav\n");
  // The options come in the other order than in the picture test and are still accepted.
  ASSERT_EQ(
      RunListPack("--manifest " + Dir.Path("firing.list") + " --out " + Dir.Path("firing.dxw")), 0);
  const auto Items = ReadWaveListFile(Dir.Path("firing.dxw"));
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(Items[0].Name, "PlayerLaser");
  EXPECT_TRUE(Items[0].Looped);
  EXPECT_EQ(Items[0].MaxPlayingCount, 3);
  EXPECT_EQ(Items[0].Volume, -500);
  EXPECT_EQ(Items[0].Pan, 10000);
  EXPECT_EQ(Items[0].Frequency, 44100);
  EXPECT_EQ(Items[0].Wav, ReadBytes(Dir.Path("laser.wav")));
  EXPECT_EQ(Items[1].Name, "PlayerRocket");
  EXPECT_FALSE(Items[1].Looped);
  // PlayerRocket sets only file, so its looped flag, playing limit and frequency keep their zero
  // defaults.
  EXPECT_EQ(Items[1].MaxPlayingCount, 0);
  EXPECT_EQ(Items[1].Frequency, 0);
}

TEST_F(ListFileTest, ToolFailsOnBadInputAndWritesNothing) {
  WriteWav(Dir.Path("a.wav"), 8000, 10);
  WriteText(Dir.Path("bad.list"), "[a]\nfile = a.wav\nloud = yes\n");
  WriteText(Dir.Path("missing.list"), "[a]\nfile = nowhere.wav\n");
  WriteText(Dir.Path("good.list"), "[a]\nfile = a.wav\n");
  // The failing runs cover an unknown key 'loud', a file entry that does not exist, a manifest
  // that does not exist, a sound in a picture list, an output extension that is neither .dxg nor
  // .dxw, and no --out at all. The two exists checks then require that no failed run left an
  // output file behind.
  EXPECT_NE(RunListPack("--out " + Dir.Path("x.dxw") + " --manifest " + Dir.Path("bad.list")), 0);
  EXPECT_NE(RunListPack("--out " + Dir.Path("x.dxw") + " --manifest " + Dir.Path("missing.list")),
            0);
  EXPECT_NE(RunListPack("--out " + Dir.Path("x.dxw") + " --manifest " + Dir.Path("none.list")), 0);
  // A sound is no picture.
  EXPECT_NE(RunListPack("--out " + Dir.Path("x.dxg") + " --manifest " + Dir.Path("good.list")), 0);
  EXPECT_NE(RunListPack("--out " + Dir.Path("x.bin") + " --manifest " + Dir.Path("good.list")), 0);
  EXPECT_NE(RunListPack("--manifest " + Dir.Path("good.list")), 0);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("x.dxw")));
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("x.dxg")));
  // The same good manifest with a .dxw output succeeds, so the earlier failures came from the bad
  // inputs and not from good.list itself.
  EXPECT_EQ(RunListPack("--out " + Dir.Path("x.dxw") + " --manifest " + Dir.Path("good.list")), 0);
}

TEST_F(ListFileTest, ManifestErrorsNameTheLine) {
  struct TCase {
    const char* Text;
    const char* Error;
  };
  // Each expected text is the fragment after the manifest path and the line number in parentheses.
  // A missing file key is reported on the item's header line. A second [A] after [a] counts as a
  // duplicate, so item names compare without regard to case. A negative number is refused as not a
  // number, and looped is an unknown key for a picture list.
  const TCase Cases[] = {
      {"file = a.png\n", "(1): key 'file' before the first [item]"},
      {"[a]\nfile = a.png\n[A]\nfile = b.png\n", "(3): item 'A' given twice"},
      {"[a]\npattern_width = 3\n", "(1): item 'a' has no 'file ='"},
      {"[a]\nfile = a.png\npattern_width = -1\n", "(3): pattern_width = '-1' is not a number"},
      {"[a]\nfile = a.png\npattern_width = 12x\n", "(3): pattern_width = '12x'"},
      {"[a]\nfile = a.png\ntransparent = yes\n", "(3): transparent = 'yes' is neither"},
      {"[a]\nfile = a.png\ntransparent_color = 255\n", "(3): transparent_color = '255' must be"},
      {"[a]\nfile = a.png\ntransparent_color = $1000000\n", "(3): transparent_color"},
      {"[a]\nfile = a.png\nlooped = true\n", "(3): unknown key 'looped' for a .dxg list"},
      {"[a]\nfile = a.png\nfile = b.png\n", "(3): key 'file' given twice"},
      {"[a\nfile = a.png\n", "(1): an item header must end with ']'"},
      {"[]\n", "(1): empty item name"},
      {"[a]\nfile a.png\n", "(2): expected 'key = value'"},
  };
  for (const TCase& Case : Cases) {
    WriteText(Dir.Path("m.list"), Case.Text);
    const std::string Error =
        ErrorOf([&] { ReadListManifest(Dir.Path("m.list"), TListKind::lkImages); });
    // The search joins the path to the fragment, so the message must contain the manifest path
    // immediately followed by '(line):' and the reason.
    EXPECT_NE(Error.find(Dir.Path("m.list") + Case.Error), std::string::npos)
        << Case.Text << " gave: " << Error;
  }
  struct TWaveCase {
    const char* Text;
    const char* Error;
  };
  // Sound values have their own checks: pan 10001, volume 1, frequency 50 and max_playing_count -1
  // are refused. A picture key such as pattern_width is unknown for a .dxw list.
  const TWaveCase WaveCases[] = {
      {"[a]\nfile = a.wav\npan = 10001\n", "(3): pan = '10001'"},
      {"[a]\nfile = a.wav\nvolume = 1\n", "(3): volume = '1'"},
      {"[a]\nfile = a.wav\nfrequency = 50\n", "(3): frequency = 50 is below 100 Hz"},
      {"[a]\nfile = a.wav\nmax_playing_count = -1\n", "(3): max_playing_count = '-1'"},
      {"[a]\nfile = a.wav\npattern_width = 0\n", "(3): unknown key 'pattern_width' for a .dxw"},
  };
  for (const TWaveCase& Case : WaveCases) {
    WriteText(Dir.Path("m.list"), Case.Text);
    const std::string Error =
        ErrorOf([&] { ReadListManifest(Dir.Path("m.list"), TListKind::lkWaves); });
    EXPECT_NE(Error.find(Dir.Path("m.list") + Case.Error), std::string::npos)
        << Case.Text << " gave: " << Error;
  }
}

TEST_F(ListFileTest, DamagedFilesAreRejectedNamingTheFile) {
  TImageItemData Item;
  Item.Name = "sky";
  Item.Png = {1, 2, 3, 4, 5};
  // One item with a 3-letter name and 5 bytes of PNG data gives the 50-byte file laid out below;
  // each case then breaks one field of a copy.
  WriteImageListFile(Dir.Path("good.dxg"), {Item});
  const std::vector<uint8_t> Good = ReadBytes(Dir.Path("good.dxg"));
  // Layout: magic 0..3, version 4..7, count 8..11, name length 12..15, name
  // 16..18, four sizes 19..34, flag 35, colour 36..39, flag 40, data length
  // 41..44, data 45..49.
  ASSERT_EQ(Good.size(), 50u);
  // Returns a copy of Good with Bytes written over it from offset At, leaving the other bytes as
  // they were.
  auto Patched = [&](size_t At, std::vector<uint8_t> Bytes) {
    std::vector<uint8_t> D = Good;
    std::copy(Bytes.begin(), Bytes.end(), D.begin() + static_cast<std::ptrdiff_t>(At));
    return D;
  };
  struct TCase {
    std::vector<uint8_t> Data;
    const char* Error;
  };
  // Multi-byte fields are little-endian: FF FF FF 0F at offset 8 reads as 268435455, 00 00 01 00
  // at 12 as 65536, and FF FF FF FF in the first size as a signed -1. A data length of 6 claims
  // one byte more than the 5 that follow. A 1 in byte 39 sets the colour's top byte. A 2-byte file
  // cannot hold the magic word, and a file cut to 38 bytes already fails the count check for its
  // single item.
  const TCase Cases[] = {
      {Patched(0, {'Z', 'D', 'X', 'W'}), "wrong magic word"},
      {{'Z', 'D'}, "wrong magic word"},
      {Patched(4, {2}), "unknown version 2"},
      {Patched(8, {0xFF, 0xFF, 0xFF, 0x0F}), "item count 268435455 beyond the file size"},
      {Patched(12, {0x00, 0x00, 0x01, 0x00}), "length 65536 of the item name beyond the end"},
      {Patched(41, {6}), "length 6 of the picture beyond the end"},
      {std::vector<uint8_t>(Good.begin(), Good.begin() + 38), "item count 1 beyond the file size"},
      {Patched(35, {2}), "transparent flag is not a boolean"},
      {Patched(19, {0xFF, 0xFF, 0xFF, 0xFF}), "pattern or skip size -1 out of range"},
      {Patched(39, {1}), "is not a 24-bit colour"},
  };
  for (const TCase& Case : Cases) {
    WriteBytes(Dir.Path("bad.dxg"), Case.Data);
    const std::string Error = ErrorOf([&] { ReadImageListFile(Dir.Path("bad.dxg")); });
    // Every message starts with 'Damaged list file', the path and a colon, and carries the
    // specific reason after them.
    EXPECT_NE(Error.find("Damaged list file " + Dir.Path("bad.dxg") + ": "), std::string::npos)
        << Error;
    EXPECT_NE(Error.find(Case.Error), std::string::npos) << Error;
  }
  // Cut inside the last item of a file whose count still fits.
  TImageItemData Big = Item;
  // The first item grows to 40 data bytes so that the count of 2 still fits the cut file and the
  // reader gets as far as the second item.
  Big.Png.assign(40, 7);
  WriteImageListFile(Dir.Path("two.dxg"), {Big, Item});
  std::vector<uint8_t> Cut = ReadBytes(Dir.Path("two.dxg"));
  // The second item ends with the colour, a 1-byte flag, a 4-byte data length and 5 data bytes.
  // Cutting 11 bytes removes those 10 plus the last byte of the colour.
  Cut.resize(Cut.size() - 11);
  WriteBytes(Dir.Path("bad.dxg"), Cut);
  EXPECT_NE(ErrorOf([&] {
              ReadImageListFile(Dir.Path("bad.dxg"));
            }).find("truncated in the transparent colour"),
            std::string::npos);
  std::vector<uint8_t> Longer = Good;
  Longer.push_back(0);
  WriteBytes(Dir.Path("bad.dxg"), Longer);
  // A single trailing byte after the last item is refused as well.
  EXPECT_NE(ErrorOf([&] { ReadImageListFile(Dir.Path("bad.dxg")); }).find("1 unexpected bytes"),
            std::string::npos);
  // A missing file gives its own exact message, without the 'Damaged list file' prefix.
  EXPECT_EQ(ErrorOf([&] { ReadImageListFile(Dir.Path("none.dxg")); }),
            "Cannot open list file " + Dir.Path("none.dxg"));
  // The magic word tells the kinds apart: a valid picture list read as a sound list fails.
  EXPECT_NE(ErrorOf([&] { ReadWaveListFile(Dir.Path("good.dxg")); }).find("wrong magic word"),
            std::string::npos);
}

TEST_F(ListFileTest, WaveFileRoundTripAndRangeChecks) {
  TWaveItemData Item;
  Item.Name = "Ping";
  Item.Looped = true;
  Item.MaxPlayingCount = 4;
  Item.Volume = -10000;
  Item.Pan = -10000;
  Item.Frequency = 100;
  Item.Wav = {9, 8, 7};
  // The second item is default-constructed, so a zero-length sound must survive the round trip, as
  // must pan -10000 and frequency 100, the 100 Hz floor the manifest check names.
  WriteWaveListFile(Dir.Path("w.dxw"), {Item, TWaveItemData{}});
  const auto Items = ReadWaveListFile(Dir.Path("w.dxw"));
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(Items[0].Name, "Ping");
  EXPECT_TRUE(Items[0].Looped);
  EXPECT_EQ(Items[0].MaxPlayingCount, 4);
  EXPECT_EQ(Items[0].Volume, -10000);
  EXPECT_EQ(Items[0].Pan, -10000);
  EXPECT_EQ(Items[0].Frequency, 100);
  EXPECT_EQ(Items[0].Wav, Item.Wav);
  EXPECT_TRUE(Items[1].Wav.empty());
  Item.Pan = 10001;
  // The writer checks ranges itself, not only the manifest reader: pan 10001 makes it throw
  // EListFileError.
  EXPECT_THROW(WriteWaveListFile(Dir.Path("w.dxw"), {Item}), EListFileError);
  EXPECT_EQ(ReadWaveListFile(Dir.Path("w.dxw")).size(), 2u);  // the old file stays
}

TEST_F(ListFileTest, PicturesInOtherFormatsAreStoredAsPng) {
  // A 2 × 1 XPM picture whose second pixel has colour #3D95FF. The tool must convert it, and the
  // test decodes the stored bytes as PNG to check that pixel.
  WriteText(Dir.Path("dot.xpm"),
            "/* XPM */\nstatic char *dot[] = {\n\"2 1 2 1\",\n\". c #000000\",\n"
            "\"o c #3D95FF\",\n\".o\"};\n");
  WriteText(Dir.Path("dot.list"), "[dot]\nfile = dot.xpm\n");
  // The file entry points at a text file, which is no picture, so packing text.list must fail.
  WriteText(Dir.Path("text.list"), "[text]\nfile = dot.list\n");
  ASSERT_EQ(RunListPack("--out " + Dir.Path("dot.dxg") + " --manifest " + Dir.Path("dot.list")), 0);
  EXPECT_NE(RunListPack("--out " + Dir.Path("t.dxg") + " --manifest " + Dir.Path("text.list")), 0);
  const auto Items = ReadImageListFile(Dir.Path("dot.dxg"));
  ASSERT_EQ(Items.size(), 1u);
  WriteBytes(Dir.Path("dot.png"), Items[0].Png);
  SDL_Surface* Picture = IMG_Load(Dir.Path("dot.png").c_str());
  ASSERT_NE(Picture, nullptr);
  EXPECT_EQ(Picture->w, 2);
  Uint8 R = 0, G = 0, B = 0;
  // A paletted surface holds one byte per pixel, so the second pixel is byte 1. Otherwise the
  // value is read BytesPerPixel bytes in, and SDL_GetRGB maps it to its components through the
  // surface format.
  const Uint32 Pixel = Picture->format->BytesPerPixel == 1
                           ? static_cast<uint8_t*>(Picture->pixels)[1]
                           : *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(Picture->pixels) +
                                                        Picture->format->BytesPerPixel);
  SDL_GetRGB(Pixel, Picture->format, &R, &G, &B);
  EXPECT_EQ((std::vector<int>{R, G, B}), (std::vector<int>{0x3D, 0x95, 0xFF}));
  SDL_FreeSurface(Picture);
  // No file named after the output with .picture.png appended may remain after packing.
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("dot.dxg.picture.png")));
}
