/*
 * Draws the label's text at its corner with a clear brush, releasing the canvas without restoring
 * the font.
 */
#include "dlglib/Label.h"

#include "dlglib/CanvasUse.h"

namespace zendrik {

void TDXWLabel::Draw() {
  if (!Visible || !WidgetSurface) return;
  TCanvasUse Use(*WidgetSurface, false);
  Use.Canvas.Brush.Style = TBrushStyle::bsClear;
  Use.Canvas.Font = Font;
  Use.Canvas.TextOut(Left(), Top(), Text);
}

}  // namespace zendrik
