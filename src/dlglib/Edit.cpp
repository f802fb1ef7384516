/*
 * A text field that edits its Text from key events, takes focus from the pointer, and draws a
 * caret after the text. KeyDown handles backspace and enter, and KeyPress appends every other
 * character as UTF-8. Both go through SetText, so OnChange fires only on a real change.
 */
#include "dlglib/Edit.h"

#include <algorithm>

#include "dlglib/CanvasUse.h"
#include "support/Utf8.h"

namespace zendrik {

namespace {

constexpr uint16_t KeyBackspace = 8, KeyEnter = 13;
constexpr uint32_t FocusedColor = 0xFFFFFF, UnfocusedColor = 0xFF953D;

}  // namespace

std::string DeleteLastChars(const std::string& Text, size_t N) {
  std::string Result = Text;
  // Each round cuts the string at LastCharStart; an empty result ends the loop early.
  for (size_t I = 0; I < N && !Result.empty(); ++I) Result.resize(LastCharStart(Result));
  return Result;
}

void TDXWEdit::SetText(const std::string& Value) {
  // Backspace on empty text gives the same empty string and so fires nothing.
  if (Value == Text) return;
  Text = Value;
  if (OnChange) OnChange(this);
}

void TDXWEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (Focused && Visible) {
    if (Key == KeyBackspace) {
      SetText(DeleteLastChars(Text, 1));
    } else if (Key == KeyEnter) {
      Focused = false;
    }
  }
  TDXWImageObject::KeyDown(Key, Shift);
}

void TDXWEdit::KeyPress(char32_t& Key) {
  // 8 and 13 are handled through KeyDown and must not be typed as characters.
  if (Key == KeyBackspace || Key == KeyEnter || !Focused || !Visible) return;
  SetText(Text + EncodeUtf8(Key));
  TDXWImageObject::KeyPress(Key);
}

void TDXWEdit::TrackFocus(int X, int Y) {
  if (BoundsContain(X, Y)) {
    Font.Style = fsBold;
    Font.Color = FocusedColor;
    Focused = true;
  } else if (Focused) {
    Font.Style = 0;
    Font.Color = UnfocusedColor;
    Focused = false;
  }
}

void TDXWEdit::Draw() {
  TDXWImageObject::Draw();
  if (!Visible || !Focused || !WidgetSurface) return;
  int CX, CY;
  {
    // The scope ends the canvas use, releasing the canvas and restoring its font, before the caret
    // is filled on the surface itself.
    TCanvasUse Use(*WidgetSurface, true);
    TCanvas& Canvas = Use.Canvas;
    Canvas.Font = Font;
    const int HeightOfA = Canvas.TextHeight("A");
    if (!Text.empty()) {
      const int W = Canvas.TextWidth(Text);
      // Example: Left 60, Width 200, text 60 wide: 60 + 70 + 60 = 190, the right end of the
      // centred text.
      CX = Left() + (Width() - W) / 2 + W;
      CY = Top() + (Height() - HeightOfA) / 2 + Canvas.TextHeight(Text);
    } else {
      CX = Left() + (Width() - Canvas.TextWidth("A")) / 2;
      CY = Top() + HeightOfA;
    }
  }
  // Long text could put the caret past the bounds; clamping keeps its right and bottom edges
  // inside them.
  CX = std::min(CX, Left() + Width());
  CY = std::min(CY, Top() + Height());
  WidgetSurface->FillRect({CX - CaretWidth, CY - CaretHeight, CX, CY}, FocusedColor);
}

}  // namespace zendrik
