// The fast draws against SDL's own blit, with the colour key for
// transparent pictures and without for opaque ones: every pattern of every
// picture in the game's lists, drawn whole, at each edge of the screen and
// clipped, must leave the screen byte for byte as SDL's blit of the same
// pattern onto the same background leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DXDraw.h"
#include "platform/ImageList.h"

using namespace zendrik;

namespace {

// A background no picture blends into: every pixel differs from its
// neighbours, the unused byte included.
void Paint(TDXSurface& Screen) {
  SDL_Surface* S = Screen.Handle();
  for (int Y = 0; Y < S->h; ++Y) {
    auto* Row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(S->pixels) + Y * S->pitch);
    for (int X = 0; X < S->w; ++X) Row[X] = static_cast<uint32_t>(X * 2654435761u ^ Y * 40503u);
  }
}

// Whether both hold the same bytes; where not, the first difference.
::testing::AssertionResult SameBytes(TDXSurface& A, TDXSurface& B) {
  const SDL_Surface *P = A.Handle(), *Q = B.Handle();
  for (int Y = 0; Y < P->h; ++Y) {
    const auto* RowP = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(P->pixels) + Y * P->pitch);
    const auto* RowQ = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(Q->pixels) + Y * Q->pitch);
    for (int X = 0; X < P->w; ++X) {
      if (RowP[X] != RowQ[X]) {
        return ::testing::AssertionFailure() << "at " << X << "," << Y << ": " << std::hex
                                             << RowP[X] << " where SDL has " << RowQ[X];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// SDL's own blit of a pattern, from a copy of its surface: the picture's
// surface keeps the colour key its owner gave SDL.
class TSdlBlit {
 public:
  TSdlBlit(TPictureCollectionItem& Item, int Pattern)
      : copy_(SDL_DuplicateSurface(Item.PatternSurface(Pattern)->Handle())),
        rect_(Item.PatternRect(Pattern)) {
    SDL_SetSurfaceBlendMode(copy_, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(copy_, Item.Transparent ? SDL_TRUE : SDL_FALSE,
                    Item.PatternSurface(Pattern)->ColorKey());
  }
  ~TSdlBlit() { SDL_FreeSurface(copy_); }
  TSdlBlit(const TSdlBlit&) = delete;
  TSdlBlit& operator=(const TSdlBlit&) = delete;

  void Draw(TDXSurface& Dest, int X, int Y) const {
    SDL_Rect From{rect_.Left, rect_.Top, rect_.Right - rect_.Left, rect_.Bottom - rect_.Top};
    SDL_Rect To{X, Y, 0, 0};
    SDL_BlitSurface(copy_, &From, Dest.Handle(), &To);
  }

 private:
  SDL_Surface* copy_;
  TRect rect_;
};

// Whether a pixel of both patterns, drawn at their places, is not
// transparent: every pixel of the overlap read against its colour key.
bool PixelOverlapOfPictures(TPictureCollectionItem& A, int PA, int X, int Y,
                            TPictureCollectionItem& B, int PB, int OX, int OY) {
  const TRect RA = A.PatternRect(PA), RB = B.PatternRect(PB);
  const SDL_Surface *SA = A.PatternSurface(PA)->Handle(), *SB = B.PatternSurface(PB)->Handle();
  const uint32_t KA = A.PatternSurface(PA)->ColorKey(), KB = B.PatternSurface(PB)->ColorKey();
  for (int SY = std::max(Y, OY); SY < std::min(Y + A.Height(), OY + B.Height()); ++SY) {
    for (int SX = std::max(X, OX); SX < std::min(X + A.Width(), OX + B.Width()); ++SX) {
      const auto PixelOf = [](const SDL_Surface* S, int PX, int PY) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(S->pixels) +
                                                 PY * S->pitch)[PX] &
               0xFFFFFF;
      };
      if (PixelOf(SA, RA.Left + SX - X, RA.Top + SY - Y) != KA &&
          PixelOf(SB, RB.Left + SX - OX, RB.Top + SY - OY) != KB) {
        return true;
      }
    }
  }
  return false;
}

TEST(InkRunsTest, EveryGamePictureDrawsAsSdlsBlitAtEveryEdge) {
  TDXDraw Draw;
  Draw.Initialize();
  TDXSurface Fast(800, 600, 32), Plain(800, 600, 32);
  ASSERT_EQ(Fast.Handle()->format->format, Draw.Surface()->Handle()->format->format);
  int Transparent = 0, Opaque = 0, Draws = 0;
  for (const auto& File : std::filesystem::directory_iterator(ZENDRIK_GAME_FILES)) {
    if (File.path().extension() != ".dxg") continue;
    TDXImageList List(&Draw);
    List.LoadFromFile(File.path().string());
    for (int Index = 0; Index < List.Count(); ++Index) {
      TPictureCollectionItem* Item = List.Items(Index);
      ++(Item->Transparent ? Transparent : Opaque);
      for (int Pattern = 0; Pattern < Item->PatternCount(); ++Pattern) {
        const TSdlBlit Sdl(*Item, Pattern);
        const int W = Item->Width(), H = Item->Height();
        // Whole, across each edge and corner, and just out of sight.
        const std::pair<int, int> Places[] = {
            {100, 80},      {-W / 2, 200},     {800 - W / 2, 200}, {300, -H / 2},
            {300, 600 - H / 2}, {-W / 3, -H / 3}, {800 - W / 3, 600 - H / 3},
            {-W, 10},       {800, 10},         {10, 600}};
        for (const auto& [X, Y] : Places) {
          Paint(Fast);
          Paint(Plain);
          Item->Draw(&Fast, X, Y, Pattern);
          Sdl.Draw(Plain, X, Y);
          ++Draws;
          ASSERT_TRUE(SameBytes(Fast, Plain))
              << File.path().filename() << " item " << Index << " pattern " << Pattern << " at "
              << X << "," << Y;
        }
      }
    }
  }
  EXPECT_GT(Transparent, 20);
  EXPECT_GT(Opaque, 0);
  RecordProperty("Draws", Draws);
}

TEST(InkRunsTest, AClipRectangleBoundsTheDrawAsItBoundsSdls) {
  TDXDraw Draw;
  Draw.Initialize();
  TDXImageList List(&Draw);
  List.LoadFromFile(std::string(ZENDRIK_GAME_FILES) + "/units.dxg");
  TPictureCollectionItem* Item = List.Items(0);
  TDXSurface Fast(800, 600, 32), Plain(800, 600, 32);
  const SDL_Rect Clip{50, 60, 37, 23};
  for (const bool Transparent : {true, false}) {
    Item->Transparent = Transparent;
    for (TDXSurface* S : {&Fast, &Plain}) {
      Paint(*S);
      SDL_SetClipRect(S->Handle(), &Clip);
    }
    Item->Draw(&Fast, 40, 45, 0);
    TSdlBlit(*Item, 0).Draw(Plain, 40, 45);
    EXPECT_TRUE(SameBytes(Fast, Plain)) << (Transparent ? "transparent" : "opaque");
  }
}

TEST(InkRunsTest, SolidBandsAreTheWholeHeightOpaqueSides) {
  TDXDraw Draw;
  Draw.Initialize();
  TDXImageList List(&Draw);
  const auto Add = [&](std::initializer_list<const char*> Rows, bool Transparent) {
    const int H = static_cast<int>(Rows.size()), W = static_cast<int>(std::strlen(*Rows.begin()));
    auto Picture = std::make_unique<TDXSurface>(W, H, 32);
    int Y = 0;
    for (const char* Row : Rows) {
      for (int X = 0; X < W; ++X)
        Picture->FillRect({X, Y, X + 1, Y + 1}, Row[X] == '#' ? 0xFF : 0x00FF00);
      ++Y;
    }
    TPictureCollectionItem* Item = List.Add();
    Item->Transparent = Transparent;
    Item->SetTransparentColor(0x00FF00);
    Item->SetPicture(std::move(Picture));
    Item->Restore();
    return Item->SolidRect(0);
  };
  EXPECT_EQ(Add({"..###", ".####", "...##"}, true), (TRect{3, 0, 5, 3}));
  EXPECT_EQ(Add({"##...", "###.#", "##..#"}, true), (TRect{0, 0, 2, 3}));  // the wider side
  EXPECT_EQ(Add({"#...#", "#...#", "....#"}, true), (TRect{4, 0, 5, 3}));  // a row breaks one
  EXPECT_EQ(Add({"#####", "##.##", "#####"}, true), (TRect{0, 0, 2, 3}));
  EXPECT_EQ(Add({".###.", ".###.", ".###."}, true), (TRect{}));             // no side
  EXPECT_EQ(Add({".###.", ".###.", ".###."}, false), (TRect{0, 0, 5, 3}));  // drawn opaque

  // The cockpit frame of the game hides the sky under its panel.
  TDXImageList Main(&Draw);
  Main.LoadFromFile(std::string(ZENDRIK_GAME_FILES) + "/Game.dxg");
  const TRect Panel = Main.Find("GameBase")->SolidRect(0);
  EXPECT_EQ(Panel.Right, 800);
  EXPECT_EQ(Panel.Bottom - Panel.Top, 600);
  EXPECT_LT(Panel.Left, 600);
}

TEST(InkRunsTest, ContactsOfRunsAreThoseOfThePixels) {
  TDXDraw Draw;
  Draw.Initialize();
  std::vector<std::unique_ptr<TDXImageList>> Lists;
  std::vector<std::pair<TPictureCollectionItem*, int>> Patterns;
  for (const char* Name : {"units.dxg", "shoots.dxg", "bonuses.dxg", "explosions.dxg"}) {
    Lists.push_back(std::make_unique<TDXImageList>(&Draw));
    Lists.back()->LoadFromFile(std::string(ZENDRIK_GAME_FILES) + "/" + Name);
    for (int Index = 0; Index < Lists.back()->Count(); ++Index) {
      TPictureCollectionItem* Item = Lists.back()->Items(Index);
      for (int Pattern = 0; Pattern < Item->PatternCount(); Pattern += 3) {
        Patterns.emplace_back(Item, Pattern);
      }
    }
  }
  ASSERT_GT(Patterns.size(), 50u);
  // The old test of every pixel decides; pairs and places from a fixed seed,
  // within reach of each other so that both answers come often.
  uint64_t Seed = 12345;
  auto Next = [&](int Range) {
    Seed = Seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((Seed >> 33) % static_cast<uint64_t>(Range));
  };
  int Touching = 0, Apart = 0;
  for (int Trial = 0; Trial < 40000; ++Trial) {
    const auto& [A, PA] = Patterns[static_cast<size_t>(Next(static_cast<int>(Patterns.size())))];
    const auto& [B, PB] = Patterns[static_cast<size_t>(Next(static_cast<int>(Patterns.size())))];
    const int X = 300, Y = 200;
    const int OX = X - B->Width() + Next(A->Width() + B->Width() + 1);
    const int OY = Y - B->Height() + Next(A->Height() + B->Height() + 1);
    const bool Pixels = PixelOverlapOfPictures(*A, PA, X, Y, *B, PB, OX, OY);
    const std::optional<bool> Runs = A->InkTouches(PA, X, Y, *B, PB, OX, OY);
    ASSERT_TRUE(Runs.has_value());
    ASSERT_EQ(*Runs, Pixels) << A->Name() << " " << PA << " and " << B->Name() << " " << PB
                             << " at " << OX - X << "," << OY - Y;
    (Pixels ? Touching : Apart) += 1;
  }
  EXPECT_GT(Touching, 5000);
  EXPECT_GT(Apart, 5000);
}

}  // namespace
