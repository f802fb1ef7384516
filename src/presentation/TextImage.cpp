/*
 * Draws the sprite's picture first, then its text through the canvas of the engine's surface. When
 * there is no engine or surface, only the picture is drawn.
 */
#include "presentation/TextImage.h"

#include "platform/Canvas.h"
#include "platform/Surface.h"

namespace zendrik {

void TTextImage::Render() {
  TImageSprite::Render();
  TDXSurface* Surface = Engine() ? Engine()->Surface() : nullptr;
  if (!Surface) return;
  TCanvas& Canvas = Surface->Canvas();
  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Font.Color = FontColor;
  Canvas.Font.Name = FontName;
  Canvas.Font.Size = FontSize;
  Canvas.TextOut(RoundToInt(X), RoundToInt(Y), Text);
  Canvas.Release();
}

}  // namespace zendrik
