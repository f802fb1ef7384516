// Dialogs: their children follow the dialog's place for every call and hold
// offsets between calls; a click is a press on a button and a release
// anywhere; the name dialog takes typing while the pointer is over its edit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetFixture.h"
#include "dlglib/Dialog.h"
#include "dlglib/GameDialogs.h"
#include "support/Utf8.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

constexpr TMouseButton Left = TMouseButton::mbLeft;

class DialogTest : public WidgetFixture {
 protected:
  TDialogHandlers Handlers() {
    return {[this](TObject*) { ++Confirms; }, [this](TObject*) { ++Cancels; },
            [this](TObject*) { ++Entries; }};
  }

  void Click(TDXDialog& Dialog, int X, int Y, int ReleaseX, int ReleaseY) {
    Dialog.MouseDown(Left, 0, X, Y);
    Dialog.MouseUp(Left, 0, ReleaseX, ReleaseY);
  }

  // Between calls every child holds its offset from the dialog's corner.
  void ExpectOffsets(const TDXDialog& Dialog, int ConfirmLeft) {
    EXPECT_EQ(Dialog.ConfirmButton->Left(), ConfirmLeft);
    EXPECT_EQ(Dialog.ConfirmButton->Top(), 120);
    EXPECT_EQ(Dialog.ConfirmButton->Region()->Bounds(),
              (TRect{ConfirmLeft, 120, ConfirmLeft + 130, 162}));
    EXPECT_EQ(Dialog.CancelButton->Left(), 180);
    EXPECT_EQ(Dialog.CancelButton->Top(), 120);
  }

  int Confirms = 0, Cancels = 0, Entries = 0;
};

}  // namespace

TEST_F(DialogTest, TheButtonsReactAtTheDialogsPlaceAndOnlyThere) {
  auto Dialog = CreateLeaveDialog(Dlg, Handlers());  // at (200, 200)
  struct TCase {
    int A, B;  // from the confirm button's corner at (230, 320)
    bool Confirms;
  };
  const TCase Cases[] = {
      {0, 0, true},      {129, 41, true},    {64, 20, true},
      {130, 0, false},   {0, 42, false},     {-1, 10, false},
      {-30, -120, false},  // the dialog's corner: its background
      {-200, -300, false},  // the surface's corner, where the offsets alone would put it
  };
  for (const TCase& C : Cases) {
    Confirms = 0;
    Click(*Dialog, 230 + C.A, 320 + C.B, 230 + C.A, 320 + C.B);
    EXPECT_EQ(Confirms, C.Confirms ? 1 : 0) << C.A << ", " << C.B;
    EXPECT_EQ(Cancels, 0);
    ExpectOffsets(*Dialog, 30);
  }
  // The cancel button, pressed with any mouse button and released far away.
  Dialog->MouseDown(TMouseButton::mbRight, 0, 380 + 5, 320 + 5);
  Dialog->MouseUp(TMouseButton::mbRight, 0, 799, 0);
  EXPECT_EQ(Cancels, 1);
  // Pressed on the background and released over a button: nothing.
  Confirms = 0;
  Click(*Dialog, 210, 210, 240, 330);
  Click(*Dialog, 300, 270, 300, 270);  // on the message
  EXPECT_EQ(Confirms + Cancels, 1);
}

TEST_F(DialogTest, ThePointerHighlightsTheButtonItEntersOnce) {
  auto Dialog = CreateLeaveDialog(Dlg, Handlers());
  for (int Move = 0; Move < 3; ++Move) Dialog->MouseMove(0, 240 + Move, 330);
  EXPECT_TRUE(Dialog->ConfirmButton->MouseIn);
  EXPECT_EQ(Dialog->ConfirmButton->GetPatternIndex(), 0);
  EXPECT_EQ(Entries, 1);
  Dialog->MouseMove(0, 390, 330);
  EXPECT_FALSE(Dialog->ConfirmButton->MouseIn);
  EXPECT_TRUE(Dialog->CancelButton->MouseIn);
  EXPECT_EQ(Entries, 2);
  ExpectOffsets(*Dialog, 30);
}

TEST_F(DialogTest, AHandlerMayFreeTheDialogInTheMiddleOfAnEvent) {
  std::unique_ptr<TDXDialog> Dialog;
  auto Close = [&](TObject*) { Dialog.reset(); };
  Dialog = CreateLeaveDialog(Dlg, {Close, Close, nullptr});
  Click(*Dialog, 240, 330, 240, 330);
  EXPECT_EQ(Dialog, nullptr);
  Dialog = CreateLeaveDialog(Dlg, {Close, Close, nullptr});
  Click(*Dialog, 390, 330, 0, 0);
  EXPECT_EQ(Dialog, nullptr);
  Dialog = CreateLeaveDialog(Dlg, {nullptr, nullptr, Close});
  Dialog->MouseMove(0, 240, 330);
  EXPECT_EQ(Dialog, nullptr);
  std::unique_ptr<TDXDialog2> Name = CreateNameDialog(Dlg, "1", "Ann", {});
  Name->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { Name.reset(); };
  uint16_t Key = 13;
  Name->DialogKeyDown(Key, 0);
  EXPECT_EQ(Name, nullptr);
}

TEST_F(DialogTest, DrawingShowsThePlateTheMessageAndTheButtonsInTheirPlaces) {
  auto Dialog = CreateClearScoresDialog(Dlg, Handlers());  // at (200, 200)
  struct TCase {
    const char* Item;
    int Left, Top, Pattern;
  };
  const TCase Cases[] = {
      {"dlg", 200, 200, 0},
      {"clear", 235, 230, 0},
      {"yes", 230, 320, 1},
      {"no", 380, 320, 1},
  };
  Dialog->Draw();
  for (const TCase& C : Cases) {
    const TPictureCollectionItem& Item = *Dlg.Find(C.Item);
    // The first visible pixel: the top edge, where nothing else is drawn.
    int X = 0, Y = 0;
    ASSERT_TRUE(FindPixel(Item, true, X, Y));
    EXPECT_EQ(Back().Pixel(C.Left + X, C.Top + Y), PatternPixel(Item, C.Pattern, X, Y)) << C.Item;
  }
  ExpectOffsets(*Dialog, 30);
  EXPECT_EQ(Dialog->Message->Left(), 35);
  EXPECT_EQ(Dialog->Message->Top(), 30);

  Draw.Fill(0);
  Dialog->Visible = false;
  Dialog->Draw();
  EXPECT_TRUE(Ink(Back(), {0, 0, 800, 600}).IsEmpty());
}

TEST_F(DialogTest, TheNameDialogTakesCharactersOnlyWhileThePointerIsOverItsEdit) {
  auto Dialog = CreateNameDialog(Dlg, "12345", "Hans", Handlers());  // at (163, 207)
  auto Type = [&](const std::string& Utf8) {
    for (char32_t Ch : DecodeUtf8(Utf8)) Dialog->DialogKeyPress(Ch);
  };
  auto Key = [&](uint16_t Code) { Dialog->DialogKeyDown(Code, 0); };
  const int OverX = 163 + 60 + 100, OverY = 207 + 70 + 25;

  Type("x");
  EXPECT_EQ(Dialog->Edit->Text, "Hans");
  Dialog->MouseMove(0, OverX, OverY);
  EXPECT_TRUE(Dialog->Edit->Focused);
  Type("ü日");
  EXPECT_EQ(Dialog->Edit->Text, "Hansü日");
  Key(8);
  Key(8);
  EXPECT_EQ(Dialog->Edit->Text, "Hans");
  Dialog->MouseMove(0, OverX, 207 + 70 + 50);  // just below the field
  EXPECT_FALSE(Dialog->Edit->Focused);
  Type("x");
  Key(8);
  EXPECT_EQ(Dialog->Edit->Text, "Hans");
  // Enter typed over the field unfocuses it.
  Dialog->MouseMove(0, OverX, OverY);
  Key(13);
  Type("x");
  EXPECT_EQ(Dialog->Edit->Text, "Hans");
  // The edit and the prompt kept their offsets throughout.
  EXPECT_EQ(Dialog->Edit->Left(), 60);
  EXPECT_EQ(Dialog->Edit->Top(), 70);
  EXPECT_EQ(Dialog->Prompt->Left(), 200);
  EXPECT_EQ(Dialog->Prompt->Top(), 17);
}

TEST_F(DialogTest, TheNameDialogHasOnlyItsOkButton) {
  auto Dialog = CreateNameDialog(Dlg, "12345", "Hans", Handlers());  // at (163, 207)
  // Where the cancel button would be (right of "ok"), and the edit: nothing.
  Click(*Dialog, 163 + 250, 207 + 125, 163 + 250, 207 + 125);
  Dialog->MouseMove(0, 163 + 250, 207 + 125);
  Click(*Dialog, 163 + 100, 207 + 80, 163 + 100, 207 + 80);
  EXPECT_EQ(Confirms + Cancels + Entries, 0);
  EXPECT_FALSE(Dialog->Edit->Down);
  // "ok" at (100, 120) from the corner.
  Dialog->MouseMove(0, 163 + 105, 207 + 125);
  Click(*Dialog, 163 + 105, 207 + 125, 0, 0);
  EXPECT_EQ(Confirms, 1);
  EXPECT_EQ(Entries, 1);
  ExpectOffsets(*Dialog, 100);
}
