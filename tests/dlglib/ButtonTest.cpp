// Picture buttons: hit regions, the press-and-release click, entering,
// disabling, patterns and the caption.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "dlglib/Button.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

// Every pointer coordinate below is a pixel of the picture plus this corner, so the tests check
// the region where the button sits on the surface, not in picture space.
constexpr int L = 483, T = 191;  // the main menu's "Start"

class ButtonTest : public WidgetFixture {
 protected:
  // Each shaped-region case needs one transparent and one visible pixel inside the picture's
  // rectangle. SetUp stops the test early if the picture lacks either.
  void SetUp() override {
    WidgetFixture::SetUp();
    Start = Menu.Find("Start");
    ASSERT_TRUE(FindPixel(*Start, false, ClearX, ClearY));
    ASSERT_TRUE(FindPixel(*Start, true, SolidX, SolidY));
  }

  // A button placed at (L, T) before its picture is set, as owners do.
  void Make(TDXImageButton& Button, bool RectRegion) {
    Button.SetLeft(L);
    Button.SetTop(T);
    // RectRegion is set before SetImage because the region is built when the picture is set.
    // Changing the flag later does nothing until another picture arrives, as
    // SettingTheCurrentPictureAgainKeepsTheRegion shows.
    Button.RectRegion = RectRegion;
    Button.SetImage(Start);
    Button.OnClick = [this](TObject*) { ++Clicks; };
    Button.OnMouseEnter = [this](TObject*) { ++Entries; };
  }

  TPictureCollectionItem* Start = nullptr;
  int ClearX = 0, ClearY = 0;  // a transparent pixel inside the picture's rectangle
  int SolidX = 0, SolidY = 0;  // a visible one
  int Clicks = 0, Entries = 0;
};

}  // namespace

TEST_F(ButtonTest, AShapedButtonIsOnlyItsVisiblePixelsARectangleButtonItsWholeRectangle) {
  // The same two presses are made with both region kinds. A shaped button misses the press on the
  // transparent pixel and takes the one on the visible pixel, so it counts 1 click. A rectangle
  // takes both and counts 2.
  for (bool RectRegion : {false, true}) {
    TDXImageButton Button;
    Make(Button, RectRegion);
    EXPECT_EQ(Button.Width, 180);
    EXPECT_EQ(Button.Height, 56);
    Button.MouseMove(L + ClearX, T + ClearY);
    EXPECT_EQ(Button.MouseIn, RectRegion);
    Button.MouseDown(L + ClearX, T + ClearY);
    EXPECT_EQ(Button.Down, RectRegion);
    // In shaped mode this release follows a press that missed, so Down is false and no click is
    // counted.
    Button.MouseUp();
    Button.MouseMove(L + SolidX, T + SolidY);
    EXPECT_TRUE(Button.MouseIn);
    Button.MouseDown(L + SolidX, T + SolidY);
    EXPECT_TRUE(Button.Down);
    Button.MouseUp();
    EXPECT_EQ(Clicks, RectRegion ? 2 : 1);
    Clicks = 0;
  }
}

// Setting the same position twice must shift the region only once. With L = 483 and T = 191,
// moving to (100, 50) shifts every edge by -383 and -141, once.
TEST_F(ButtonTest, TheRegionMovesWithTheButtonOnceForEachChange) {
  for (bool RectRegion : {false, true}) {
    TDXImageButton Button;
    Make(Button, RectRegion);
    const TRect Placed = Button.Region()->Bounds();
    // A shaped region's bounds depend on which pixels of the picture are visible, so only the
    // rectangle is compared with exact numbers.
    if (RectRegion) {
      EXPECT_EQ(Placed, (TRect{L, T, L + 180, T + 56}));
    }
    for (int Twice = 0; Twice < 2; ++Twice) {
      Button.SetLeft(100);
      Button.SetTop(50);
    }
    EXPECT_EQ(Button.Region()->Bounds(),
              (TRect{Placed.Left - L + 100, Placed.Top - T + 50, Placed.Right - L + 100,
                     Placed.Bottom - T + 50}));
    Button.MouseMove(100 + SolidX, 50 + SolidY);
    EXPECT_TRUE(Button.MouseIn);
    // The button's old place no longer hits, which shows the region moved rather than grew.
    Button.MouseMove(L + SolidX, T + SolidY);
    EXPECT_FALSE(Button.MouseIn);
    Button.MouseMove(100 + ClearX, 50 + ClearY);
    EXPECT_EQ(Button.MouseIn, RectRegion);
  }
}

TEST_F(ButtonTest, SettingTheCurrentPictureAgainKeepsTheRegion) {
  TDXImageButton Button;
  Make(Button, false);
  // The region's pointer is kept, not its bounds, so the test can tell that setting the same
  // picture again rebuilds nothing.
  const TRgn* Shaped = Button.Region();
  Button.RectRegion = true;
  Button.SetImage(Start);
  EXPECT_EQ(Button.Region(), Shaped);
  Button.MouseMove(L + ClearX, T + ClearY);
  EXPECT_FALSE(Button.MouseIn);
  // Another picture builds a new region, now the rectangle.
  Button.SetImage(Menu.Find("Exit"));
  Button.MouseMove(L + ClearX, T + ClearY);
  EXPECT_TRUE(Button.MouseIn);
  // No picture: no region, never over the button.
  Button.SetImage(nullptr);
  EXPECT_EQ(Button.Region(), nullptr);
  EXPECT_EQ(Button.Width, 0);
  Button.MouseMove(L + SolidX, T + SolidY);
  Button.MouseDown(L + SolidX, T + SolidY);
  EXPECT_FALSE(Button.MouseIn);
  EXPECT_FALSE(Button.Down);
}

// A click needs the press inside the button. Pointer moves out and back between press and release
// do not cancel it.
TEST_F(ButtonTest, APressInsideAndAReleaseAnywhereIsAClick) {
  struct TCase {
    bool PressInside, Visible;
    int Clicks;
  };
  const TCase Cases[] = {
      {true, true, 1},    // wherever the pointer is at the release
      {false, true, 0},   // pressed outside, released over it
      {true, false, 0},   // a hidden button is never pressed
  };
  for (const TCase& C : Cases) {
    Clicks = 0;
    TDXImageButton Button;
    Make(Button, false);
    Button.Visible = C.Visible;
    if (C.PressInside) {
      Button.MouseDown(L + SolidX, T + SolidY);
    } else {
      // (10, 10) lies outside the button's rectangle at (483, 191).
      Button.MouseDown(10, 10);
    }
    Button.MouseMove(L + SolidX, T + SolidY);
    Button.MouseMove(10, 10);
    Button.MouseUp();
    EXPECT_EQ(Clicks, C.Clicks) << C.PressInside << C.Visible;
    // Down is cleared at the release in every case, so the extra release that follows finds
    // nothing pressed and adds no click.
    EXPECT_FALSE(Button.Down);
    Button.MouseUp();  // a second release is no click
    EXPECT_EQ(Clicks, C.Clicks);
  }
}

TEST_F(ButtonTest, APressedButtonShowsThePressedPatternAndDrawsItOnceMoreAtTheRelease) {
  TDXImageButton Button;
  Make(Button, false);
  Button.HoverPattern = true;
  Button.MouseMove(L + SolidX, T + SolidY);
  EXPECT_EQ(Button.GetPatternIndex(), 0);
  Button.MouseDown(L + SolidX, T + SolidY);
  EXPECT_FALSE(Button.MouseIn);  // pressed, not highlighted
  EXPECT_EQ(Button.GetPatternIndex(), 2);
  int X = 0, Y = 0;
  // Back is filled with the normal pattern's colour at a pixel where patterns 1 and 2 differ. The
  // check inside OnClick can then pass only if the release itself drew the pressed pattern.
  ASSERT_TRUE(DifferingPixel(*Start, 1, 2, X, Y));
  Draw.Fill(PatternPixel(*Start, 1, X, Y));
  Button.OnClick = [&](TObject*) {
    // The release has drawn the pressed look before the click is told.
    EXPECT_EQ(Back().Pixel(L + X, T + Y), PatternPixel(*Start, 2, X, Y));
    ++Clicks;
  };
  Button.MouseUp();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Button.GetPatternIndex(), 1);

  struct TCase {
    bool HoverPattern, MouseIn, Down;
    int Pattern;
  };
  // These are the table's rules: pressed with hover patterns on and the pointer in gives 0,
  // pressed otherwise gives 2, and not pressed gives 1.
  const TCase Cases[] = {
      {true, true, true, 0},   {true, false, true, 2}, {false, true, true, 2},
      {false, true, false, 1}, {true, false, false, 1},
  };
  for (const TCase& C : Cases) {
    Button.HoverPattern = C.HoverPattern;
    Button.MouseIn = C.MouseIn;
    Button.Down = C.Down;
    EXPECT_EQ(Button.GetPatternIndex(), C.Pattern) << C.HoverPattern << C.MouseIn << C.Down;
  }
}

TEST_F(ButtonTest, EnteringFiresOncePerEntryAndAHiddenButtonTracksThePointerSilently) {
  TDXImageButton Button;
  Make(Button, false);
  for (int Move = 0; Move < 3; ++Move) Button.MouseMove(L + SolidX, T + SolidY);
  EXPECT_EQ(Entries, 1);
  Button.MouseMove(L + ClearX, T + ClearY);  // over a transparent pixel: left the button
  EXPECT_FALSE(Button.MouseIn);
  Button.MouseMove(L + SolidX, T + SolidY);
  EXPECT_EQ(Entries, 2);

  // A hidden button still updates MouseIn as the pointer moves but fires no OnMouseEnter, so
  // Entries stays at 2.
  Button.Visible = false;
  Button.MouseMove(0, 0);
  Button.MouseMove(L + SolidX, T + SolidY);
  EXPECT_TRUE(Button.MouseIn);
  EXPECT_EQ(Entries, 2);
}

// While disabled, the button keeps Down and MouseIn as they were, ignores moves, presses and
// releases, and counts no click.
TEST_F(ButtonTest, ADisabledButtonFreezesItsState) {
  TDXImageButton Button;
  Make(Button, false);
  Button.MouseDown(L + SolidX, T + SolidY);
  Button.Enabled = false;
  Button.MouseMove(0, 0);
  Button.MouseDown(0, 0);
  Button.MouseUp();
  EXPECT_TRUE(Button.Down);
  EXPECT_EQ(Clicks, 0);

  Button.Enabled = true;
  Button.MouseUp();
  Button.MouseMove(L + SolidX, T + SolidY);
  Button.Enabled = false;
  Button.MouseMove(0, 0);
  EXPECT_TRUE(Button.MouseIn);
  Button.MouseDown(L + SolidX, T + SolidY);
  EXPECT_FALSE(Button.Down);
  EXPECT_EQ(Entries, 1);
}

// The button has a caption but no picture. Drawing must leave the canvas font exactly as it was
// before, including after a draw that throws.
TEST_F(ButtonTest, TheCaptionBrightensUnderThePointerAndTheCanvasFontComesBack) {
  TDXImageButton Button;
  Button.SetLeft(100);
  Button.SetTop(100);
  Button.Caption = "Sound: ON";
  Button.Font = {"Liberation Sans", 14, 0, 0x00FF00};
  TCanvas& Canvas = Back().Canvas();
  const TFont Before{"Liberation Serif", 9, fsItalic, 0x123456};
  Canvas.Font = Before;

  Button.Draw();
  const TRect Plain = Ink(Back(), {0, 0, 800, 600});
  // The ink starts within a few pixels of the button's left edge at 100.
  EXPECT_GE(Plain.Left, 100);
  EXPECT_LE(Plain.Left, 103);
  EXPECT_GT(CountColor(Back(), Plain, 0x00FF00), 0);
  EXPECT_EQ(CountColor(Back(), Plain, 0xFFFFFF), 0);
  EXPECT_EQ(Canvas.Font, Before);

  Draw.Fill(0);
  Button.MouseIn = true;
  Button.Draw();
  const TRect Bright = Ink(Back(), {0, 0, 800, 600});
  EXPECT_GT(Bright.Right, Plain.Right);  // bold and a point larger
  EXPECT_GT(CountColor(Back(), Bright, 0xFFFFFF), 0);
  EXPECT_EQ(CountColor(Back(), Bright, 0x00FF00), 0);
  EXPECT_EQ(Canvas.Font, Before);

  // With the caption's family set to TVanishedFont::Family, Draw throws. The canvas font must
  // still be restored afterwards.
  TVanishedFont Gone;
  Button.Font.Name = TVanishedFont::Family;
  EXPECT_ANY_THROW(Button.Draw());
  EXPECT_EQ(Canvas.Font, Before);
}
