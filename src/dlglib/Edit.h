// A one-line text field over a picture. It takes typing only while it is
// focused and visible; owners focus it by the pointer (TrackFocus) or by
// setting Focused, and enter unfocuses it. No length limit, no filter.
#pragma once

#include <cstddef>
#include <string>

#include "dlglib/ImageObject.h"

namespace zendrik {

// Text without its last N characters (whole UTF-8 characters); empty when
// N is at least the number of characters.
std::string DeleteLastChars(const std::string& Text, size_t N);

class TDXWEdit : public TDXWImageObject {
 public:
  using TDXWImageObject::TDXWImageObject;
  const char* ClassName() const override { return "TDXWEdit"; }

  // Fired when Text changes.
  TNotifyEvent OnChange;

  // Fires OnChange only when Value differs from Text.
  void SetText(const std::string& Value);

  // Backspace (8) erases the last character, enter (13) unfocuses, when the
  // edit is focused and visible; OnKeyDown fires in every case.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // A focused, visible edit appends the character (neither 8 nor 13) and
  // fires OnKeyPress; otherwise nothing happens at all.
  void KeyPress(char32_t& Key) override;

  // The pointer over the bounds focuses the edit in bold white; a focused
  // edit the pointer leaves is unfocused in the plain light blue $FF953D.
  // An unfocused edit away from the pointer stays as it is.
  void TrackFocus(int X, int Y);

  // Pattern 1 while focused, else 0.
  int GetPatternIndex() override { return Focused ? 1 : 0; }
  // The image-object drawing, then, while focused, the caret: a white block
  // of 15 × 5 pixels under the right end of the text, kept inside the bounds.
  void Draw() override;

 private:
  static constexpr int CaretWidth = 15, CaretHeight = 5;
};

}  // namespace zendrik
