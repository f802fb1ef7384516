// The game's four dialogs as the helper builds them, and their look: each is
// written as a PNG over the main menu into <build>/dialogs.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TestHelpers.h"
#include "WidgetFixture.h"
#include "dlglib/Button.h"
#include "dlglib/GameDialogs.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

using TBuild = std::function<std::unique_ptr<TDXDialog>(TDXImageList&, TDialogHandlers)>;

// One row of expectations per dialog: its builder, where the dialog sits, the message picture's
// name and place inside it, and the names of the confirm and cancel pictures looked up in Dlg. A
// null Cancel means the cancel button must be hidden, have no image and no hover pattern.
struct TGameDialog {
  const char* Name;
  TBuild Build;
  int Left, Top;
  const char* Message;
  int MessageLeft, MessageTop;
  const char* Confirm;
  const char* Cancel;  // none: hidden and without picture
};

// The name dialog's builder takes more arguments, so a lambda fits it to TBuild and binds the
// score "12345" and the name "Hans", which the next test finds as the prompt's and the edit's
// text.
const TGameDialog GameDialogs[] = {
    {"clear", CreateClearScoresDialog, 200, 200, "clear", 35, 30, "yes", "no"},
    {"leave", CreateLeaveDialog, 200, 200, "exit", 85, 60, "yes", "no"},
    {"sendres", CreateSendResultDialog, 163, 207, "sendres", 40, 25, "yes", "no"},
    {"name",
     [](TDXImageList& Pictures, TDialogHandlers Handlers) -> std::unique_ptr<TDXDialog> {
       return CreateNameDialog(Pictures, "12345", "Hans", std::move(Handlers));
     },
     163, 207, "enter", 25, 20, "ok", nullptr},
};

// No members of its own: the display and the Dlg and Menu lists come from WidgetFixture::SetUp.
class GameDialogsTest : public WidgetFixture {};

}  // namespace

TEST_F(GameDialogsTest, EachDialogHasItsPlacePicturesAndHandlers) {
  for (const TGameDialog& D : GameDialogs) {
    SCOPED_TRACE(D.Name);
    int Confirms = 0, Cancels = 0, Entries = 0;
    // The counters are named by what the test expects each to count: moving onto the confirm
    // button must raise Entries, a click on it Confirms, a click on the cancel button Cancels.
    auto Dialog = D.Build(Dlg, {[&](TObject*) { ++Confirms; }, [&](TObject*) { ++Cancels; },
                                [&](TObject*) { ++Entries; }});
    EXPECT_TRUE(Dialog->Visible);
    EXPECT_EQ(Dialog->Left(), D.Left);
    EXPECT_EQ(Dialog->Top(), D.Top);
    EXPECT_EQ(Dialog->Image(), Dlg.Find("dlg"));
    // All four dialogs are 340 wide, wherever they are placed.
    EXPECT_EQ(Dialog->Width(), 340);
    EXPECT_EQ(Dialog->Message->Image(), Dlg.Find(D.Message));
    EXPECT_EQ(Dialog->Message->Left(), D.MessageLeft);
    EXPECT_EQ(Dialog->Message->Top(), D.MessageTop);
    EXPECT_EQ(Dialog->ConfirmButton->Image(), Dlg.Find(D.Confirm));
    EXPECT_TRUE(Dialog->ConfirmButton->HoverPattern);
    // Visibility, picture and hover pattern of the cancel button all follow whether the row names
    // a cancel picture.
    EXPECT_EQ(Dialog->CancelButton->Visible, D.Cancel != nullptr);
    EXPECT_EQ(Dialog->CancelButton->Image(), D.Cancel ? Dlg.Find(D.Cancel) : nullptr);
    EXPECT_EQ(Dialog->CancelButton->HoverPattern, D.Cancel != nullptr);

    // Rectangle regions: the corner pixel of a button picture is transparent
    // but still over the button.
    const int ConfirmX = D.Left + Dialog->ConfirmButton->Left();
    const int ButtonsY = D.Top + 120;
    // A single move onto the button must fire the entry handler exactly once.
    Dialog->MouseMove(0, ConfirmX, ButtonsY);
    EXPECT_EQ(Entries, 1);
    Dialog->MouseDown(TMouseButton::mbLeft, 0, ConfirmX, ButtonsY);
    Dialog->MouseUp(TMouseButton::mbLeft, 0, ConfirmX, ButtonsY);
    EXPECT_EQ(Confirms, 1);
    // Within the dialog, 180 + 129 and 120 + 41 are the last column and row of a 130 × 42 button
    // at (180, 120), the size the widget tests find for "yes". For the name dialog the button is
    // hidden, so the click must count nothing.
    const int CancelX = D.Left + 180 + 129;
    Dialog->MouseDown(TMouseButton::mbLeft, 0, CancelX, ButtonsY + 41);
    Dialog->MouseUp(TMouseButton::mbLeft, 0, CancelX, ButtonsY + 41);
    EXPECT_EQ(Cancels, D.Cancel ? 1 : 0);
  }
}

TEST_F(GameDialogsTest, TheNameDialogShowsTheScoreAndEditsTheNameInTheGameFont) {
  // Empty handlers, since only layout and text are checked here.
  auto Dialog = CreateNameDialog(Dlg, "12345", "Hans", {});
  const TDXWLabel& Prompt = *Dialog->Prompt;
  const TDXWEdit& Edit = *Dialog->Edit;
  EXPECT_EQ(Prompt.Text, "12345");
  EXPECT_TRUE(Prompt.Visible);
  EXPECT_EQ(Prompt.Font, (TFont{"Crystal", 20, 0, 0x00FF12}));
  EXPECT_EQ(Prompt.Left(), 200);
  EXPECT_EQ(Prompt.Top(), 17);
  EXPECT_EQ(Edit.Text, "Hans");
  EXPECT_TRUE(Edit.Visible);
  EXPECT_FALSE(Edit.Focused);
  EXPECT_EQ(Edit.Image(), nullptr);
  EXPECT_EQ(Edit.Font, (TFont{"Crystal", 20, 0, 0xFF953D}));
  // Both sides are braced from Left, Top, Width and Height, so the expected value means 200 × 50
  // at (60, 70), not a right and bottom edge.
  EXPECT_EQ((TRect{Edit.Left(), Edit.Top(), Edit.Width(), Edit.Height()}),
            (TRect{60, 70, 200, 50}));
}

TEST_F(GameDialogsTest, AMissingPictureIsNamed) {
  // ErrorOf yields the message of what the call throws. Menu has no "dlg" plate, so building fails
  // on it.
  EXPECT_EQ(ErrorOf([&] { CreateLeaveDialog(Menu, {}); }), "Image 'dlg' not found");
  // A list with the plate but not the message.
  TDXImageList Partial(&Draw);
  Partial.LoadFromFile(GameFiles + "Dlg.dxg");
  // Renaming is enough to make Find miss "sendres" while "dlg" is still found, so the error must
  // name the message picture.
  Partial.Find("sendres")->SetName("other");
  EXPECT_EQ(ErrorOf([&] { CreateSendResultDialog(Partial, {}); }), "Image 'sendres' not found");
}

// The look, checked by eye: each dialog over the main menu, the pointer on
// its confirm button (on the name field for the name dialog), as
// <build>/dialogs/<name>.png.
TEST_F(GameDialogsTest, EachDialogIsPicturedOverTheMainMenu) {
  // A directory fixed at build time. create_directories leaves an existing one as it is.
  const std::string Folder = ZENDRIK_DIALOG_PICTURES_DIR;
  std::filesystem::create_directories(Folder);
  // Registered so that the name dialog's Crystal text can be drawn in the pictures.
  AddFontResource(GameFiles + "CRYSTAL_.TTF");
  TDXImageList Main(&Draw);
  Main.LoadFromFile(GameFiles + "Main.dxg");
  struct TMenuButton {
    const char* Name;
    int Left, Top;
  };
  const TMenuButton MenuButtons[] = {{"Start", 483, 191}, {"Options", 589, 102},
                                     {"Hight", 597, 256}, {"Help", 483, 31},
                                     {"Visit", 586, 353}, {"Exit", 482, 432}};
  for (const TGameDialog& D : GameDialogs) {
    SCOPED_TRACE(D.Name);
    // Each round first stretches the menu background over the whole 800 × 600 back buffer, so
    // nothing of the previous dialog is left in the next picture.
    Main.Find("back")->StretchDraw(&Back(), {0, 0, 800, 600}, 0);
    for (const TMenuButton& M : MenuButtons) {
      // One throwaway button per menu picture, drawn once at its place.
      TDXImageButton Button;
      Button.SetLeft(M.Left);
      Button.SetTop(M.Top);
      Button.SetImage(Menu.Find(M.Name));
      Button.Draw();
    }
    auto Dialog = D.Build(Dlg, {});
    // Only the name dialog's builder yields a TDXDialog2. The pointer over its edit field must
    // focus the field. The other dialogs get the pointer at (60, 140) inside them, which must fall
    // on the confirm button so that it is drawn hovered.
    if (auto* Name = dynamic_cast<TDXDialog2*>(Dialog.get())) {
      Name->MouseMove(0, D.Left + 150, D.Top + 90);
      EXPECT_TRUE(Name->Edit->Focused);
    } else {
      Dialog->MouseMove(0, D.Left + 60, D.Top + 140);
      EXPECT_TRUE(Dialog->ConfirmButton->MouseIn);
    }
    Dialog->Draw();
    const std::string Path = Folder + "/" + D.Name + ".png";
    // IMG_SavePNG returns 0 on success. ASSERT stops the test at the first picture that cannot be
    // written.
    ASSERT_EQ(IMG_SavePNG(Back().Handle(), Path.c_str()), 0) << IMG_GetError();
    EXPECT_GT(std::filesystem::file_size(Path), 0u);
  }
}
