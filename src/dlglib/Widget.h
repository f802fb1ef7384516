// The root of the widgets drawn on the game's own surface: a positioned
// rectangle with text, a font, mouse and key events. Widgets are passive:
// their owner draws them every frame and hands them the pointer and key
// events in surface pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Canvas.h"
#include "platform/Surface.h"
#include "support/Object.h"

namespace zendrik {

// The surface every widget and dialog draws on. The owner of the widgets
// (the main window) sets it to the current back buffer before each pass that
// draws them; the widgets never set it. While it is empty nothing is drawn.
extern TDXSurface* WidgetSurface;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
using TShiftState = unsigned;

// Key codes are Windows virtual-key codes (8 backspace, 13 enter, 27 escape);
// a character is one whole Unicode character.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TDXWObject : public TObject {
 public:
  explicit TDXWObject(int Tag = 0) : Tag(Tag) {}
  const char* ClassName() const override { return "TDXWObject"; }

  std::string Text;
  bool Focused = false;
  bool Down = false;  // between a press and the next release
  bool Visible = true;

  TMouseEvent OnClick;  // released inside the bounds
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  TFont Font;  // black, the platform's default face and size
  const int Tag;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int Value);
  void SetTop(int Value);
  void SetWidth(int Value);
  void SetHeight(int Value);

  // Left <= X < Left + Width and Top <= Y < Top + Height: the right and
  // bottom edges are outside.
  bool BoundsContain(int X, int Y) const;

  bool MouseIn() const { return mouseIn_; }
  // Losing the pointer also ends a press.
  virtual void SetMouseIn(bool Value);

  // Paints the widget on WidgetSurface at its own place; the canvas is
  // released and its font as before when it returns.
  virtual void Draw() = 0;

  // The owner decides whom to tell: press and move do not test the bounds;
  // a release fires OnClick only inside them.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // The handlers may change the key or character.
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char32_t& Key);

 protected:
  // Called after each change of the bounds through the setters.
  virtual void BoundsChanged() {}

 private:
  bool mouseIn_ = false;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace zendrik
