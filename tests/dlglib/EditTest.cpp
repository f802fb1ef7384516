// The edit field: typing, erasing whole characters, focus and the caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "dlglib/Edit.h"
#include "support/Utf8.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

constexpr uint16_t Backspace = 8, Enter = 13;
// Colours are given as the Spot and CountColor helpers read pixels back from the surface.
constexpr uint32_t White = 0xFFFFFF, Red = 0x0000FF;

class EditTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // The edit covers x 200..399 and y 200..249, which is why (399, 249) is inside and (400, 249)
    // is outside in the focus test.
    Edit.SetLeft(200);
    Edit.SetTop(200);
    Edit.SetWidth(200);
    Edit.SetHeight(50);
    Edit.Font = {"Liberation Sans", 20, 0, Red};
    // Each OnChange call records the text as it is after the change, so Changes shows every
    // intermediate value.
    Edit.OnChange = [this](TObject*) { Changes.push_back(Edit.Text); };
    Edit.OnKeyPress = [this](TObject*, char32_t&) { ++Presses; };
    Edit.OnKeyDown = [this](TObject*, uint16_t&, TShiftState) { ++KeyDowns; };
  }

  // The UTF-8 text is decoded to code points and each one is sent as its own KeyPress, so a
  // multi-byte character arrives as a single press.
  void Type(const std::string& Utf8) {
    for (char32_t Ch : DecodeUtf8(Utf8)) Edit.KeyPress(Ch);
  }
  void Press(uint16_t Key) { Edit.KeyDown(Key, 0); }

  // The caret's corner as the text metrics of the edit's font place it.
  std::pair<int, int> Corner() {
    TCanvas& Canvas = Back().Canvas();
    Canvas.Font = Edit.Font;
    const int HeightOfA = Canvas.TextHeight("A");
    std::pair<int, int> C;
    if (Edit.Text.empty()) {
      C = {Edit.Left() + (Edit.Width() - Canvas.TextWidth("A")) / 2, Edit.Top() + HeightOfA};
    } else {
      const int W = Canvas.TextWidth(Edit.Text);
      C = {Edit.Left() + (Edit.Width() - W) / 2 + W,
           Edit.Top() + (Edit.Height() - HeightOfA) / 2 + Canvas.TextHeight(Edit.Text)};
    }
    Canvas.Release();
    return C;
  }

  TDXWEdit Edit;
  std::vector<std::string> Changes;
  int Presses = 0, KeyDowns = 0;
};

}  // namespace

// DeleteLastChars removes N whole UTF-8 characters. An N larger than the text leaves it empty, and
// invalid bytes are each counted as one character.
TEST(Utf8Test, WholeCharactersAreTakenAndErased) {
  struct TCase {
    std::string Text;
    size_t N;
    std::string Left;
  };
  const TCase Cases[] = {
      {"Hans", 1, "Han"},
      {"Hans", 4, ""},
      {"Hans", 9, ""},
      {"Hans", 0, "Hans"},
      {"Jürgen ß", 1, "Jürgen "},
      {"Zoë", 1, "Zo"},
      {"日本", 1, "日"},
      {"a😀", 1, "a"},
      {"a😀b", 2, "a"},
      {"ab\xC3", 1, "ab"},      // a cut-off sequence goes byte by byte
      {"\xA9\xA9", 1, "\xA9"},  // so do stray continuation bytes
      {"\xC3\xA9\xA9", 1, "\xC3\xA9"},
      {"", 1, ""},
  };
  for (const TCase& C : Cases) EXPECT_EQ(DeleteLastChars(C.Text, C.N), C.Left) << C.Text;

  EXPECT_EQ(DecodeUtf8("aß日😀"), (std::u32string{U'a', U'ß', U'日', U'😀'}));
  // Each bad byte becomes U+FFFD. The lone lead byte before "(" gives one, and the overlong
  // three-byte sequence gives three.
  EXPECT_EQ(DecodeUtf8("a\xC3(\xE0\x80\x80"), (std::u32string{U'a', 0xFFFD, U'(', 0xFFFD, 0xFFFD, 0xFFFD}));
  for (char32_t Ch : {U'a', U'ß', U'日', U'😀'}) EXPECT_EQ(DecodeUtf8(EncodeUtf8(Ch)), std::u32string(1, Ch));
  // A surrogate and any value above U+10FFFF are encoded as the bytes of U+FFFD.
  EXPECT_EQ(EncodeUtf8(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(0x110000), "\xEF\xBF\xBD");
}

// The repeated "Hans" fires nothing, so only real changes reach Changes.
TEST_F(EditTest, SetTextTellsOnlyChanges) {
  Edit.SetText("Hans");
  Edit.SetText("Hans");
  Edit.SetText("");
  EXPECT_EQ(Changes, (std::vector<std::string>{"Hans", ""}));
}

TEST_F(EditTest, OnlyAFocusedVisibleEditTakesCharactersAndKeys) {
  struct TCase {
    bool Focused, Visible;
  };
  for (const TCase C : {TCase{true, true}, TCase{false, true}, TCase{true, false}}) {
    Changes.clear();
    Presses = KeyDowns = 0;
    // Text is assigned directly so the reset itself fires no OnChange.
    Edit.Text = "ab";
    Edit.Focused = C.Focused;
    Edit.Visible = C.Visible;
    const bool Takes = C.Focused && C.Visible;
    Type("c");
    EXPECT_EQ(Edit.Text, Takes ? "abc" : "ab");
    EXPECT_EQ(Presses, Takes ? 1 : 0);  // an ignored character fires nothing
    Press(Backspace);
    EXPECT_EQ(Edit.Text, "ab");
    Press('X');
    // The counters are reset at the start of each case, so 2 means both key-downs were passed on
    // even when the edit ignored them.
    EXPECT_EQ(KeyDowns, 2);  // key-down always reaches its handler
    // When the edit takes input, "c" and the backspace make two changes.
    EXPECT_EQ(Changes.size(), Takes ? 2u : 0u);
  }
}

TEST_F(EditTest, BackspaceErasesOneWholeCharacterAndNothingOnceEmpty) {
  Edit.Focused = true;
  Type("Zoë😀");
  EXPECT_EQ(Edit.Text, "Zoë😀");
  Press(Backspace);
  EXPECT_EQ(Edit.Text, "Zoë");
  Press(Backspace);
  EXPECT_EQ(Edit.Text, "Zo");
  Press(Backspace);
  Press(Backspace);
  EXPECT_EQ(Edit.Text, "");
  Changes.clear();
  Press(Backspace);
  EXPECT_EQ(Edit.Text, "");
  EXPECT_TRUE(Changes.empty());
  // Backspace and enter as characters are not text.
  for (char32_t Ch : {U'\b', U'\r'}) Edit.KeyPress(Ch);
  EXPECT_EQ(Edit.Text, "");
  // The control characters are neither inserted nor counted as presses.
  EXPECT_EQ(Presses, 4);  // Z, o, ë, 😀
}

TEST_F(EditTest, EnterUnfocusesUntilThePointerComesBack) {
  Edit.Focused = true;
  Type("Ann");
  Press(Enter);
  EXPECT_FALSE(Edit.Focused);
  Type("e");
  EXPECT_EQ(Edit.Text, "Ann");
  // The point (250, 220) lies inside the edit's bounds, so tracking it focuses the edit again.
  Edit.TrackFocus(250, 220);
  Type("e");
  EXPECT_EQ(Edit.Text, "Anne");
  // No length limit.
  Type(std::string(300, 'x'));
  // The 300 bytes of x plus the 4 bytes of "Anne" make 304.
  EXPECT_EQ(Edit.Text.size(), 304u);
}

TEST_F(EditTest, ThePointerFocusesInBoldWhiteAndLeavingUnfocusesInPlainLightBlue) {
  struct TCase {
    bool FocusedBefore;
    int X, Y;
    bool Focused;
    TFont Font;
  };
  // The italic red starting font differs from both possible outcomes, so any rewrite of the font
  // shows in the comparison.
  const TFont Start{"Liberation Sans", 20, fsItalic, Red};
  const TCase Cases[] = {
      {false, 200, 200, true, {"Liberation Sans", 20, fsBold, White}},
      {true, 399, 249, true, {"Liberation Sans", 20, fsBold, White}},
      {true, 400, 249, false, {"Liberation Sans", 20, 0, 0xFF953D}},
      {false, 400, 249, false, Start},  // away and unfocused: untouched
  };
  for (const TCase& C : Cases) {
    Edit.Font = Start;
    Edit.Focused = C.FocusedBefore;
    Edit.TrackFocus(C.X, C.Y);
    EXPECT_EQ(Edit.Focused, C.Focused) << C.X << "," << C.Y;
    EXPECT_EQ(Edit.Font, C.Font) << C.X << "," << C.Y;
  }
}

TEST_F(EditTest, TheCaretSitsUnderTheEndOfTheTextAndStaysInsideTheBounds) {
  struct TCase {
    const char* Text;
    int Width, Height;
    bool Clamped;
  };
  const TCase Cases[] = {
      {"Ann", 200, 50, false},
      {"", 200, 50, false},
      {"WWWWWWWWWWWW", 40, 9, true},
  };
  for (const TCase& C : Cases) {
    Draw.Fill(0);
    Edit.Text = C.Text;
    Edit.SetWidth(C.Width);
    Edit.SetHeight(C.Height);
    Edit.Focused = false;
    Edit.Draw();
    EXPECT_TRUE(Spot(Back(), {0, 0, 800, 600}, White).IsEmpty()) << "no caret unfocused";
    Edit.Focused = true;
    Edit.Draw();
    auto [CX, CY] = Corner();
    // Twelve "W"s in a 40 by 9 box put the computed corner outside the box. The expected corner is
    // clamped to the box's bottom-right at (240, 209).
    if (C.Clamped) {
      EXPECT_GT(CX, 200 + C.Width);
      EXPECT_GT(CY, 200 + C.Height);
      CX = 200 + C.Width;
      CY = 200 + C.Height;
    }
    EXPECT_EQ(Spot(Back(), {0, 0, 800, 600}, White), (TRect{CX - 15, CY - 5, CX, CY})) << C.Text;
    // The caret is a solid 15 by 5 block, which is 75 white pixels.
    EXPECT_EQ(CountColor(Back(), {CX - 15, CY - 5, CX, CY}, White), 75);
  }
}

TEST_F(EditTest, AFocusedEditShowsPatternOneOfItsPicture) {
  TPictureCollectionItem* Field = MenuWnd.Find("OptionsBtn");
  Edit.SetImage(Field);
  int X = 0, Y = 0;
  // A pixel where patterns 0 and 1 differ is chosen so the drawn pattern can be told from the
  // other.
  ASSERT_TRUE(DifferingPixel(*Field, 0, 1, X, Y));
  for (bool Focused : {false, true}) {
    Edit.Focused = Focused;
    Edit.Draw();
    EXPECT_EQ(Back().Pixel(200 + X, 200 + Y), PatternPixel(*Field, Focused ? 1 : 0, X, Y));
  }
}
