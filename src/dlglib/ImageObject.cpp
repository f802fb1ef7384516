/*
 * Draws a picture pattern with the widget's text centred and clipped over it, and sizes the widget
 * to its picture.
 */
#include "dlglib/ImageObject.h"

#include "dlglib/CanvasUse.h"

namespace zendrik {

void TDXWImageObject::SetImage(TPictureCollectionItem* Item) {
  image_ = Item;
  // A null item gives 0 × 0, which BoundsContain never matches.
  SetWidth(Item ? Item->Width() : 0);
  SetHeight(Item ? Item->Height() : 0);
}

void TDXWImageObject::Draw() {
  if (!Visible || !WidgetSurface) return;
  const int Pattern = GetPatternIndex();
  if (image_) image_->Draw(WidgetSurface, Left(), Top(), Pattern);
  if (Text.empty()) return;
  TCanvasUse Use(*WidgetSurface, true);
  TCanvas& Canvas = Use.Canvas;
  Canvas.Font = Font;
  // A clear brush keeps TextOut from filling the box behind the text.
  Canvas.Brush.Style = TBrushStyle::bsClear;
  // Integer division truncates toward zero, so wide text may start left of Left.
  const int X = Left() + (Width() - Canvas.TextWidth(Text)) / 2;
  // Example: Height 50 and "A" 20 high puts the text 15 pixels below Top.
  const int Y = Top() + (Height() - Canvas.TextHeight("A")) / 2;
  TClipTo Clip(*WidgetSurface, {Left(), Top(), Left() + Width(), Top() + Height()});
  Canvas.TextOut(X, Y, Text);
}

}  // namespace zendrik
