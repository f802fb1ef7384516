/*
 * Checks the drawing layer: image lists read from .dxg files and their pattern grids, transparency
 * and pixel formats, preparation of items tied to the display's initialisation, surface locks and
 * colour keys, display notifications, the window, and text on the canvas. WriteList makes a
 * one-item list file in a temporary folder, and each test loads it into a TDXImageList bound to
 * the fixture's initialised TDXDraw. Colours are written $BBGGRR, with red in the low byte, as the
 * paletted and window tests show. Tests that borrow the canvas release it at the end.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestHelpers.h"
#include "platform/ImageList.h"
#include "platform/ListFile.h"

using namespace zendrik;
using zendrik::test::ErrorOf;
using namespace zendrik::test;

namespace {

constexpr uint32_t Key = 0x00FF00;   // the transparent colour of the test pictures
constexpr uint32_t Back = 0x400000;  // the back buffer's fill

class DrawTest : public ::testing::Test {
 protected:
  // Every test starts with an initialised display.
  void SetUp() override { Draw.Initialize(); }

  // A .dxg file with one item of the given picture and pattern grid.
  void WriteList(const std::string& Name, int Width, int Height, int PatternWidth,
                 int PatternHeight, int SkipWidth, int SkipHeight,
                 const std::function<uint32_t(int, int)>& Colour) {
    // Each call overwrites p.png and l.dxg, so reloading l.dxg gives only the latest item. The PNG
    // bytes are embedded in the item.
    WritePng(Dir.Path("p.png"), Width, Height, Colour);
    TImageItemData Item;
    Item.Name = Name;
    Item.PatternWidth = PatternWidth;
    Item.PatternHeight = PatternHeight;
    Item.SkipWidth = SkipWidth;
    Item.SkipHeight = SkipHeight;
    Item.TransparentColor = Key;
    Item.Png = ReadBytes(Dir.Path("p.png"));
    WriteImageListFile(Dir.Path("l.dxg"), {Item});
  }

  TTempDir Dir;
  TDXDraw Draw;
};

}  // namespace

TEST_F(DrawTest, PatternCountFollowsTheGrid) {
  struct TCase {
    int Width, Height, PatternWidth, PatternHeight, SkipWidth, SkipHeight, Count;
  };
  // The counts fit (Size + Skip) / (Pattern + Skip) on each axis, multiplied. For 98 across with
  // 32 and a gap of 1, 99 / 33 = 3, and for 97 it is 98 / 33 = 2. For 98 × 65 it is 3 × 2 = 6, and
  // for 20 with 32 it is 0.
  const TCase Cases[] = {
      {320, 32, 32, 32, 0, 0, 10},  // ten patterns side by side
      {98, 32, 32, 32, 1, 0, 3},    // 2 whole steps and a last pattern without gap
      {97, 32, 32, 32, 1, 0, 2},    // the rest is too short for a pattern
      {98, 65, 32, 32, 1, 1, 6},    // the same rule on both axes
      {50, 40, 0, 0, 0, 0, 1},      // no pattern size: the whole picture
      {50, 40, 0, 0, 3, 3, 1},     {20, 20, 32, 32, 0, 0, 0},  // patterns larger than the picture
  };
  // One list serves all cases. Items(0) must be the newly loaded item each time, so a load
  // replaces the contents.
  TDXImageList List(&Draw);
  for (const TCase& C : Cases) {
    WriteList("x", C.Width, C.Height, C.PatternWidth, C.PatternHeight, C.SkipWidth, C.SkipHeight,
              [](int, int) { return 0u; });
    List.LoadFromFile(Dir.Path("l.dxg"));
    const TPictureCollectionItem* Item = List.Items(0);
    EXPECT_EQ(Item->PatternCount(), C.Count)
        << C.Width << "x" << C.Height << " by " << C.PatternWidth << "+" << C.SkipWidth;
    // Width and Height are one pattern's size, or the whole picture's when no pattern size is
    // given.
    EXPECT_EQ(Item->Width(), C.PatternWidth ? C.PatternWidth : C.Width);
    EXPECT_EQ(Item->Height(), C.PatternHeight ? C.PatternHeight : C.Height);
  }
  // Pattern rectangles run left to right, then top to bottom, across the gaps.
  WriteList("x", 98, 65, 32, 32, 1, 1, [](int, int) { return 0u; });
  List.LoadFromFile(Dir.Path("l.dxg"));
  const TPictureCollectionItem* Item = List.Items(0);
  // Rectangles are Left, Top, Right, Bottom with steps of 33. Pattern 2 starts at 2 × 33 = 66, and
  // pattern 4 is row 1, column 1 at (33, 33). Index 6 and -1 are out of range: an empty rectangle
  // and no surface.
  EXPECT_EQ(Item->PatternRect(0), (TRect{0, 0, 32, 32}));
  EXPECT_EQ(Item->PatternRect(2), (TRect{66, 0, 98, 32}));
  EXPECT_EQ(Item->PatternRect(4), (TRect{33, 33, 65, 65}));
  EXPECT_EQ(Item->PatternRect(6), (TRect{}));
  EXPECT_EQ(Item->PatternRect(-1), (TRect{}));
  EXPECT_NE(Item->PatternSurface(5), nullptr);
  EXPECT_EQ(Item->PatternSurface(6), nullptr);
  EXPECT_EQ(Item->PatternSurface(-1), nullptr);
}

TEST_F(DrawTest, PatternDrawnWithTransparencyPixelByPixel) {
  // Two 4 × 3 patterns with a gap of 1; the second has a see-through cross.
  auto Colour = [](int X, int Y) -> uint32_t {
    if (X < 5) return 0x0000FF;
    if (X == 7 || Y == 1) return Key;
    return 0x123456 + static_cast<uint32_t>(X * 16 + Y);
  };
  WriteList("Ship", 9, 3, 4, 3, 1, 0, Colour);
  TDXImageList List(&Draw);
  List.LoadFromFile(Dir.Path("l.dxg"));
  // Looked up in another case than it was written.
  TPictureCollectionItem* Item = List.Find("SHIP");
  ASSERT_EQ(Item->PatternCount(), 2);
  TDXSurface* Surface = Draw.Surface();
  Draw.Fill(Back);
  Item->Draw(Surface, 10, 20, 1);
  // A margin of two pixels around the drawn 4 × 3 pattern is checked as well, so nothing may be
  // drawn outside it. Inside, the source pixel is pattern 1's, offset by 5.
  for (int Y = 18; Y < 25; ++Y) {
    for (int X = 8; X < 16; ++X) {
      const bool Inside = X >= 10 && X < 14 && Y >= 20 && Y < 23;
      const uint32_t Source = Inside ? Colour(X - 10 + 5, Y - 20) : Key;
      EXPECT_EQ(Surface->Pixel(X, Y), Source == Key ? Back : Source) << X << "," << Y;
    }
  }
  // Without transparency the key colour is drawn like any other.
  Item->Transparent = false;
  Item->Draw(Surface, 10, 20, 1);
  // (12, 20) is pattern column 2, which is source column 7, the see-through column.
  EXPECT_EQ(Surface->Pixel(12, 20), Key);
  // Scaled to twice the size, each source pixel covers 2 × 2.
  Draw.Fill(Back);
  Item->Transparent = true;
  Item->StretchDraw(Surface, {0, 0, 8, 6}, 1);
  // Each target pixel (x, y) comes from pattern pixel (x / 2, y / 2). So (1, 1) takes Colour(5,
  // 0), and (0, 2) lands on row 1, which is see-through. (5, 0) lands on the see-through column 7,
  // and (7, 5) takes Colour(8, 2).
  EXPECT_EQ(Surface->Pixel(1, 1), Colour(5, 0));
  EXPECT_EQ(Surface->Pixel(0, 2), Back);
  EXPECT_EQ(Surface->Pixel(5, 0), Back);
  EXPECT_EQ(Surface->Pixel(7, 5), Colour(8, 2));
  // Out of range or not prepared: nothing is drawn.
  Draw.Fill(Back);
  Item->Draw(Surface, 0, 0, 2);
  Item->Draw(Surface, 0, 0, -1);
  EXPECT_EQ(Surface->Pixel(0, 0), Back);
  // After Finalize the item is not prepared, so even pattern 0 draws nothing.
  Item->Finalize();
  Item->Draw(Surface, 0, 0, 0);
  EXPECT_EQ(Surface->Pixel(0, 0), Back);
}

// In an RGBA picture a pixel with alpha 0 becomes the item's transparent colour and reads as the
// surface's colour key. An opaque pixel keeps its colour: red reads as 0x0000FF.
TEST_F(DrawTest, AlphaPicturesShowTheirSeeThroughPartsInTheTransparentColour) {
  SDL_Surface* Rgba = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
  auto* Pixels = static_cast<uint8_t*>(Rgba->pixels);
  const uint8_t Data[8] = {255, 0, 0, 255, 0, 0, 0, 0};  // opaque red, see-through black
  std::copy(Data, Data + 8, Pixels);
  TDXImageList List(&Draw);
  TPictureCollectionItem* Item = List.Add();
  Item->SetTransparentColor(0xFF00FF);
  Item->SetPicture(std::make_unique<TDXSurface>(Rgba));
  EXPECT_EQ(Item->PatternSurface(0)->Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(Item->PatternSurface(0)->Pixel(1, 0), 0xFF00FFu);
  EXPECT_EQ(Item->PatternSurface(0)->RawPixel(1, 0), Item->PatternSurface(0)->ColorKey());
  // Only the prepared pixels are kept; they survive the display going and a
  // new transparent colour reaches them.
  EXPECT_EQ(Item->Picture(), Item->PatternSurface(0));
  Draw.Finalize();
  EXPECT_EQ(Item->PatternSurface(0), nullptr);
  Item->SetTransparentColor(0x00FF00);
  Draw.Initialize();
  ASSERT_TRUE(Item->Prepared());
  EXPECT_EQ(Item->PatternSurface(0)->Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(Item->PatternSurface(0)->Pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(Item->PatternSurface(0)->RawPixel(1, 0), Item->PatternSurface(0)->ColorKey());
  EXPECT_EQ(Item->Width(), 2);
  EXPECT_EQ(Item->PatternCount(), 1);
}

TEST_F(DrawTest, PalettedPicturesKeepTheirColours) {
  // A two-entry palette. Pixel 0 has red 0x3D, green 0x95 and blue 0xFF, so it must read $BBGGRR
  // as 0xFF953D.
  SDL_Surface* Paletted = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 8, SDL_PIXELFORMAT_INDEX8);
  const SDL_Color Colors[2] = {{0x3D, 0x95, 0xFF, 255}, {0x10, 0x20, 0x30, 255}};
  SDL_SetPaletteColors(Paletted->format->palette, Colors, 0, 2);
  static_cast<uint8_t*>(Paletted->pixels)[0] = 0;
  static_cast<uint8_t*>(Paletted->pixels)[1] = 1;
  TDXImageList List(&Draw);
  TPictureCollectionItem* Item = List.Add();
  Item->SetPicture(std::make_unique<TDXSurface>(Paletted));
  EXPECT_EQ(Item->PatternSurface(0)->Pixel(0, 0), 0xFF953Du);
  EXPECT_EQ(Item->PatternSurface(0)->Pixel(1, 0), 0x302010u);
}

TEST_F(DrawTest, ItemsArePreparedOnlyWhileTheDisplayIsInitialised) {
  WriteList("a", 4, 4, 0, 0, 0, 0, [](int, int) { return 0xFFu; });
  // Made without a display: loading works and the pattern count is known, but nothing is prepared.
  TDXImageList List;
  List.LoadFromFile(Dir.Path("l.dxg"));
  EXPECT_FALSE(List.Items(0)->Prepared());
  EXPECT_EQ(List.Items(0)->PatternCount(), 1);
  List.SetDXDraw(&Draw);  // registering with an initialised display prepares
  EXPECT_TRUE(List.Items(0)->Prepared());
  Draw.Finalize();
  EXPECT_FALSE(List.Items(0)->Prepared());
  EXPECT_FALSE(Draw.CanDraw());
  Draw.Initialize();
  EXPECT_TRUE(List.Items(0)->Prepared());
  {
    // An uninitialised display unprepares the items. When it is destroyed at the brace the list
    // loses it, so DXDraw() becomes null.
    TDXDraw Other;
    List.SetDXDraw(&Other);
    EXPECT_FALSE(List.Items(0)->Prepared());
  }
  EXPECT_EQ(List.DXDraw(), nullptr);  // the display was destroyed
}

// Find matches without regard to case and returns the first match, so "Sky" finds "sky" before
// "SKY". After a rename only the new name is found. Items past the end throws EListError.
TEST_F(DrawTest, FindIgnoresCaseAndNamesTheMissingImage) {
  TDXImageList List;
  List.Add()->SetName("GameBase");
  List.Add()->SetName("sky");
  List.Add()->SetName("SKY");
  EXPECT_EQ(List.Find("gamebase"), List.Items(0));
  EXPECT_EQ(List.Find("Sky"), List.Items(1));
  List.Items(0)->SetName("Door");
  EXPECT_EQ(List.Find("DOOR"), List.Items(0));
  EXPECT_EQ(ErrorOf([&] { List.Find("GameBase"); }), "Image 'GameBase' not found");
  EXPECT_THROW(List.Items(3), EListError);
}

// A failed load throws with the file, the item and the reason, and the earlier single item "kept"
// remains. A missing file throws EListFileError.
TEST_F(DrawTest, DamagedPictureLeavesTheListAsItWas) {
  WriteList("kept", 4, 4, 0, 0, 0, 0, [](int, int) { return 0u; });
  TDXImageList List(&Draw);
  List.LoadFromFile(Dir.Path("l.dxg"));
  TImageItemData Bad;
  Bad.Name = "broken";
  Bad.Png = {0x89, 'P', 'N', 'G', 1, 2, 3};
  WriteImageListFile(Dir.Path("bad.dxg"), {Bad});
  EXPECT_EQ(
      ErrorOf([&] { List.LoadFromFile(Dir.Path("bad.dxg")); }),
      "Damaged list file " + Dir.Path("bad.dxg") + ": item 'broken': no readable PNG picture");
  EXPECT_THROW(List.LoadFromFile(Dir.Path("none.dxg")), EListFileError);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Items(0)->Name(), "kept");
}

// The decoder sets aside the size a PNG declares, however few bytes follow:
// pictures beyond 8192 on a side or 16,777,216 pixels are refused first.
TEST_F(DrawTest, PicturesDeclaringHugeSizesAreRefusedBeforeDecoding) {
  // A PNG's signature and the start of its IHDR chunk, the rest left out.
  auto Header = [](uint32_t Width, uint32_t Height) {
    std::vector<uint8_t> Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // Each of width and height is appended most significant byte first.
    for (uint32_t Value : {Width, Height}) {
      for (int Shift = 24; Shift >= 0; Shift -= 8)
        Png.push_back(static_cast<uint8_t>(Value >> Shift));
    }
    return Png;
  };
  const struct {
    uint32_t Width, Height;
    const char* Error;
  } Cases[] = {
      {20000, 20000, "picture of 20000x20000 pixels, beyond 8192 on a side or 16777216 in all"},
      {8193, 1, "picture of 8193x1 pixels, beyond 8192 on a side or 16777216 in all"},
      {8192, 2049, "picture of 8192x2049 pixels, beyond 8192 on a side or 16777216 in all"},
      {8192, 2048, "no readable PNG picture"},  // within bounds: decoded, and found cut short
  };
  TDXImageList List(&Draw);
  for (const auto& Case : Cases) {
    TImageItemData Item;
    Item.Name = "big";
    Item.Png = Header(Case.Width, Case.Height);
    WriteImageListFile(Dir.Path("big.dxg"), {Item});
    EXPECT_EQ(ErrorOf([&] { List.LoadFromFile(Dir.Path("big.dxg")); }),
              "Damaged list file " + Dir.Path("big.dxg") + ": item 'big': " + Case.Error);
  }
}

TEST_F(DrawTest, LocksDoNotNestAndReportTheirDepth) {
  // Repeated at each supported depth.
  for (int Bits : {8, 16, 24, 32}) {
    TDXSurface Surface(10, 8, Bits);
    TLockInfo Whole, Part, Again;
    ASSERT_TRUE(Surface.Lock(nullptr, Whole)) << Bits;
    EXPECT_EQ(Whole.BitCount, Bits);
    EXPECT_EQ(Whole.Bits, static_cast<uint8_t*>(Surface.Handle()->pixels));
    EXPECT_GE(Whole.Pitch, 10 * Bits / 8);
    // While a lock is held, any second lock fails, whole or partial.
    EXPECT_FALSE(Surface.Lock(nullptr, Again));
    const TRect R{2, 3, 6, 8};
    EXPECT_FALSE(Surface.Lock(&R, Again));
    Surface.Unlock();
    EXPECT_EQ(Surface.LockCount(), 0);
    Surface.Unlock();  // without a lock: nothing
    EXPECT_EQ(Surface.LockCount(), 0);
    ASSERT_TRUE(Surface.Lock(&R, Part));
    // A partial lock points at row Top, column Left: at 32 bits that is 3 rows of Pitch plus 2 × 4
    // bytes.
    EXPECT_EQ(Part.Bits, Whole.Bits + 3 * Whole.Pitch + 2 * Bits / 8);
    EXPECT_EQ(Part.Pitch, Whole.Pitch);
    Surface.Unlock();
    // The full client rectangle may be locked. One reaching column 11 of a 10-wide surface, or one
    // of zero width, is refused and leaves no lock.
    const TRect Full = Surface.ClientRect(), Outside{5, 5, 11, 8}, Empty{3, 3, 3, 5};
    EXPECT_TRUE(Surface.Lock(&Full, Part));
    Surface.Unlock();
    EXPECT_FALSE(Surface.Lock(&Outside, Part));
    EXPECT_FALSE(Surface.Lock(&Empty, Part));
    EXPECT_EQ(Surface.LockCount(), 0);
    // A pixel of the transparent colour reads as the source colour key; another does not.
    Surface.SetTransparentColor(0xFF8000);
    Surface.Fill(0);
    Surface.FillRect({4, 4, 5, 5}, 0xFF8000);
    // Only a pixel filled with the transparent colour has the colour key as its raw value, at
    // every depth.
    EXPECT_EQ(Surface.RawPixel(4, 4), Surface.ColorKey()) << Bits;
    EXPECT_NE(Surface.RawPixel(3, 4), Surface.ColorKey()) << Bits;
  }
  // 12 bits is no supported depth.
  EXPECT_THROW(TDXSurface(4, 4, 12), Exception);
}

TEST_F(DrawTest, SourceColorKeyIsInTheSurfacesOwnFormat) {
  // The colour key is the transparent colour in each surface's raw pixel format. Red becomes
  // 0xFF0000 at 32 bits and the top five bits, 0xF800, in 5-6-5.
  TDXSurface Wide(1, 1, 32), Short(1, 1, 16), Three(1, 1, 24);
  for (TDXSurface* S : {&Wide, &Short, &Three}) S->SetTransparentColor(0x0000FF);  // red
  EXPECT_EQ(Wide.ColorKey(), 0xFF0000u);   // x8r8g8b8, the low 24 bits
  EXPECT_EQ(Short.ColorKey(), 0xF800u);    // r5g6b5
  EXPECT_EQ(Three.ColorKey(), 0xFF0000u);  // red first in memory, read as b0 << 16
}

TEST_F(DrawTest, NotificationsOnRegistrationAndAcrossInitialisation) {
  std::vector<TDXDrawNotifyType> Seen;
  int Owner = 0;
  auto Handler = [&](TDXDraw* Sender, TDXDrawNotifyType Type) {
    EXPECT_EQ(Sender, &Draw);
    Seen.push_back(Type);
  };
  using N = TDXDrawNotifyType;
  // Registering with an initialised display replays its state to the new listener: surface size,
  // initialize, surface initialize, restore.
  Draw.RegisterNotifyEvent(&Owner, Handler);
  EXPECT_EQ(Seen, (std::vector<N>{N::dxntSetSurfaceSize, N::dxntInitialize,
                                  N::dxntInitializeSurface, N::dxntRestore}));
  Seen.clear();
  std::vector<std::string> Events;
  Draw.OnInitializing = [&](TObject*) { Events.push_back("initializing"); };
  Draw.OnInitialize = [&](TObject*) { Events.push_back("initialize"); };
  Draw.OnFinalize = [&](TObject*) { Events.push_back("finalize"); };
  // Initialising while initialised first finalises. Listeners hear the finalise notifications
  // before the initialising ones, and the OnFinalize, OnInitializing and OnInitialize events come
  // in that order.
  Draw.Initialize();  // finalises first
  EXPECT_EQ(Seen, (std::vector<N>{N::dxntFinalizeSurface, N::dxntFinalize, N::dxntInitializing,
                                  N::dxntInitialize, N::dxntInitializeSurface, N::dxntRestore}));
  EXPECT_EQ(Events, (std::vector<std::string>{"finalize", "initializing", "initialize"}));
  Seen.clear();
  // Unregistering sends the finalise notifications to the leaving listener.
  Draw.UnRegisterNotifyEvent(&Owner);
  EXPECT_EQ(Seen, (std::vector<N>{N::dxntFinalizeSurface, N::dxntFinalize}));
  Seen.clear();
  Draw.Finalize();
  EXPECT_TRUE(Seen.empty());
  // While finalised, registering sends only the surface size, and unregistering sends nothing.
  Draw.RegisterNotifyEvent(&Owner, Handler);
  Draw.UnRegisterNotifyEvent(&Owner);
  EXPECT_EQ(Seen, (std::vector<N>{N::dxntSetSurfaceSize}));
  EXPECT_EQ(Draw.Surface(), nullptr);
  Draw.Flip();  // nothing while not initialised
}

TEST_F(DrawTest, FlipAndFullScreenOnTheOffscreenDisplay) {
  // With doCenter alone the window shows its own surface, so after Flip the window's rows must
  // equal the back buffer's byte for byte, 800 × 4 bytes each.
  Draw.Options = doCenter;  // a plain window, which shows its own surface
  Draw.Initialize();
  ASSERT_TRUE(Draw.CanDraw());
  EXPECT_EQ(Draw.Surface()->ClientRect(), (TRect{0, 0, 800, 600}));
  EXPECT_EQ(Draw.Surface()->BitCount(), 32);
  Draw.Fill(0x0000FF);
  Draw.Surface()->FillRect({799, 0, 800, 1}, 0x123456);
  Draw.Surface()->FillRect({0, 599, 1, 600}, 0x654321);
  Draw.Flip();
  // The window shows the back buffer as it is.
  SDL_Surface* Window = SDL_GetWindowSurface(Draw.Window());
  ASSERT_NE(Window, nullptr);
  SDL_Surface* Back = Draw.Surface()->Handle();
  ASSERT_EQ(Window->format->format, Back->format->format);
  for (int Y = 0; Y < 600; ++Y) {
    ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(Window->pixels) + Y * Window->pitch,
                          static_cast<uint8_t*>(Back->pixels) + Y * Back->pitch, 800 * 4),
              0)
        << "row " << Y;
  }
  Draw.Options |= doFullScreen;
  Draw.Initialize();
  EXPECT_TRUE(Draw.CanDraw());
  Draw.Flip();
  Draw.DisplayBitCount = 16;
  // A full-screen mode of another depth fails with the size and depth in the message and leaves
  // the display uninitialised.
  EXPECT_EQ(ErrorOf([&] { Draw.Initialize(); }), "Display mode cannot be changed (800x600 16bit)");
  EXPECT_FALSE(Draw.Initialized());
  Draw.Options &= ~doFullScreen;
  // Without full screen it initialises again as an 800 × 600 window, with DisplayBitCount still
  // 16.
  Draw.Initialize();
  int W = 0, H = 0;
  SDL_GetWindowSize(Draw.Window(), &W, &H);
  EXPECT_EQ(W, 800);
  EXPECT_EQ(H, 600);
}

TEST_F(DrawTest, AWindowResizedUnderThePictureStillShowsIt) {
  // A window manager may size the window: its surface goes, and the
  // picture drawn on it must reach the new one whole.
  Draw.Options = doCenter;  // a plain window, drawn on its own surface
  Draw.Initialize();
  ASSERT_TRUE(Draw.CanDraw());
  // The back buffer is the window's own surface.
  ASSERT_EQ(Draw.Surface()->Handle(), SDL_GetWindowSurface(Draw.Window()));
  TDXSurface* Back = Draw.Surface();
  Draw.Fill(0x0000FF);
  Back->FillRect({10, 20, 11, 21}, 0x123456);
  SDL_SetWindowSize(Draw.Window(), 640, 480);
  Draw.Flip();
  // After the resize, Flip keeps the same TDXSurface object, still 800 × 600 and with its pixels,
  // and shows it on the window's new surface.
  EXPECT_EQ(Draw.Surface(), Back);  // the same object for those who hold it
  EXPECT_EQ(Back->Pixel(10, 20), 0x123456u);
  EXPECT_EQ(Back->Pixel(799, 599), 0x0000FFu);
  const auto WindowPixel = [&](int X, int Y) {
    SDL_Surface* Window = SDL_GetWindowSurface(Draw.Window());
    // Only the low 24 bits are compared, as the window's pixels are 32 bits wide.
    return reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(Window->pixels) +
                                             Y * Window->pitch)[X] &
           0xFFFFFF;
  };
  EXPECT_EQ(WindowPixel(10, 20), 0x563412u);  // $BBGGRR as SDL's RGB888
  Back->FillRect({0, 0, 1, 1}, 0xABCDEF);
  Draw.Flip();
  EXPECT_EQ(WindowPixel(0, 0), 0xEFCDABu);
}

TEST_F(DrawTest, AGraphicsCardIsARenderNodeOrNvidiasDevice) {
  namespace fs = std::filesystem;
  // HasGraphicsCard takes the device folder to search. A card node alone gives false, a render
  // node or nvidia0 gives true, and a missing folder gives false.
  const std::string Dev = Dir.Path("dev");
  fs::create_directories(Dev + "/dri");
  EXPECT_FALSE(HasGraphicsCard(Dev));
  WriteText(Dev + "/dri/card0", "");  // a display controller alone renders nothing
  EXPECT_FALSE(HasGraphicsCard(Dev));
  WriteText(Dev + "/dri/renderD128", "");
  EXPECT_TRUE(HasGraphicsCard(Dev));
  fs::remove_all(Dev + "/dri");
  WriteText(Dev + "/nvidia0", "");
  EXPECT_TRUE(HasGraphicsCard(Dev));
  EXPECT_FALSE(HasGraphicsCard(Dir.Path("missing")));
}

// With a clear brush, text changes only pixels within its TextWidth × TextHeight cell. Inside the
// cell they are the font colour or blended edge pixels; outside it the fill stays.
TEST_F(DrawTest, CanvasWritesTextInTheFontColourOnAClearBrush) {
  TCanvas& Canvas = Draw.Canvas();
  Draw.Fill(Back);
  Canvas.Font.Name = "Times New Roman";
  Canvas.Font.Size = 24;
  Canvas.Font.Color = 0xFF953D;
  Canvas.Brush.Style = TBrushStyle::bsClear;
  const int Width = Canvas.TextWidth("FPS: 100"), Height = Canvas.TextHeight("FPS: 100");
  EXPECT_GT(Width, Canvas.TextWidth("FPS: 1"));
  EXPECT_GT(Height, 20);
  Canvas.TextOut(20, 20, "FPS: 100");
  int Ink = 0, Other = 0;
  for (int Y = 0; Y < 100; ++Y) {
    for (int X = 0; X < 300; ++X) {
      const uint32_t P = Draw.Surface()->Pixel(X, Y);
      const bool InText = X >= 20 && X < 20 + Width && Y >= 20 && Y < 20 + Height;
      if (P == 0xFF953D) {
        EXPECT_TRUE(InText) << X << "," << Y;
        ++Ink;
      } else if (!InText) {
        EXPECT_EQ(P, Back);
      } else if (P != Back) {
        ++Other;  // smoothed edges
      }
    }
  }
  EXPECT_GT(Ink, 50);
  // Bold is wider; a solid brush paints the text cell.
  Canvas.Font.Style |= fsBold;
  EXPECT_GT(Canvas.TextWidth("FPS: 100"), Width);
  Canvas.Brush.Style = TBrushStyle::bsSolid;
  Canvas.Brush.Color = 0x000080;
  Canvas.TextOut(400, 300, "A");
  // A solid brush paints the whole text cell, so its top-left corner takes the brush colour.
  EXPECT_EQ(Draw.Surface()->Pixel(400, 300), 0x000080u);
  Draw.Release();
}

// The canvas kept across draws must give exactly what a new canvas gives for each text, colour and
// style. A second round makes sure no earlier draw leaves anything behind.
TEST_F(DrawTest, TextDrawnAgainComesOutAsDrawnFresh) {
  // Each text as a canvas of its own draws it the first time.
  const auto Drawn = [&](TCanvas& Canvas, const std::string& Text, uint32_t Color,
                         TFontStyles Style) {
    Draw.Fill(Back);
    Canvas.Font.Name = "Times New Roman";
    Canvas.Font.Size = 18;
    Canvas.Font.Style = Style;
    Canvas.Font.Color = Color;
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Canvas.TextOut(3, 4, Text);
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < 40; ++Y) {
      for (int X = 0; X < 200; ++X) Pixels.push_back(Draw.Surface()->Pixel(X, Y));
    }
    return Pixels;
  };
  struct TCase {
    std::string Text;
    uint32_t Color;
    TFontStyles Style;
  };
  const std::vector<TCase> Cases{{"Score 100", 0x00FF00, 0},
                                 {"Score 100", 0x0000FF, 0},
                                 {"Score 100", 0x00FF00, fsBold},
                                 {"Score 200", 0x00FF00, 0},
                                 {"Score 100", 0x00FF00, 0}};
  TCanvas& Kept = Draw.Canvas();
  for (int Round = 0; Round < 2; ++Round) {
    for (const TCase& Case : Cases) {
      // A canvas of its own on the back buffer, gone at the end of each case.
      TCanvas Fresh(*Draw.Surface());
      const auto Expected = Drawn(Fresh, Case.Text, Case.Color, Case.Style);
      EXPECT_EQ(Drawn(Kept, Case.Text, Case.Color, Case.Style), Expected)
          << Case.Text << " " << std::hex << Case.Color << " round " << Round;
    }
  }
  Draw.Release();
}

TEST_F(DrawTest, CharactersTheFontLacksComeFromAFontThatHasThem) {
  // Fontconfig is asked whether any installed font has the character; if none has, the test is
  // skipped.
  FcCharSet* Wanted = FcCharSetCreate();
  FcCharSetAddChar(Wanted, U'日');
  FcPattern* Pattern = FcPatternCreate();
  FcPatternAddCharSet(Pattern, FC_CHARSET, Wanted);
  FcObjectSet* Fields = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* Having = FcFontList(nullptr, Pattern, Fields);
  const bool Installed = Having && Having->nfont > 0;
  if (Having) FcFontSetDestroy(Having);
  FcObjectSetDestroy(Fields);
  FcPatternDestroy(Pattern);
  FcCharSetDestroy(Wanted);
  if (!Installed) GTEST_SKIP() << "no font of this system has CJK characters (fonts-noto-cjk)";

  // The serif the game uses for its captions has no CJK characters.
  TCanvas& Canvas = Draw.Canvas();
  Canvas.Font = TFont{"Times New Roman", 20, 0, 0xFFFFFF};
  Canvas.Brush.Style = TBrushStyle::bsClear;
  const auto Picture = [&](const std::string& Text) {
    Draw.Fill(Back);
    Canvas.TextOut(10, 10, Text);
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < 60; ++Y) {
      for (int X = 0; X < 200; ++X) Pixels.push_back(Draw.Surface()->Pixel(X, Y));
    }
    return Pixels;
  };
  const auto Ink = [](const std::vector<uint32_t>& Pixels) {
    return std::count_if(Pixels.begin(), Pixels.end(), [](uint32_t P) { return P != Back; });
  };
  const auto Sun = Picture("日"), Book = Picture("本");
  EXPECT_GT(Ink(Sun), 20);
  EXPECT_GT(Ink(Book), 20);
  // Each fallback character draws real ink of its own.
  EXPECT_NE(Sun, Book);  // not one and the same "missing" box
  // Mixed text: the serif's letters stay as they are, the others follow.
  const int Plain = Canvas.TextWidth("ab");
  // Mixed text must grow by more than 10 pixels for the fallback character.
  EXPECT_GT(Canvas.TextWidth("a日b"), Plain + 10);
  // Drawing is repeatable, which the column-by-column comparison below relies on.
  EXPECT_EQ(Picture("ab"), Picture("ab"));
  const auto Mixed = Picture("ab日");
  const auto Letters = Picture("ab");
  for (int Y = 0; Y < 60; ++Y) {
    // The columns up to the end of "ab" drawn at 10 must be the same with or without the following
    // character.
    for (int X = 0; X < 10 + Plain - 1; ++X) {
      ASSERT_EQ(Mixed[static_cast<size_t>(Y * 200 + X)], Letters[static_cast<size_t>(Y * 200 + X)])
          << X << "," << Y;
    }
  }
  Draw.Release();
}

TEST_F(DrawTest, FontFilesRegisterUnderTheirFamilyName) {
  // Any scalable font of the system, copied under the game's file name.
  FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  FcResult Result;
  FcPattern* Found = FcFontMatch(nullptr, Pattern, &Result);
  FcChar8* File = nullptr;
  ASSERT_EQ(FcPatternGetString(Found, FC_FILE, 0, &File), FcResultMatch);
  std::filesystem::copy_file(reinterpret_cast<const char*>(File), Dir.Path("CRYSTAL_.TTF"));
  FcPatternDestroy(Found);
  FcPatternDestroy(Pattern);

  WriteText(Dir.Path("not-a-font.ttf"), "text");
  // AddFontResource returns 0 for a file that is no font and for a missing one.
  EXPECT_EQ(AddFontResource(Dir.Path("not-a-font.ttf")), 0);
  EXPECT_EQ(AddFontResource(Dir.Path("missing.ttf")), 0);
  // Removing fails while the file is not registered, succeeds once after registering, and fails
  // again after that.
  EXPECT_FALSE(RemoveFontResource(Dir.Path("CRYSTAL_.TTF")));
  EXPECT_GE(AddFontResource(Dir.Path("CRYSTAL_.TTF")), 1);
  TCanvas& Canvas = Draw.Canvas();
  Canvas.Font.Size = 20;
  Canvas.TextOut(0, 0, "registered");
  EXPECT_TRUE(RemoveFontResource(Dir.Path("CRYSTAL_.TTF")));
  EXPECT_FALSE(RemoveFontResource(Dir.Path("CRYSTAL_.TTF")));
  Draw.Release();
}

// The table holds system colours at fixed places: 0, 7, 249 and 255 are checked. Picture colours
// follow from entry 8 in the order first met. A colour already in the table or already added is
// skipped, so black, red and the repeated colours add nothing and 0x070809 lands at 10. Entries
// hold red, green, blue and a flag, so 0x010203 becomes {3, 2, 1, 0}.
TEST_F(DrawTest, ColorTableKeepsSystemColoursAndAddsPictureColoursInOrder) {
  TDXImageList List;
  auto Picture = [](std::vector<uint32_t> Colours) {
    auto S = std::make_unique<TDXSurface>(static_cast<int>(Colours.size()), 1, 32);
    for (size_t I = 0; I < Colours.size(); ++I) {
      S->FillRect({static_cast<int>(I), 0, static_cast<int>(I) + 1, 1}, Colours[I]);
    }
    return S;
  };
  List.Add()->SetPicture(Picture({0x010203, 0x000000, 0x010203, 0x0000FF, 0x040506}));
  List.Add()->SetPicture(Picture({0x040506, 0x070809}));
  const TColorTable Table = List.MakeColorTable();
  EXPECT_EQ(Table[0], (TPaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(Table[7], (TPaletteEntry{192, 192, 192, 0}));
  EXPECT_EQ(Table[249], (TPaletteEntry{255, 0, 0, 0}));
  EXPECT_EQ(Table[255], (TPaletteEntry{255, 255, 255, 0}));
  EXPECT_EQ(Table[8], (TPaletteEntry{3, 2, 1, 0}));
  EXPECT_EQ(Table[9], (TPaletteEntry{6, 5, 4, 0}));
  EXPECT_EQ(Table[10], (TPaletteEntry{9, 8, 7, 0}));
  EXPECT_EQ(Table[11], (TPaletteEntry{}));
}
