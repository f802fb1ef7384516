/*
 * Draws a dialog and its children and passes mouse and key input on to them. The children store
 * offsets from the dialog's corner. TChildrenIn adds the corner through their setters for one
 * scope and takes it off again on leaving, so each Draw and mouse method wraps its children's
 * calls in one. Handlers reached from those calls may free the dialog, so the methods first take a
 * weak reference from Life() and stop once it has expired. TDXDialog2 runs its parent's steps,
 * then the same steps for its edit and prompt.
 */
#include "dlglib/Dialog.h"

#include <initializer_list>
#include <variant>
#include <vector>

namespace zendrik {

// Children of both widget families, moved by the dialog's corner for one
// scope. Only those actually moved in are moved out, and none once the
// dialog has been freed by a handler called in the scope.
class TDXDialog::TChildrenIn {
 public:
  using TChild = std::variant<TDXButton*, TDXWObject*>;

  TChildrenIn(TDXDialog& Dialog, std::initializer_list<TChild> Children)
      : life_(Dialog.Life()), dx_(Dialog.Left()), dy_(Dialog.Top()) {
    for (TChild Child : Children) {
      Move(Child, dx_, dy_);
      moved_.push_back(Child);
    }
  }
  ~TChildrenIn() {
    // Once the dialog is gone, its children went with it through its unique_ptr members, and
    // moving them back would touch freed objects.
    if (life_.expired()) return;
    for (TChild Child : moved_) Move(Child, -dx_, -dy_);
  }
  TChildrenIn(const TChildrenIn&) = delete;
  TChildrenIn& operator=(const TChildrenIn&) = delete;

 private:
  // Example: dialog at (200, 200), cancel button at offset (180, 120). Inside the scope the button
  // sits at (380, 320); afterwards it is back at (180, 120). Each setter also calls BoundsChanged.
  static void Move(TChild Child, int Dx, int Dy) {
    std::visit(
        [=](auto* C) {
          C->SetTop(C->Top() + Dy);
          C->SetLeft(C->Left() + Dx);
        },
        Child);
  }

  // Expires when the dialog's shared flag is destroyed together with the dialog.
  std::weak_ptr<const bool> life_;
  int dx_, dy_;
  std::vector<TChild> moved_;
};

// ---- TDXDialog ----

TDXDialog::TDXDialog(int Tag)
    : TCustomDialog(Tag),
      Message(std::make_unique<TDXWImageObject>()),
      CancelButton(std::make_unique<TDXImageButton>()),
      ConfirmButton(std::make_unique<TDXImageButton>()) {
  // Hidden until Show, so Draw paints nothing and reaches no child.
  Visible = false;
  CancelButton->SetLeft(180);
  CancelButton->SetTop(120);
  ConfirmButton->SetLeft(30);
  ConfirmButton->SetTop(120);
}

TDXDialog::~TDXDialog() = default;

void TDXDialog::Draw() {
  TCustomDialog::Draw();
  // The base draw already returns early when hidden; this check also keeps the children from being
  // moved and drawn.
  if (!Visible) return;
  TChildrenIn MessageIn(*this, {Message.get()});
  Message->Draw();
  // Both scopes last until Draw returns and end in reverse order, so the message and the buttons
  // are back at their offsets afterwards.
  TChildrenIn ButtonsIn(*this, {ConfirmButton.get(), CancelButton.get()});
  ConfirmButton->Draw();
  CancelButton->Draw();
}

void TDXDialog::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  TChildrenIn In(*this, {ConfirmButton.get(), CancelButton.get()});
  ConfirmButton->MouseDown(X, Y);
  CancelButton->MouseDown(X, Y);
}

void TDXDialog::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const auto Alive = Life();
  // The dialog's own release may fire its OnClick, and that handler may free the dialog.
  TCustomDialog::MouseUp(Button, Shift, X, Y);
  if (Alive.expired()) return;
  // The release ignores the position, but a pressed button draws itself once
  // more: it must do so at its place on the surface.
  TChildrenIn In(*this, {ConfirmButton.get(), CancelButton.get()});
  ConfirmButton->MouseUp();
  // The confirm button's release can run a click handler that frees the dialog, and the cancel
  // button with it.
  if (Alive.expired()) return;
  CancelButton->MouseUp();
}

void TDXDialog::MouseMove(TShiftState Shift, int X, int Y) {
  const auto Alive = Life();
  TCustomDialog::MouseMove(Shift, X, Y);
  if (Alive.expired()) return;
  TChildrenIn In(*this, {ConfirmButton.get(), CancelButton.get()});
  ConfirmButton->MouseMove(X, Y);
  if (Alive.expired()) return;
  CancelButton->MouseMove(X, Y);
}

void TDXDialog::DialogKeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TDXDialog::DialogKeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

// ---- TDXDialog2 ----

TDXDialog2::TDXDialog2(int Tag)
    : TDXDialog(Tag), Edit(std::make_unique<TDXWEdit>()), Prompt(std::make_unique<TDXWLabel>()) {
  // Only hidden: CreateDialog2 still gives it OnCancel, so an owner can call that handler itself.
  CancelButton->Visible = false;
  ConfirmButton->SetLeft(100);
}

TDXDialog2::~TDXDialog2() = default;

void TDXDialog2::Draw() {
  TDXDialog::Draw();
  if (!Visible) return;
  TChildrenIn In(*this, {Edit.get(), Prompt.get()});
  Edit->Draw();
  Prompt->Draw();
}

void TDXDialog2::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  // Only the confirm button is moved in, since it alone receives the press.
  TChildrenIn In(*this, {ConfirmButton.get()});
  ConfirmButton->MouseDown(X, Y);
}

void TDXDialog2::MouseMove(TShiftState, int X, int Y) {
  const auto Alive = Life();
  // The edit is moved in too, because TrackFocus compares the pointer with its bounds in surface
  // coordinates.
  TChildrenIn In(*this, {ConfirmButton.get(), Edit.get()});
  ConfirmButton->MouseMove(X, Y);
  if (Alive.expired()) return;
  Edit->TrackFocus(X, Y);
}

void TDXDialog2::DialogKeyPress(char32_t& Key) {
  const auto Alive = Life();
  // The dialog's OnKeyPress runs first and may change Key or free the dialog; the edit gets the
  // possibly changed key only while the dialog lives.
  TDXDialog::DialogKeyPress(Key);
  if (!Alive.expired()) Edit->KeyPress(Key);
}

void TDXDialog2::DialogKeyDown(uint16_t& Key, TShiftState Shift) {
  const auto Alive = Life();
  TDXDialog::DialogKeyDown(Key, Shift);
  if (!Alive.expired()) Edit->KeyDown(Key, Shift);
}

// ---- factories ----

std::unique_ptr<TDXDialog> CreateDialog(TNotifyEvent OnConfirm, TNotifyEvent OnCancel) {
  auto Dialog = std::make_unique<TDXDialog>();
  // Moved, so the caller's functions now live only in the buttons.
  Dialog->ConfirmButton->OnClick = std::move(OnConfirm);
  Dialog->CancelButton->OnClick = std::move(OnCancel);
  return Dialog;
}

std::unique_ptr<TDXDialog2> CreateDialog2(const std::string& PromptText,
                                          const std::string& EditText, TNotifyEvent OnConfirm,
                                          TNotifyEvent OnCancel) {
  auto Dialog = std::make_unique<TDXDialog2>();
  Dialog->ConfirmButton->OnClick = std::move(OnConfirm);
  Dialog->CancelButton->OnClick = std::move(OnCancel);
  Dialog->Prompt->Text = PromptText;
  // Set before anyone can assign OnChange, so building the dialog fires no change event.
  Dialog->Edit->SetText(EditText);
  return Dialog;
}

}  // namespace zendrik
