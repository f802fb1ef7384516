// Picture buttons: the plain base TDXButton and TDXImageButton, which shows
// a three-pattern picture (0 under the pointer, 1 at rest, 2 pressed) and is
// hit-tested against a region: the picture's visible pixels, or its
// rectangle.
#pragma once

#include <memory>
#include <string>

#include "dlglib/Widget.h"
#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "support/Object.h"
#include "support/Region.h"

namespace zendrik {

class TDXButton : public TObject {
 public:
  TDXButton() = default;
  const char* ClassName() const override { return "TDXButton"; }

  bool Down = false;     // pressed
  bool MouseIn = false;  // the pointer is over the button's region
  std::string Caption;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
  // A disabled button ignores the pointer, so its state freezes; it is still
  // drawn. Owners disable the buttons behind an open dialog.
  bool Enabled = true;
  TNotifyEvent OnClick;

  int Left() const { return left_; }
  int Top() const { return top_; }
  virtual void SetLeft(int Value) { left_ = Value; }
  virtual void SetTop(int Value) { top_ = Value; }
  virtual void Draw() {}

 private:
  int left_ = 0, top_ = 0;
};

class TDXImageButton : public TDXButton {
 public:
  TDXImageButton() = default;
  const char* ClassName() const override { return "TDXImageButton"; }

  // Show pattern 0 while the pointer is over the button.
  bool HoverPattern = false;
  // Set before SetImage to hit-test the whole rectangle instead of the shape.
  bool RectRegion = false;
  TNotifyEvent OnMouseEnter;  // once per entry into the region
  TFont Font;                 // the caption's

  // The region moves with the button, so it stays on the picture.
  void SetLeft(int Value) override;
  void SetTop(int Value) override;

  // Not owned.
  TPictureCollectionItem* Image() const { return image_; }
  // Takes the item, its size and a new hit region built at the button's
  // place; the current item again changes nothing. Owners place the button
  // first. The shape comes from the first pattern as drawn, so the item must
  // be prepared for drawing (its display initialised); an item that draws
  // nothing gives a button that cannot be hit.
  void SetImage(TPictureCollectionItem* Item);
  // The hit region; none until a picture is set.
  const TRgn* Region() const { return region_.get(); }

  // Pointer entry points in surface pixels, for every pointer event the
  // owner routes here: the button tests its region itself. A press inside
  // followed by a release anywhere is a click. OnMouseEnter and OnClick are
  // told last, when MouseIn and Down are already set, so that a handler may
  // free the button.
  void MouseMove(int X, int Y);
  void MouseDown(int X, int Y);
  void MouseUp();

  // 0 when HoverPattern and MouseIn, else 2 while pressed, else 1.
  virtual int GetPatternIndex();
  // The pattern, then the caption at the top-left corner, brightened (white,
  // bold, one point larger) while the pointer is over the button; the canvas
  // font is given back afterwards.
  void Draw() override;

 private:
  bool Hit(int X, int Y) const { return region_ && region_->Contains(X, Y); }
  void BuildRegion();

  TPictureCollectionItem* image_ = nullptr;
  std::unique_ptr<TRgn> region_;
};

}  // namespace zendrik
