/*
 * Builds the game's dialogs. Each is created with the owner's confirm and cancel handlers, then
 * Furnish places it and gives it its plate, message and button pictures, and then it is shown. The
 * name dialog also places its prompt and edit and sets both in the game font.
 */
#include "dlglib/GameDialogs.h"

namespace zendrik {

namespace {

constexpr const char* GameFont = "Crystal";
constexpr int GameFontSize = 20;
constexpr uint32_t PromptColor = 0x00FF12, EditColor = 0xFF953D;  // $BBGGRR

struct TPlace {
  int Left, Top;
};

// The plate at Where, the message at its offset, and the buttons that have
// a picture; a button without one cannot be clicked.
void Furnish(TDXDialog& Dialog, TDXImageList& Pictures, TPlace Where, const char* Message,
             TPlace MessageAt, const char* Confirm, const char* Cancel,
             const TNotifyEvent& OnButtonEnter) {
  // SetImage on the plate and on the message also gives the dialog and the message their sizes.
  Dialog.SetLeft(Where.Left);
  Dialog.SetTop(Where.Top);
  Dialog.SetImage(Pictures.Find("dlg"));
  Dialog.Message->SetImage(Pictures.Find(Message));
  // The message's place is an offset from the dialog's corner, like the places the buttons get in
  // the dialog's constructor.
  Dialog.Message->SetTop(MessageAt.Top);
  Dialog.Message->SetLeft(MessageAt.Left);
  Dialog.ConfirmButton->RectRegion = true;
  Dialog.CancelButton->RectRegion = true;
  const std::pair<TDXImageButton*, const char*> Buttons[] = {
      {Dialog.ConfirmButton.get(), Confirm}, {Dialog.CancelButton.get(), Cancel}};
  for (auto [Button, Picture] : Buttons) {
    if (!Picture) continue;
    Button->SetImage(Pictures.Find(Picture));
    Button->HoverPattern = true;
    // Copied into each button, so both call the owner's one handler.
    Button->OnMouseEnter = OnButtonEnter;
  }
}

std::unique_ptr<TDXDialog> YesNoDialog(TDXImageList& Pictures, TDialogHandlers& Handlers,
                                       TPlace Where, const char* Message, TPlace MessageAt) {
  // The public functions take Handlers by value, so moving confirm and cancel out touches no
  // caller object. OnButtonEnter stays in it for Furnish to copy.
  auto Dialog = CreateDialog(std::move(Handlers.OnConfirm), std::move(Handlers.OnCancel));
  Furnish(*Dialog, Pictures, Where, Message, MessageAt, "yes", "no", Handlers.OnButtonEnter);
  Dialog->Show();
  return Dialog;
}

void SetGameFont(TFont& Font, uint32_t Color) {
  Font.Name = GameFont;
  Font.Size = GameFontSize;
  Font.Style = 0;
  Font.Color = Color;
}

}  // namespace

std::unique_ptr<TDXDialog> CreateClearScoresDialog(TDXImageList& Pictures,
                                                   TDialogHandlers Handlers) {
  return YesNoDialog(Pictures, Handlers, {200, 200}, "clear", {35, 30});
}

std::unique_ptr<TDXDialog> CreateLeaveDialog(TDXImageList& Pictures, TDialogHandlers Handlers) {
  return YesNoDialog(Pictures, Handlers, {200, 200}, "exit", {85, 60});
}

std::unique_ptr<TDXDialog> CreateSendResultDialog(TDXImageList& Pictures,
                                                  TDialogHandlers Handlers) {
  return YesNoDialog(Pictures, Handlers, {163, 207}, "sendres", {40, 25});
}

std::unique_ptr<TDXDialog2> CreateNameDialog(TDXImageList& Pictures, const std::string& Score,
                                             const std::string& PlayerName,
                                             TDialogHandlers Handlers) {
  // The score becomes the prompt's text and PlayerName the edit's text.
  auto Dialog = CreateDialog2(Score, PlayerName, std::move(Handlers.OnConfirm),
                              std::move(Handlers.OnCancel));
  // nullptr for the cancel picture leaves the hidden cancel button with no picture and no
  // OnMouseEnter.
  Furnish(*Dialog, Pictures, {163, 207}, "enter", {25, 20}, "ok", nullptr,
          Handlers.OnButtonEnter);
  TDXWLabel& Prompt = *Dialog->Prompt;
  Prompt.Visible = true;
  // Style 0 also clears bold; TrackFocus later switches to bold and another colour while the
  // pointer is over the edit.
  SetGameFont(Prompt.Font, PromptColor);
  Prompt.SetLeft(200);
  Prompt.SetTop(17);
  TDXWEdit& Edit = *Dialog->Edit;
  Edit.Visible = true;
  SetGameFont(Edit.Font, EditColor);
  Edit.SetLeft(60);
  Edit.SetTop(70);
  // The edit gets no picture, so its size is set by hand. At 200 × 50 and offset (60, 70), with
  // the dialog at (163, 207), it covers (223, 277) up to (423, 327) on the surface while moved in.
  Edit.SetWidth(200);
  Edit.SetHeight(50);
  Edit.Focused = false;
  Dialog->Show();
  return Dialog;
}

}  // namespace zendrik
