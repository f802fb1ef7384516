// The fast transparent draw against SDL's own blit with the colour key:
// every pattern of every picture in the game's lists, drawn whole, at each
// edge of the screen and clipped, must leave the screen byte for byte as
// SDL's blit of the same pattern onto the same background leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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

TEST(InkRunsTest, EveryGamePictureDrawsAsSdlsBlitAtEveryEdge) {
  TDXDraw Draw;
  Draw.Initialize();
  TDXSurface Fast(800, 600, 32), Plain(800, 600, 32);
  ASSERT_EQ(Fast.Handle()->format->format, Draw.Surface()->Handle()->format->format);
  int Pictures = 0, Draws = 0;
  for (const auto& File : std::filesystem::directory_iterator(ZENDRIK_GAME_FILES)) {
    if (File.path().extension() != ".dxg") continue;
    TDXImageList List(&Draw);
    List.LoadFromFile(File.path().string());
    for (int Index = 0; Index < List.Count(); ++Index) {
      TPictureCollectionItem* Item = List.Items(Index);
      if (!Item->Transparent) continue;
      ++Pictures;
      for (int Pattern = 0; Pattern < Item->PatternCount(); ++Pattern) {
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
          Plain.Draw(X, Y, *Item->PatternSurface(Pattern), Item->PatternRect(Pattern), true);
          ++Draws;
          ASSERT_TRUE(SameBytes(Fast, Plain))
              << File.path().filename() << " item " << Index << " pattern " << Pattern << " at "
              << X << "," << Y;
        }
      }
    }
  }
  EXPECT_GT(Pictures, 20);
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
  for (TDXSurface* S : {&Fast, &Plain}) {
    Paint(*S);
    SDL_SetClipRect(S->Handle(), &Clip);
  }
  Item->Draw(&Fast, 40, 45, 0);
  Plain.Draw(40, 45, *Item->PatternSurface(0), Item->PatternRect(0), true);
  EXPECT_TRUE(SameBytes(Fast, Plain));
}

}  // namespace
