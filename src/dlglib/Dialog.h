// Dialogs drawn over whatever screen is showing: a background picture with
// an inner message picture and a confirm and a cancel button; TDXDialog2
// adds a prompt label and an edit field. A dialog does not wait: it delivers
// the player's choice by calling the click handler of the pressed button,
// and that handler does the work and frees the dialog. Any handler a dialog
// calls may free it: the dialog touches nothing of itself afterwards.
//
// The children keep offsets from the dialog's corner. Every operation moves
// them to surface coordinates through their setters for the time of the call
// and back again, also when the call throws, so between calls they always
// hold offsets.
#pragma once

#include <memory>
#include <string>

#include "dlglib/Button.h"
#include "dlglib/Edit.h"
#include "dlglib/ImageObject.h"
#include "dlglib/Label.h"

namespace zendrik {

class TCustomDialog : public TDXWImageObject {
 public:
  using TDXWImageObject::TDXWImageObject;
  const char* ClassName() const override { return "TCustomDialog"; }
};

class TDXDialog : public TCustomDialog {
 public:
  // Hidden, without text, the buttons at their offsets.
  explicit TDXDialog(int Tag = 0);
  ~TDXDialog() override;
  const char* ClassName() const override { return "TDXDialog"; }

  // The question, over the background (Image).
  const std::unique_ptr<TDXWImageObject> Message;
  const std::unique_ptr<TDXImageButton> CancelButton;   // at (180, 120)
  const std::unique_ptr<TDXImageButton> ConfirmButton;  // at (30, 120)

  void Show() { Visible = true; }

  // The background (pattern 0), then, while visible, the message and the
  // confirm and cancel buttons.
  void Draw() override;
  // Any mouse button presses; the dialog itself records nothing.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The release reaches the buttons wherever it happens: a button pressed
  // inside clicks.
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

  // The only way keys reach a dialog. Plain dialogs fire OnKeyPress and
  // OnKeyDown, which the game leaves empty; the owner maps enter and escape
  // to the buttons' handlers itself.
  virtual void DialogKeyPress(char32_t& Key);
  virtual void DialogKeyDown(uint16_t& Key, TShiftState Shift);

 protected:
  // Tells whether the dialog still exists after calling out to a handler.
  std::weak_ptr<const bool> Life() const { return life_; }

  // Moves the given children to surface coordinates for one scope.
  class TChildrenIn;

 private:
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

class TDXDialog2 : public TDXDialog {
 public:
  // The cancel button hidden, the confirm button at (100, 120).
  explicit TDXDialog2(int Tag = 0);
  ~TDXDialog2() override;
  const char* ClassName() const override { return "TDXDialog2"; }

  const std::unique_ptr<TDXWEdit> Edit;
  const std::unique_ptr<TDXWLabel> Prompt;

  // The dialog, then while visible the edit and the prompt.
  void Draw() override;
  // Only the confirm button takes a press; the edit takes none.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The confirm button's hover, and the edit focused while the pointer is
  // over it.
  void MouseMove(TShiftState Shift, int X, int Y) override;
  // The dialog's events, then the edit: characters while it is focused,
  // backspace erases, enter unfocuses.
  void DialogKeyPress(char32_t& Key) override;
  void DialogKeyDown(uint16_t& Key, TShiftState Shift) override;
};

// A hidden dialog whose buttons call OnConfirm and OnCancel.
std::unique_ptr<TDXDialog> CreateDialog(TNotifyEvent OnConfirm, TNotifyEvent OnCancel);
// The same with a prompt and the edit's first text (set through SetText).
std::unique_ptr<TDXDialog2> CreateDialog2(const std::string& PromptText,
                                          const std::string& EditText, TNotifyEvent OnConfirm,
                                          TNotifyEvent OnCancel);

}  // namespace zendrik
