#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "SpriteFixtures.h"
#include "platform/Surface.h"
#include "presentation/Scenery.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

constexpr uint32_t Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF, Back = 0x400000;

class ImageSpriteTest : public ::testing::Test {
 protected:
  ImageSpriteTest() : Surface(100, 100) {
    Surface.Fill(Back);
    Engine.SetSurface(&Surface);
  }

  TImageSprite* Image(TPictureCollectionItem* Picture, double X, double Y, bool PixelExact) {
    auto* S = new TImageSprite(&Engine);
    S->Picture = Picture;
    S->Width = Picture->Width();
    S->Height = Picture->Height();
    S->X = X;
    S->Y = Y;
    S->PixelExact = PixelExact;
    return S;
  }

  TPictures Pictures;
  TDXSurface Surface;
  TSpriteEngine Engine;
};

// Opaque (red) where Opaque(x) holds, transparent elsewhere.
std::function<uint32_t(int, int)> Columns(std::function<bool(int)> Opaque) {
  return [Opaque](int X, int) { return Opaque(X) ? Red : TPictures::Key; };
}

}  // namespace

TEST_F(ImageSpriteTest, AnimationLoopsOrStopsOnItsLastFrame) {
  struct TCase {
    int FrameCount;
    bool Loop;
    double Pos, Speed;
    int Elapsed;
    double ExpectPos, ExpectSpeed;
  };
  const TCase Cases[] = {
      {4, false, 0, 0.5, 2, 1, 0.5},   // plain step
      {4, false, 2.5, 1, 3, 3, 0},     // stops on the last frame
      {4, false, 1, -1, 2, 0, 0},      // and on the first one backwards
      {0, false, 0, 1, 1, 0, 0},       // no frames: stays at 0
      {4, true, 3, 1, 2, 1, 1},        // wraps forward
      {4, true, 0.5, -1, 1, 3.5, -1},  // and backward
      {4, true, 0, 1, 8, 0, 1},        // whole turns
      {0, true, 2, 1, 1, 0, 1},        // no frames: position 0
  };
  for (const TCase& C : Cases) {
    TImageSprite S(nullptr);
    S.FrameCount = C.FrameCount;
    S.FrameLoop = C.Loop;
    S.FramePos = C.Pos;
    S.FrameSpeed = C.Speed;
    S.Advance(C.Elapsed);
    EXPECT_DOUBLE_EQ(S.FramePos, C.ExpectPos) << C.FrameCount << " " << C.Loop << " " << C.Pos;
    EXPECT_DOUBLE_EQ(S.FrameSpeed, C.ExpectSpeed) << C.FrameCount << " " << C.Loop;
  }
}

TEST_F(ImageSpriteTest, WrapPlacesTheSpriteWithinOneSpanOfTheSurface) {
  struct TCase {
    double X, Y;
    int Left, Top;
  };
  const TCase Cases[] = {
      {101, 0, -9, 0},   // one past the right edge: just left of the surface
      {100, 0, 100, 0},  // on the edge it stays
      {-5, 0, -5, 0},    // partly on the surface from the left
      {-10, 0, 100, 0},  // wholly off on the left: back at the right edge
      {250, 0, 30, 0},   // two spans on
      {0, 101, 0, -9},   // the same downward
  };
  for (const TCase& C : Cases) {
    TImageSprite S(&Engine);
    S.Width = S.Height = 10;
    S.Wrap = true;
    S.X = C.X;
    S.Y = C.Y;
    EXPECT_EQ(S.GetBounds(), BoundsRect(C.Left, C.Top, 10, 10)) << C.X << "," << C.Y;
    S.Wrap = false;
    EXPECT_EQ(S.GetBounds().Left, static_cast<int>(C.X));
  }
}

TEST_F(ImageSpriteTest, RenderDrawsTheCurrentPatternCentredAndTransparent) {
  // Three 4 × 4 patterns: red, blue, white; each has a transparent corner.
  const uint32_t Colours[] = {Red, Blue, White};
  TPictureCollectionItem* Strip = Pictures.Add(12, 4, 4, 4, [&](int X, int Y) {
    return X % 4 == 0 && Y == 0 ? TPictures::Key : Colours[X / 4];
  });
  TImageSprite* S = Image(Strip, 10, 10, false);
  S->Width = S->Height = 8;  // larger than the picture: drawn 2 pixels in
  S->FirstFrame = 1;
  S->FramePos = 1.7;
  EXPECT_EQ(S->CurrentPattern(), 2);
  EXPECT_EQ(S->DrawRect().Left, 12);
  Engine.DrawAll();
  EXPECT_EQ(Surface.Pixel(12, 12), Back);  // transparent corner
  EXPECT_EQ(Surface.Pixel(13, 12), White);
  EXPECT_EQ(Surface.Pixel(15, 15), White);
  EXPECT_EQ(Surface.Pixel(16, 16), Back);

  // A pattern outside the picture draws nothing.
  Surface.Fill(Back);
  S->FramePos = 5;
  Engine.DrawAll();
  EXPECT_EQ(Surface.Pixel(13, 12), Back);
}

TEST_F(ImageSpriteTest, PixelExactContactsNeedOpaquePixelsOnBothSides) {
  // Left half opaque, right half opaque, and a strip whose second pattern
  // is the left half (its first is all transparent).
  TPictureCollectionItem* Left = Pictures.Add(10, 10, 0, 0, Columns([](int X) { return X < 5; }));
  TPictureCollectionItem* Right = Pictures.Add(10, 10, 0, 0, Columns([](int X) { return X >= 5; }));
  TPictureCollectionItem* Strip =
      Pictures.Add(20, 10, 10, 10, Columns([](int X) { return X >= 10 && X < 15; }));

  struct TCase {
    TPictureCollectionItem *P, *Q;
    int PFrame;
    double QX;
    bool Exact, Contact;
  };
  const TCase Cases[] = {
      {Left, Right, 0, 3, true, false},  // only transparent parts meet
      {Left, Right, 0, -2, true, true},  // opaque columns 3 and 4 meet
      {Left, Right, 0, 3, false, true},  // rectangles decide without the pixel test
      {Left, Left, 0, 6, true, false},   // one picture for both, apart
      {Left, Left, 0, 4, true, true},    // one picture for both, column 4 shared
      {Strip, Left, 1, 6, true, false},  // a later pattern is tested at its own pixels
      {Strip, Left, 1, -3, true, true},
  };
  for (const TCase& C : Cases) {
    TImageSprite* P = Image(C.P, 0, 0, C.Exact);
    P->FirstFrame = C.PFrame;
    P->Width = P->Height = 10;
    Image(C.Q, C.QX, 0, false);
    EXPECT_EQ(P->CheckCollisions(), C.Contact ? 1 : 0) << C.QX << " exact " << C.Exact;
    Engine.Clear();
  }

  // A lock that fails counts as no contact.
  TImageSprite* P = Image(Left, 0, 0, true);
  Image(Right, -2, 0, false);
  TLockInfo Info;
  ASSERT_TRUE(Left->PatternSurface(0)->Lock(nullptr, Info));
  EXPECT_EQ(P->CheckCollisions(), 0);
  Left->PatternSurface(0)->Unlock();
  EXPECT_EQ(P->CheckCollisions(), 1);
}

TEST(PixelOverlapTest, ReadsEveryDepthAgainstItsColourKey) {
  const uint32_t Key = 0x00FF00;
  for (int Depth : {8, 16, 24, 32}) {
    TDXSurface A(10, 10, Depth), B(10, 10, Depth);
    for (TDXSurface* S : {&A, &B}) {
      S->SetTransparentColor(Key);
      S->Fill(Key);
      S->FillRect({3, 3, 4, 4}, Red);
    }
    const TRect R{0, 0, 10, 10};
    EXPECT_TRUE(PixelOverlap(&A, &B, R, R, 0, 0, 0, 0)) << Depth;
    EXPECT_FALSE(PixelOverlap(&A, &B, R, R, 0, 0, 1, 0)) << Depth;
    EXPECT_FALSE(PixelOverlap(&A, &B, R, R, 20, 0, 0, 0)) << Depth;
    // Without a surface the rectangles decide.
    EXPECT_TRUE(PixelOverlap(&A, nullptr, R, R, 0, 0, 1, 0)) << Depth;
  }
  // Surfaces of different depths touch wherever their rectangles overlap.
  TDXSurface Deep(10, 10, 32), Shallow(10, 10, 16);
  for (TDXSurface* S : {&Deep, &Shallow}) {
    S->SetTransparentColor(Key);
    S->Fill(Key);
  }
  const TRect R{0, 0, 10, 10};
  EXPECT_TRUE(PixelOverlap(&Deep, &Shallow, R, R, 0, 0, 9, 9));
  EXPECT_FALSE(PixelOverlap(&Deep, &Shallow, R, R, 0, 0, 10, 0));
  EXPECT_EQ(Deep.LockCount(), 0);
  EXPECT_EQ(Shallow.LockCount(), 0);
}

TEST_F(ImageSpriteTest, BackgroundGridSizeCellsAndBounds) {
  TBackgroundSprite Grid(&Engine);
  EXPECT_FALSE(Grid.Collidable);
  EXPECT_EQ(Grid.GetBounds(), TRect{});
  Grid.SetGridSize(3, 2);
  ASSERT_EQ(Grid.Cells.size(), 6u);
  EXPECT_EQ(Grid.CellAt(2, 1), 0);
  EXPECT_TRUE(Grid.SolidAt(2, 1));
  EXPECT_EQ(Grid.CellAt(3, 0), -1);
  EXPECT_EQ(Grid.CellAt(-1, 0), -1);
  EXPECT_FALSE(Grid.SolidAt(0, 2));
  Grid.SetGridSize(0, 5);
  EXPECT_EQ(Grid.GridWidth(), 0);
  EXPECT_EQ(Grid.GridHeight(), 0);
  EXPECT_TRUE(Grid.Cells.empty());

  Grid.SetGridSize(3, 2);
  Grid.Picture = Pictures.Square(8, Red);
  Grid.X = 5.9;
  Grid.Y = 6;
  EXPECT_EQ(Grid.GetBounds(), (TRect{5, 6, 29, 22}));
  Grid.Wrap = true;
  EXPECT_EQ(Grid.GetBounds(), Engine.SurfaceRect());
}

TEST_F(ImageSpriteTest, BackgroundDrawsItsCellsOnceOrRepeated) {
  // Two 8 × 8 patterns, red and blue; each has a transparent top-left pixel.
  TPictureCollectionItem* Tiles = Pictures.Add(16, 8, 8, 8, [](int X, int Y) {
    return X % 8 == 0 && Y == 0 ? TPictures::Key : (X < 8 ? Red : Blue);
  });
  auto* Grid = new TBackgroundSprite(&Engine);
  Grid->Picture = Tiles;
  Grid->SetGridSize(3, 1);
  Grid->Cells = {1, 0, -1};
  Grid->X = 4;
  Grid->Y = 4;
  Engine.DrawAll();
  EXPECT_EQ(Surface.Pixel(4, 4), Back);
  EXPECT_EQ(Surface.Pixel(5, 4), Blue);
  EXPECT_EQ(Surface.Pixel(13, 4), Red);
  EXPECT_EQ(Surface.Pixel(21, 4), Back);  // the empty cell
  EXPECT_EQ(Surface.Pixel(5, 12), Back);

  // Repeated, the grid covers the surface from a position left of it.
  Surface.Fill(Back);
  Grid->Wrap = true;
  Grid->X = -3;
  Grid->Y = -1;
  Engine.DrawAll();
  EXPECT_EQ(Surface.Pixel(0, 0), Blue);  // cell 0 starts at -3
  EXPECT_EQ(Surface.Pixel(5, 7), Back);  // cell 1's transparent pixel at (5, 7)
  EXPECT_EQ(Surface.Pixel(6, 7), Red);
  EXPECT_EQ(Surface.Pixel(13, 7), Back);  // the empty cell
  EXPECT_EQ(Surface.Pixel(21, 7), Back);  // cell 0 again from 21
  EXPECT_EQ(Surface.Pixel(22, 7), Blue);
  EXPECT_EQ(Surface.Pixel(99, 99), Blue);  // 99 + 3 = 102 = 4 × 24 + 6: cell 0
}

TEST_F(ImageSpriteTest, AWrappedOpaqueBackgroundCoversTheSurfaceWhereverItStands) {
  // Two opaque 7 × 5 patterns, odd sizes so that no position lines up.
  TPictureCollectionItem* Tiles =
      Pictures.Add(14, 5, 7, 5, [](int X, int Y) { return X < 7 ? Red : Blue + Y; });
  Tiles->Transparent = false;
  auto* Grid = new TBackgroundSprite(&Engine);
  Grid->Picture = Tiles;
  Grid->SetGridSize(2, 3);
  Grid->Cells = {1, 0, 0, 1, 1, 1};
  Grid->Wrap = true;
  EXPECT_TRUE(Engine.DrawCoversSurface());
  // Whatever the surface held, the drawing comes out the same.
  for (const auto& [X, Y] : std::vector<std::pair<double, double>>{
           {0, 0}, {-3, -1}, {6.5, 4.9}, {-20, 13}, {101, -250}, {-1e6, 3e5}}) {
    Grid->X = X;
    Grid->Y = Y;
    Surface.Fill(0);
    Engine.DrawAll();
    std::vector<uint32_t> Cleared;
    for (int PY = 0; PY < 100; ++PY) {
      for (int PX = 0; PX < 100; ++PX) Cleared.push_back(Surface.Pixel(PX, PY));
    }
    Surface.Fill(White);
    Engine.DrawAll();
    for (int PY = 0; PY < 100; ++PY) {
      for (int PX = 0; PX < 100; ++PX) {
        ASSERT_EQ(Surface.Pixel(PX, PY), Cleared[static_cast<size_t>(PY * 100 + PX)])
            << "at " << PX << ", " << PY << " with the grid at " << X << ", " << Y;
      }
    }
  }
  // What leaves a pixel to the clearing does not cover.
  const std::vector<std::pair<const char*, std::function<void()>>> Gaps{
      {"transparent", [&] { Tiles->Transparent = true; }},
      {"not wrapped", [&] { Grid->Wrap = false; }},
      {"an empty cell", [&] { Grid->Cells[4] = -1; }},
      {"a pattern beyond the picture", [&] { Grid->Cells[4] = 2; }},
      {"hidden", [&] { Grid->Visible = false; }},
      {"the engine hidden", [&] { Engine.Visible = false; }},
  };
  for (const auto& [Name, Open] : Gaps) {
    Open();
    EXPECT_FALSE(Engine.DrawCoversSurface()) << Name;
    Tiles->Transparent = false;
    Grid->Wrap = true;
    Grid->Cells[4] = 1;
    Grid->Visible = true;
    Engine.Visible = true;
    EXPECT_TRUE(Engine.DrawCoversSurface()) << Name;
  }
}

TEST_F(ImageSpriteTest, TheSkyIsNotDrawnUnderAFrameDrawnOverIt) {
  TPictureCollectionItem* Tiles =
      Pictures.Add(14, 5, 7, 5, [](int X, int Y) { return X < 7 ? Red : Blue + Y; });
  Tiles->Transparent = false;
  // A frame whose right 30 columns are solid, with a hole in its left part.
  TPictureCollectionItem* FramePicture = Pictures.Add(
      100, 100, 0, 0, [](int X, int Y) { return X >= 70 || Y < 5 ? White : TPictures::Key; });
  // The same, taller than the surface: drawn centred on a sprite 10 high.
  TPictureCollectionItem* TallPicture = Pictures.Add(
      100, 220, 0, 0, [](int X, int Y) { return X >= 70 || Y < 5 ? White : TPictures::Key; });
  auto* Sky = new TBackgroundSprite(&Engine);
  Sky->Picture = Tiles;
  Sky->SetGridSize(2, 1);
  Sky->Wrap = true;
  Sky->X = -4;
  auto* Frame = new TGameBase(&Engine);
  Frame->Picture = FramePicture;
  Frame->Width = Frame->Height = 100;
  Frame->SetZ(5);
  const TRect Whole{0, 0, 100, 100};
  struct TCase {
    const char* Name;
    std::function<void()> Set;
    TRect Expected;
  };
  const std::vector<TCase> Cases{
      {"the frame's side", [] {}, {0, 0, 70, 100}},
      {"moved right", [&] { Frame->X = 10; }, {0, 0, 80, 100}},
      {"moved left: off the right side", [&] { Frame->X = -10; }, Whole},
      {"moved down: not the whole height", [&] { Frame->Y = 1; }, Whole},
      {"hidden", [&] { Frame->Visible = false; }, Whole},
      {"drawn before the sky", [&] { Frame->SetZ(-1); }, Whole},
      {"mirrored to the left side", [&] { Frame->X = -70; }, {30, 0, 100, 100}},
      {"its picture over the surface, its bounds off it: never drawn",
       [&] {
         Frame->Picture = TallPicture;
         Frame->Height = 10;
         Frame->Y = -10;
       },
       Whole},
  };
  for (const TCase& Case : Cases) {
    Frame->X = Frame->Y = 0;
    Frame->Picture = FramePicture;
    Frame->Height = 100;
    Frame->Visible = true;
    Frame->SetZ(5);
    Case.Set();
    EXPECT_EQ(Sky->UncoveredClip(Whole), Case.Expected) << Case.Name;
    // Whatever the surface held, the picture comes out as over a cleared one.
    Surface.Fill(0);
    Engine.DrawAll();
    std::vector<uint32_t> Cleared;
    for (int Y = 0; Y < 100; ++Y) {
      for (int X = 0; X < 100; ++X) Cleared.push_back(Surface.Pixel(X, Y));
    }
    Surface.Fill(0x123456);
    Engine.DrawAll();
    for (int Y = 0; Y < 100; ++Y) {
      for (int X = 0; X < 100; ++X) {
        ASSERT_EQ(Surface.Pixel(X, Y), Cleared[static_cast<size_t>(Y * 100 + X)])
            << Case.Name << " at " << X << ", " << Y;
      }
    }
  }
}

TEST_F(ImageSpriteTest, BackgroundAcceptsContactsOnSolidCellsOnly) {
  for (bool Wrap : {false, true}) {
    auto* Grid = new TBackgroundSprite(&Engine);
    Grid->Picture = Pictures.Square(8, Red);
    Grid->SetGridSize(2, 1);
    Grid->SolidCells = {false, true};
    Grid->Collidable = true;
    Grid->Wrap = Wrap;
    auto* Probe = new TSprite(&Engine);
    Probe->Width = Probe->Height = 2;
    struct TCase {
      int X;
      bool Hit;
    };
    const TCase Cases[] = {{2, false}, {10, true}, {7, true}, {18, false}, {26, true}};
    for (const TCase& C : Cases) {
      Probe->X = C.X;
      Probe->Y = 2;
      // Beyond the grid only the repeated grid has cells.
      const bool Expect = C.Hit && (Wrap || C.X < 16);
      EXPECT_EQ(Probe->CheckCollisions(), Expect ? 1 : 0) << C.X << " wrap " << Wrap;
    }
    Engine.Clear();
  }
}

// What the bounds of image and grid sprites rest on besides their position
// and size (wrapping, the grid's picture and size) reaches the probe index
// when it changes in the middle of a move pass.
TEST_F(ImageSpriteTest, ProbesMeetSpritesWhoseWrapOrGridChangedInThePass) {
  // A sprite of 2 × 2 that acts when it moves.
  struct TStep : TSprite {
    TStep(TSprite* Parent, int X, int Y, std::function<void()> Action)
        : TSprite(Parent), Action(std::move(Action)) {
      this->X = X;
      this->Y = Y;
      Width = Height = 2;
    }
    void Advance(int) override { Action(); }
    std::function<void()> Action;
  };
  TPictureCollectionItem* Small = Pictures.Square(8, Red);
  TPictureCollectionItem* Big = Pictures.Square(16, Red);
  for (bool Indexed : {false, true}) {
    Engine.SpatialIndex = Indexed;
    auto* Grid = new TBackgroundSprite(&Engine);
    Grid->Picture = Small;
    Grid->SetGridSize(2, 2);
    Grid->Collidable = true;
    TImageSprite* Wrapped = Image(Small, 101, 0, false);  // at -7 once wrapped
    std::vector<int> Hits;
    auto Prober = [&](int X, int Y) {
      auto* S = new TStep(&Engine, X, Y, nullptr);
      S->Action = [&Hits, S] { Hits.push_back(S->CheckCollisions()); };
    };
    // In walking order: a probe that meets nothing, the grid's picture
    // doubled, a probe on the larger grid, the grid enlarged and the image
    // wrapped round, probes on both.
    Prober(50, 50);
    new TStep(&Engine, 200, 200, [&] { Grid->Picture = Big; });
    Prober(20, 20);
    new TStep(&Engine, 200, 200, [&] {
      Grid->SetGridSize(8, 8);
      Wrapped->Wrap = true;
    });
    Prober(90, 2);
    Prober(0, 2);
    Engine.Move(1);
    EXPECT_EQ(Hits, (std::vector<int>{0, 1, 1, 2})) << "indexed " << Indexed;
    Engine.Clear();
  }
}
