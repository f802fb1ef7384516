// The widget base, the image object, the label, and what widgets read from
// SDL's events.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetFixture.h"
#include "dlglib/ImageObject.h"
#include "dlglib/Label.h"
#include "dlglib/WidgetInput.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

// The font colour in these tests, so that counting or bounding this colour finds only what a
// widget wrote.
constexpr uint32_t Green = 0x00FF00;  // no game picture uses it

// Place gives bounds of 100 to 140 across and 100 to 130 down, the numbers the click cases and the
// centring checks are built on.
class WidgetTest : public WidgetFixture {
 protected:
  // The widget at (100, 100) of 40 × 30.
  void Place(TDXWObject& Widget) {
    Widget.SetLeft(100);
    Widget.SetTop(100);
    Widget.SetWidth(40);
    Widget.SetHeight(30);
  }
};

}  // namespace

// A press sets Down and Focused whatever the position and visibility, and a release clears only
// Down. MouseMove sets MouseIn without testing bounds. SetMouseIn acts only on a change, and only
// losing the pointer ends a press.
TEST_F(WidgetTest, PressReleaseAndPointerDriveTheStateEvenWhenHidden) {
  for (bool Visible : {true, false}) {
    TDXWLabel W;
    W.Visible = Visible;
    W.MouseDown(TMouseButton::mbLeft, 0, 500, 500);  // far outside: not tested
    EXPECT_TRUE(W.Down);
    EXPECT_TRUE(W.Focused);
    W.MouseUp(TMouseButton::mbLeft, 0, 500, 500);
    EXPECT_FALSE(W.Down);
    EXPECT_TRUE(W.Focused);  // stays until someone clears it

    // Pressed again so that Down is set before the pointer state is exercised.
    W.MouseDown(TMouseButton::mbLeft, 0, 0, 0);
    W.MouseMove(0, 500, 500);
    EXPECT_TRUE(W.MouseIn());
    W.SetMouseIn(true);
    EXPECT_TRUE(W.Down);  // gaining the pointer again changes nothing
    W.SetMouseIn(false);
    EXPECT_FALSE(W.MouseIn());
    EXPECT_FALSE(W.Down);  // losing it ends the press
    W.Down = true;
    W.SetMouseIn(false);
    EXPECT_TRUE(W.Down);  // no change of MouseIn, nothing happens
  }
}

// The bounds are half-open: with Place, X runs over 100 to 139 and Y over 100 to 129. So (139,
// 129) is the last pixel inside, 140 and 130 the first ones outside, and 99 lies before the edge.
// A click needs press and release inside, and BoundsContain must agree with whether it happened.
TEST_F(WidgetTest, AReleaseClicksOnlyInsideTheBoundsWhoseRightAndBottomEdgesAreOutside) {
  struct TCase {
    int X, Y;
    bool Clicks;
  };
  const TCase Cases[] = {
      {100, 100, true}, {139, 129, true},  {140, 110, false},
      {110, 130, false}, {99, 110, false}, {110, 99, false},
  };
  TDXWLabel W;
  Place(W);
  std::vector<int> Clicks;
  // The click handler receives the sender, the button and shift of the release, and its
  // coordinates; only X is kept.
  W.OnClick = [&](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int) {
    EXPECT_EQ(Sender, &W);
    EXPECT_EQ(Button, TMouseButton::mbRight);
    EXPECT_EQ(Shift, ssCtrl);
    Clicks.push_back(X);
  };
  // Clicks is cleared each round, so each case is counted on its own.
  for (const TCase& C : Cases) {
    Clicks.clear();
    W.MouseDown(TMouseButton::mbRight, ssCtrl, C.X, C.Y);
    W.MouseUp(TMouseButton::mbRight, ssCtrl, C.X, C.Y);
    EXPECT_EQ(Clicks.size(), C.Clicks ? 1u : 0u) << C.X << ", " << C.Y;
    EXPECT_EQ(W.BoundsContain(C.X, C.Y), C.Clicks);
  }
}

// Mouse handlers receive the coordinates and shift state. Key handlers get the key by reference,
// and what they write reaches the caller.
TEST_F(WidgetTest, EventsReachTheirHandlersWhichMayChangeTheKey) {
  TDXWLabel W;
  std::vector<std::string> Seen;
  W.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    Seen.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
  };
  W.OnMouseMove = [&](TObject*, TShiftState Shift, int X, int) {
    Seen.push_back("move " + std::to_string(X) + " " + std::to_string(Shift));
  };
  W.OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) { Key = 'B'; };
  // Zeroes the key only when Alt is the shift state, so the ssAlt release below must end with 0.
  W.OnKeyUp = [&](TObject*, uint16_t& Key, TShiftState Shift) { Key = Shift == ssAlt ? 0 : Key; };
  W.OnKeyPress = [&](TObject*, char32_t& Key) { Key = U'ß'; };
  W.MouseDown(TMouseButton::mbLeft, 0, 7, 8);
  W.MouseMove(ssShift, 9, 9);
  // "move 9 1" expects ssShift to print as 1.
  EXPECT_EQ(Seen, (std::vector<std::string>{"down 7,8", "move 9 1"}));
  uint16_t Key = 'A';
  W.KeyDown(Key, 0);
  EXPECT_EQ(Key, 'B');
  W.KeyUp(Key, ssAlt);
  EXPECT_EQ(Key, 0);
  char32_t Ch = U'a';
  W.KeyPress(Ch);
  EXPECT_EQ(Ch, U'ß');
}

// The object takes one pattern's size, 130 × 42, not the whole picture's. Down selects pattern 1.
TEST_F(WidgetTest, AnImageObjectTakesThePatternSizeAndShowsPatternOneWhilePressed) {
  TPictureCollectionItem* Yes = Dlg.Find("yes");
  TDXWImageObject Object;
  Object.SetLeft(10);
  Object.SetTop(20);
  Object.SetImage(Yes);
  EXPECT_EQ(Object.Width(), 130);  // one of three patterns side by side
  EXPECT_EQ(Object.Height(), 42);
  // A pixel that tells the patterns apart.
  int X = 0, Y = 0;
  // A pixel where patterns 0 and 1 differ, so the drawn pixel shows which pattern was used.
  ASSERT_TRUE(DifferingPixel(*Yes, 0, 1, X, Y));
  for (bool Down : {false, true}) {
    Object.Down = Down;
    Object.Draw();
    EXPECT_EQ(Back().Pixel(10 + X, 20 + Y), PatternPixel(*Yes, Down ? 1 : 0, X, Y));
  }
}

TEST_F(WidgetTest, AnImageObjectDrawsWhatItHasAndNothingWhenHidden) {
  struct TCase {
    bool Visible, Picture;
    const char* Text;
  };
  // Each case changes one of visibility, picture and text against the first.
  const TCase Cases[] = {
      {true, true, "Hi"}, {true, false, "Hi"}, {true, true, ""}, {false, true, "Hi"},
  };
  TPictureCollectionItem* Exit = Dlg.Find("exit");  // no green in it
  int PX = 0, PY = 0;
  ASSERT_TRUE(FindPixel(*Exit, true, PX, PY));
  for (const TCase& C : Cases) {
    // Cleared to black, so any ink seen comes from this round.
    Draw.Fill(0);
    TDXWImageObject Object;
    Object.SetLeft(100);
    Object.SetTop(100);
    Object.SetImage(Exit);
    // The picture is removed after SetImage. The size is then set from the picture by hand, so
    // every case has the same bounds.
    if (!C.Picture) Object.SetImage(nullptr);
    Object.SetWidth(Exit->Width());
    Object.SetHeight(Exit->Height());
    Object.Visible = C.Visible;
    Object.Text = C.Text;
    Object.Font.Color = Green;
    Object.Font.Size = 14;
    Object.Draw();
    // The picture counts as shown when one opaque pixel matches pattern 0. The text counts as
    // shown when green lies inside the bounds.
    const bool PictureShown = Back().Pixel(100 + PX, 100 + PY) == PatternPixel(*Exit, 0, PX, PY);
    const TRect Whole{0, 0, 800, 600};
    const int GreenPixels =
        CountColor(Back(), {100, 100, 100 + Exit->Width(), 100 + Exit->Height()}, Green);
    EXPECT_EQ(PictureShown, C.Visible && C.Picture) << C.Visible << C.Picture << C.Text;
    EXPECT_EQ(GreenPixels > 0, C.Visible && *C.Text) << C.Visible << C.Picture << C.Text;
    if (!C.Visible) {
      EXPECT_TRUE(Ink(Back(), Whole).IsEmpty());
    }
  }
}

// Across, the ink must have equal room on both sides within two pixels. Down, the text is centred
// on the height of "A", not of the text itself. If TextHeight("A") were 14, the ink could start no
// higher than 100 + (30 - 14) / 2 = 108.
TEST_F(WidgetTest, ImageObjectTextIsCentredOnTheHeightOfAAndClippedToTheBounds) {
  TDXWImageObject Object;
  Place(Object);
  Object.Font.Color = Green;
  Object.Font.Size = 12;
  Object.Text = "ii";
  Object.Draw();
  // Centred: as much room left as right of the ink, a pixel of bearing aside.
  const TRect Narrow = Ink(Back(), {0, 0, 800, 600});
  ASSERT_FALSE(Narrow.IsEmpty());
  EXPECT_NEAR(Narrow.Left - 100, 140 - Narrow.Right, 2);
  // The back buffer's canvas is borrowed to measure with the object's font, then released before
  // anything else draws.
  TCanvas& Canvas = Back().Canvas();
  Canvas.Font = Object.Font;
  const int HeightOfA = Canvas.TextHeight("A");
  Back().Canvas().Release();
  EXPECT_GE(Narrow.Top, 100 + (30 - HeightOfA) / 2);

  // Wider than the widget: it starts left of Left, and nothing spills out.
  Draw.Fill(0);
  // Twenty W's are far wider than 40. Ink from exactly 100 to 140 means the text starts left of
  // the widget and is cut at both sides and within its height.
  Object.Text = "WWWWWWWWWWWWWWWWWWWW";
  Object.Draw();
  const TRect Wide = Ink(Back(), {0, 0, 800, 600});
  EXPECT_EQ(Wide.Left, 100);
  EXPECT_EQ(Wide.Right, 140);
  EXPECT_GE(Wide.Top, 100);
  EXPECT_LE(Wide.Bottom, 130);
}

// The image object puts the canvas's font back after drawing, even when drawing throws. A label
// leaves its own font on the canvas.
TEST_F(WidgetTest, TheImageObjectGivesTheCanvasFontBackEvenWhenDrawingFailsTheLabelKeepsItsOwn) {
  TCanvas& Canvas = Back().Canvas();
  const TFont Before{"Liberation Serif", 9, fsItalic, 0x123456};
  Canvas.Font = Before;

  TDXWImageObject Object;
  Place(Object);
  Object.Text = "text";
  Object.Font = {"Liberation Sans", 14, fsBold, Green};
  Object.Draw();
  EXPECT_EQ(Canvas.Font, Before);
  {
    // While Gone lives, the Crystal family is registered but its file is deleted, so drawing in it
    // throws. At the closing brace its destructor unregisters it.
    TVanishedFont Gone;
    Object.Font.Name = TVanishedFont::Family;
    EXPECT_ANY_THROW(Object.Draw());
    EXPECT_EQ(Canvas.Font, Before);
  }

  TDXWLabel Label;
  Label.Text = "label";
  Label.Font = {"Liberation Sans", 14, fsBold, Green};
  Label.Draw();
  EXPECT_EQ(Canvas.Font, Label.Font);
}

// A label has no size, yet its text must reach past 340 and 210. It starts within three pixels of
// its corner to allow for bearing.
TEST_F(WidgetTest, ALabelWritesAtItsCornerUnclippedByItsSize) {
  TDXWLabel Label;
  Label.SetLeft(300);
  Label.SetTop(200);  // no size at all
  Label.Text = "A label";
  Label.Font.Color = Green;
  Label.Font.Size = 16;
  Label.Draw();
  const TRect Text = Ink(Back(), {0, 0, 800, 600});
  EXPECT_GE(Text.Left, 300);
  EXPECT_LE(Text.Left, 303);
  EXPECT_GE(Text.Top, 200);
  EXPECT_GT(Text.Right, 340);
  EXPECT_GT(Text.Bottom, 210);
  Draw.Fill(0);
  Label.Visible = false;
  Label.Draw();
  // Hidden, it draws nothing anywhere.
  EXPECT_TRUE(Ink(Back(), {0, 0, 800, 600}).IsEmpty());
}

// MouseButtonOf maps the three known SDL buttons and returns false for others, leaving the output
// as preset. ShiftStateOf joins keyboard modifiers, the held-button mask and a click count, where
// 2 adds ssDouble.
TEST(WidgetInputTest, SDLButtonsAndModifiersBecomeTheWidgetsOwn) {
  struct TCase {
    Uint8 SDLButton;
    bool Known;
    TMouseButton Button;
  };
  const TCase Cases[] = {{SDL_BUTTON_LEFT, true, TMouseButton::mbLeft},
                         {SDL_BUTTON_RIGHT, true, TMouseButton::mbRight},
                         {SDL_BUTTON_MIDDLE, true, TMouseButton::mbMiddle},
                         {SDL_BUTTON_X1, false, TMouseButton::mbLeft}};
  for (const TCase& C : Cases) {
    TMouseButton Button = TMouseButton::mbLeft;
    EXPECT_EQ(MouseButtonOf(C.SDLButton, Button), C.Known);
    EXPECT_EQ(Button, C.Button);
  }
  EXPECT_EQ(ShiftStateOf(KMOD_NONE, 0), 0u);
  EXPECT_EQ(ShiftStateOf(SDL_Keymod(KMOD_RSHIFT | KMOD_LCTRL), SDL_BUTTON_RMASK),
            ssShift | ssCtrl | ssRight);
  EXPECT_EQ(ShiftStateOf(KMOD_LALT, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, 2),
            ssAlt | ssLeft | ssMiddle | ssDouble);
  EXPECT_EQ(ShiftStateOf(KMOD_NUM, 0), 0u);  // locks are no shift state
}
