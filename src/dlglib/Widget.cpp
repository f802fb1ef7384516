/*
 * Holds the surface that widgets draw on, and the base widget's bounds, pointer state and event
 * dispatch. Every bounds setter reports to BoundsChanged, so subclasses can react to a move or a
 * resize.
 */
#include "dlglib/Widget.h"

namespace zendrik {

TDXSurface* WidgetSurface = nullptr;

void TDXWObject::SetLeft(int Value) {
  left_ = Value;
  BoundsChanged();
}

void TDXWObject::SetTop(int Value) {
  top_ = Value;
  BoundsChanged();
}

void TDXWObject::SetWidth(int Value) {
  width_ = Value;
  BoundsChanged();
}

void TDXWObject::SetHeight(int Value) {
  height_ = Value;
  BoundsChanged();
}

bool TDXWObject::BoundsContain(int X, int Y) const {
  // Example: Left 30, Width 100: X = 129 is inside, X = 130 is not.
  return X >= left_ && X < left_ + width_ && Y >= top_ && Y < top_ + height_;
}

void TDXWObject::SetMouseIn(bool Value) {
  if (Value == mouseIn_) return;
  // Only a change from inside to outside clears Down; entering leaves it as it was.
  if (mouseIn_) Down = false;
  mouseIn_ = Value;
}

void TDXWObject::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Down = true;
  // A press also focuses the widget; nothing in this base class unfocuses it.
  Focused = true;
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TDXWObject::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Down is cleared before OnClick, so the handler already sees the widget released.
  Down = false;
  if (BoundsContain(X, Y) && OnClick) OnClick(this, Button, Shift, X, Y);
}

void TDXWObject::MouseMove(TShiftState Shift, int X, int Y) {
  SetMouseIn(true);
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TDXWObject::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TDXWObject::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TDXWObject::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

}  // namespace zendrik
