// What the widget tests share: an initialised offscreen display whose back
// buffer is the widgets' surface, the game's own picture lists, and ways to
// look at the pixels.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dlglib/Widget.h"
#include "platform/Canvas.h"
#include "platform/DXDraw.h"
#include "platform/ImageList.h"

namespace zendrik::test {

inline const std::string GameFiles = ZENDRIK_GAME_FILES_DIR "/";

class WidgetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Draw.Initialize();
    WidgetSurface = Draw.Surface();
    Dlg.LoadFromFile(GameFiles + "Dlg.dxg");
    Menu.LoadFromFile(GameFiles + "menu.dxg");
    MenuWnd.LoadFromFile(GameFiles + "MenuWnd.dxg");
  }
  void TearDown() override { WidgetSurface = nullptr; }

  TDXSurface& Back() { return *Draw.Surface(); }

  TDXDraw Draw;
  TDXImageList Dlg{&Draw}, Menu{&Draw}, MenuWnd{&Draw};
};

// The colour of pattern Pattern of Item at (X, Y) of the pattern.
inline uint32_t PatternPixel(const TPictureCollectionItem& Item, int Pattern, int X, int Y) {
  const TRect R = Item.PatternRect(Pattern);
  return Item.PatternSurface(Pattern)->Pixel(R.Left + X, R.Top + Y);
}

// A pixel of pattern 0 of Item that shows (Opaque) or is of the transparent
// colour; fails the test when there is none.
inline bool FindPixel(const TPictureCollectionItem& Item, bool Opaque, int& X, int& Y) {
  for (Y = 0; Y < Item.Height(); ++Y) {
    for (X = 0; X < Item.Width(); ++X) {
      if ((PatternPixel(Item, 0, X, Y) != Item.TransparentColor()) == Opaque) return true;
    }
  }
  ADD_FAILURE() << Item.Name() << " has no " << (Opaque ? "visible" : "transparent") << " pixel";
  return false;
}

// A pixel where patterns P and Q of Item differ; fails the test when none.
inline bool DifferingPixel(const TPictureCollectionItem& Item, int P, int Q, int& X, int& Y) {
  for (Y = 0; Y < Item.Height(); ++Y) {
    for (X = 0; X < Item.Width(); ++X) {
      if (PatternPixel(Item, P, X, Y) != PatternPixel(Item, Q, X, Y)) return true;
    }
  }
  ADD_FAILURE() << Item.Name() << ": patterns " << P << " and " << Q << " are alike";
  return false;
}

// The smallest rectangle holding every pixel of Rect whose colour Take
// accepts; empty when there is none.
template <class TTake>
TRect PixelBounds(const TDXSurface& Surface, const TRect& Rect, TTake Take) {
  TRect Found{Rect.Right, Rect.Bottom, Rect.Left, Rect.Top};
  for (int Y = Rect.Top; Y < Rect.Bottom; ++Y) {
    for (int X = Rect.Left; X < Rect.Right; ++X) {
      if (!Take(Surface.Pixel(X, Y))) continue;
      Found = {std::min(Found.Left, X), std::min(Found.Top, Y), std::max(Found.Right, X + 1),
               std::max(Found.Bottom, Y + 1)};
    }
  }
  return Found.IsEmpty() ? TRect{} : Found;
}

// Where anything but Background is drawn.
inline TRect Ink(const TDXSurface& Surface, const TRect& Rect, uint32_t Background = 0) {
  return PixelBounds(Surface, Rect, [=](uint32_t C) { return C != Background; });
}

// Where Color is drawn.
inline TRect Spot(const TDXSurface& Surface, const TRect& Rect, uint32_t Color) {
  return PixelBounds(Surface, Rect, [=](uint32_t C) { return C == Color; });
}

// How many pixels of Rect are of Color.
inline int CountColor(const TDXSurface& Surface, const TRect& Rect, uint32_t Color) {
  int Count = 0;
  for (int Y = Rect.Top; Y < Rect.Bottom; ++Y) {
    for (int X = Rect.Left; X < Rect.Right; ++X) Count += Surface.Pixel(X, Y) == Color;
  }
  return Count;
}

// The game's font registered from a copy that is then deleted: text in its
// family cannot be drawn while this lives.
class TVanishedFont {
 public:
  TVanishedFont()
      : path_((std::filesystem::temp_directory_path() /
               ("zendrik-vanished-" + std::to_string(getpid()) + ".ttf"))
                  .string()) {
    std::filesystem::copy_file(GameFiles + "CRYSTAL_.TTF", path_,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_GT(AddFontResource(path_), 0);
    std::filesystem::remove(path_);
  }
  ~TVanishedFont() { RemoveFontResource(path_); }
  TVanishedFont(const TVanishedFont&) = delete;
  TVanishedFont& operator=(const TVanishedFont&) = delete;

  static constexpr const char* Family = "Crystal";  // the family inside CRYSTAL_.TTF

 private:
  std::string path_;
};

}  // namespace zendrik::test
