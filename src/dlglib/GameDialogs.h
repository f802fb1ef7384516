// The game's four dialogs, built from the dialog picture list ("Dlg.dxg":
// the plate "dlg", the messages "clear", "exit", "sendres", "enter" and the
// buttons "yes", "no", "ok") with their places, pictures and fonts, so that
// the main window and the tests build them alike.
//
// Each function returns the dialog shown and ready: the owner keeps it,
// draws it last in every frame, routes the mouse and keys to it, and frees
// it when a handler closes it. The buttons are hit-tested by rectangle, show
// their highlight pattern under the pointer, and call OnButtonEnter when the
// pointer enters them. A picture missing from the list raises
// "Image '%s' not found".
#pragma once

#include <memory>
#include <string>

#include "dlglib/Dialog.h"
#include "platform/ImageList.h"

namespace zendrik {

// What the owner does; each may be empty.
struct TDialogHandlers {
  TNotifyEvent OnConfirm;      // the confirm button's click (and enter)
  TNotifyEvent OnCancel;       // the cancel button's click (and escape)
  TNotifyEvent OnButtonEnter;  // the pointer entered a button: the "MenuActivate" sound
};

// "Clear high scores?" at (200, 200), "yes" and "no".
std::unique_ptr<TDXDialog> CreateClearScoresDialog(TDXImageList& Pictures,
                                                   TDialogHandlers Handlers);
// "Leave the game?" at (200, 200), "yes" and "no".
std::unique_ptr<TDXDialog> CreateLeaveDialog(TDXImageList& Pictures, TDialogHandlers Handlers);
// "Send the result online?" at (163, 207), "yes" and "no".
std::unique_ptr<TDXDialog> CreateSendResultDialog(TDXImageList& Pictures,
                                                  TDialogHandlers Handlers);
// "Enter your name" at (163, 207) with the score as prompt (green "Crystal"
// 20) and the player's name in the edit field (light blue "Crystal" 20, no
// picture, focused while the pointer is over it); only "ok", the cancel
// button stays hidden and is reached by escape.
std::unique_ptr<TDXDialog2> CreateNameDialog(TDXImageList& Pictures, const std::string& Score,
                                             const std::string& PlayerName,
                                             TDialogHandlers Handlers);

}  // namespace zendrik
