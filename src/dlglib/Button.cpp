#include "dlglib/Button.h"

#include <vector>

#include "dlglib/CanvasUse.h"

namespace zendrik {

void TDXImageButton::SetLeft(int Value) {
  if (Value == Left()) return;
  if (region_) region_->Offset(Value - Left(), 0);
  TDXButton::SetLeft(Value);
}

void TDXImageButton::SetTop(int Value) {
  if (Value == Top()) return;
  if (region_) region_->Offset(0, Value - Top());
  TDXButton::SetTop(Value);
}

void TDXImageButton::SetImage(TPictureCollectionItem* Item) {
  if (Item == image_) return;
  region_.reset();
  image_ = Item;
  Width = Item ? Item->Width() : 0;
  Height = Item ? Item->Height() : 0;
  if (Item) BuildRegion();
}

void TDXImageButton::BuildRegion() {
  if (RectRegion) {
    region_ = std::make_unique<TRgn>(Left(), Top(), Left() + Width, Top() + Height);
    return;
  }
  region_ = std::make_unique<TRgn>();
  if (Width <= 0 || Height <= 0) return;
  // The first pattern as it draws, over a bitmap of the transparent colour:
  // every pixel of another colour belongs to the button.
  const uint32_t Transparent = image_->TransparentColor();
  TDXSurface Bitmap(Width, Height, 32);
  Bitmap.Fill(Transparent);
  image_->Draw(&Bitmap, 0, 0, 0);
  std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) Pixels[static_cast<size_t>(Y) * Width + X] = Bitmap.Pixel(X, Y);
  }
  region_->CreateFromBitmap({Pixels.data(), Width, Height, Width}, Transparent);
  region_->Offset(Left(), Top());
}

void TDXImageButton::MouseMove(int X, int Y) {
  if (!Enabled) return;
  if (!Hit(X, Y)) {
    MouseIn = false;
    return;
  }
  const bool Entered = Visible && !MouseIn;
  MouseIn = true;
  if (!Entered || !OnMouseEnter) return;
  // Told last, through a copy, so that the handler may free the button.
  const TNotifyEvent Handler = OnMouseEnter;
  Handler(this);
}

void TDXImageButton::MouseDown(int X, int Y) {
  if (!Enabled) return;
  const bool Inside = Hit(X, Y);
  Down = Inside && Visible;
  // A held button shows its pressed pattern, not the highlight.
  if (Inside) MouseIn = !Down;
}

void TDXImageButton::MouseUp() {
  if (!Enabled || !Down) return;
  Draw();
  Down = false;
  // The handler may free this button (a dialog's handler closes the dialog):
  // call a copy, and touch nothing afterwards.
  if (!OnClick) return;
  const TNotifyEvent Handler = OnClick;
  Handler(this);
}

int TDXImageButton::GetPatternIndex() {
  if (HoverPattern && MouseIn) return 0;
  return Down ? 2 : 1;
}

void TDXImageButton::Draw() {
  if (!Visible || !WidgetSurface) return;
  if (image_) image_->Draw(WidgetSurface, Left(), Top(), GetPatternIndex());
  if (Caption.empty()) return;
  TCanvasUse Use(*WidgetSurface, true);
  TCanvas& Canvas = Use.Canvas;
  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Font = Font;
  if (MouseIn) {
    Canvas.Font.Color = 0xFFFFFF;
    Canvas.Font.Style |= fsBold;
    Canvas.Font.Size += 1;
  }
  Canvas.TextOut(Left(), Top(), Caption);
}

}  // namespace zendrik
