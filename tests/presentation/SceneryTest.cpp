/*
 * Exercises the scenery sprites (doors, captions, the scrolling sky and a text image) by moving
 * them one at a time or through an engine, then checking positions, animation frames, dead marks
 * and the events they raise. The fixture puts doors on a bare engine, counts their closed and
 * opened reports, and records whether a door was already marked dead when it reported opening. The
 * screen test runs one pass of a full play screen and checks that a door closing mid-pass has its
 * rebuild run by the engine after that pass.
 */
#include <gtest/gtest.h>

#include "SpriteFixtures.h"
#include "platform/Surface.h"
#include "presentation/DXSpriteEngine.h"
#include "presentation/Scenery.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

class SceneryTest : public ::testing::Test {
 protected:
  // Builds a door on the fixture's engine with both events counted; the engine, not the test, owns
  // it.
  TDoor* Door(double X, bool Moving, bool Closing) {
    auto* D = new TDoor(&Engine);
    D->X = X;
    D->Moving = Moving;
    D->Closing = Closing;
    D->OnClosed = [this](TObject*) { ++Closed; };
    D->OnOpened = [this](TObject* Sender) {
      ++Opened;
      // Saved so the test can check the dead mark was set before the report.
      OpenedDead = static_cast<TSprite*>(Sender)->MarkedDead();
    };
    return D;
  }

  TSpriteEngine Engine;
  int Closed = 0, Opened = 0;
  bool OpenedDead = false;
};

}  // namespace

TEST_F(SceneryTest, AClosingDoorThatOvershootsStaysWhereItLandedAndReportsEachFrame) {
  TDoor* D = Door(-562, true, true);
  // At 1.3 per tick, 432 ticks carry -562 to -562 + 561.6 = -0.4, still short of 0.
  D->Move(432);
  EXPECT_NEAR(D->X, -0.4, 1e-9);
  EXPECT_EQ(Closed, 0);
  // -0.4 + 1.3 = 0.9: the door passes 0 and keeps the overshoot instead of snapping back.
  D->Move(1);
  EXPECT_NEAR(D->X, 0.9, 1e-9);
  EXPECT_EQ(Closed, 1);
  // Once closed, the door stays put but reports closed again on every move.
  D->Move(1);
  EXPECT_NEAR(D->X, 0.9, 1e-9);
  EXPECT_EQ(Closed, 2);
  EXPECT_FALSE(D->MarkedDead());
}

TEST_F(SceneryTest, AnOpeningDoorIsMarkedDeadBeforeItReportsAndFreeingItReportsToo) {
  TDoor* D = Door(0, true, false);
  bool Destroyed = false;
  D->OnDestroyed = [&](TObject*) { Destroyed = true; };
  // 0 - 561.6 = -561.6 has not yet passed -562, so no report.
  D->Move(432);
  EXPECT_EQ(Opened, 0);
  D->Move(1);
  EXPECT_NEAR(D->X, -562.9, 1e-9);
  EXPECT_EQ(Opened, 1);
  EXPECT_TRUE(OpenedDead);
  EXPECT_FALSE(Destroyed);
  // Only freeing the dead sprites destroys the door, not the dead mark.
  Engine.FreeDeadSprites();
  EXPECT_TRUE(Destroyed);
}

TEST_F(SceneryTest, AStillDoorOnlyAnimates) {
  TDoor* Shut = Door(0, false, true);
  TDoor* Open = Door(-600, false, false);
  Shut->FrameCount = 3;
  Shut->FrameSpeed = 0.5;
  // Two ticks at FrameSpeed 0.5 advance FramePos by 1; doors that are not moving keep their X.
  Engine.Move(2);
  EXPECT_EQ(Shut->X, 0);
  EXPECT_EQ(Open->X, -600);
  EXPECT_DOUBLE_EQ(Shut->FramePos, 1);
  EXPECT_EQ(Closed + Opened, 0);
  EXPECT_FALSE(Open->MarkedDead());
}

TEST_F(SceneryTest, TheCaptionSlidesAndDiesPastTheDoorsStops) {
  struct TCase {
    double X;
    bool Moving, Closing;
    double AfterOne;
    bool DeadAfterTwo;
  };
  // Each case moves a caption 1.3 per tick toward or away from 0, and a caption that reaches its
  // stop is only marked dead on the following move.
  const TCase Cases[] = {
      {-0.5, true, true, 0.8, true},  // reaches 0, dies the frame after
      {-382, true, true, -380.7, false},
      {-561.5, true, false, -562.8, true},  // passes -562, dies the frame after
      {260, true, false, 258.7, false},
      {-600, false, false, -600, false},
  };
  for (const TCase& C : Cases) {
    auto* Label = new TLabelImage(&Engine);
    Label->X = C.X;
    Label->Moving = C.Moving;
    Label->Closing = C.Closing;
    Label->Move(1);
    EXPECT_NEAR(Label->X, C.AfterOne, 1e-9) << C.X;
    EXPECT_FALSE(Label->MarkedDead()) << C.X;
    Label->Move(1);
    EXPECT_EQ(Label->MarkedDead(), C.DeadAfterTwo) << C.X;
  }
}

TEST_F(SceneryTest, TheSkyScrollsDownHalfAPixelPerTick) {
  auto* Sky = new TBackground(&Engine);
  // Three ticks at half a pixel each give Y = 1.5.
  Engine.Move(3);
  EXPECT_DOUBLE_EQ(Sky->Y, 1.5);
  EXPECT_DOUBLE_EQ(Sky->X, 0);
}

TEST(SceneryScreenTest, ADoorThatClosesMidPassRebuildsTheScreenAfterThePass) {
  TPictures Pictures;
  TDXSpriteEngine Sprites;
  Sprites.SetDXDraw(&Pictures.Draw);
  TSpriteEngine& Engine = Sprites.Engine();
  TPictureCollectionItem* Sky = Pictures.Square(32, 0x402020);
  TPictureCollectionItem* Panel = Pictures.Square(562, 0x808080);
  std::vector<std::string> Log;

  // Set by the door's destroy event to show whether it was freed during a pass.
  bool DoorFreedInPass = false;
  int Rebuilds = 0;
  // The play screen as the game builds it: sky, door, caption, and some
  // sprite after them in the tree.
  std::function<void(bool)> Build = [&](bool Closing) {
    auto* Background = new TBackground(&Engine);
    Background->Picture = Sky;
    Background->SetGridSize(1, 1);
    Background->Wrap = true;
    auto* D = new TDoor(&Engine);
    D->Picture = Panel;
    D->Width = D->Height = 562;
    D->SetZ(6);
    // Starting at -1, the closing door passes 0 in its first 1.3-tick move and reports closed
    // mid-pass.
    D->X = Closing ? -1 : 0;
    D->Moving = D->Closing = Closing;
    D->OnClosed = [&](TObject*) {
      // Clearing the tree inside the pass would free sprites the pass is still walking, so the
      // rebuild is queued until the pass ends.
      Engine.RunAfterPass([&] {
        ++Rebuilds;
        Engine.FreeDeadSprites();
        Engine.Clear();
        Build(false);
      });
    };
    D->OnDestroyed = [&](TObject*) { DoorFreedInPass = Engine.InPass(); };
    auto* Caption = new TLabelImage(&Engine);
    Caption->Width = 300;
    Caption->Height = 40;
    Caption->SetZ(7);
    Caption->X = Closing ? -382 : 260;
    Caption->Moving = Closing;
    Caption->Closing = Closing;
    Caption->Text = Closing ? "" : "Level 2 ";
    new TLogSprite(&Engine, Closing ? "after" : "fresh", Log, 5, 5);
  };
  // The old screen's log sprite comes after the door, so it still moves in this pass.
  Build(true);

  Sprites.FreeDead();
  // The fresh screen's sprites are built after the pass, so its log sprite has not moved yet.
  Sprites.MoveSprites(1);
  EXPECT_EQ(Rebuilds, 1);
  EXPECT_FALSE(DoorFreedInPass);
  // The old screen moved to its end; the new one waits for the next frame.
  EXPECT_EQ(Log, (std::vector<std::string>{"advance after"}));
  // Sky, door, caption and log sprite; index 1 is the new, still door.
  ASSERT_EQ(Engine.Count(), 4);
  auto* NewDoor = dynamic_cast<TDoor*>(Engine.Items(1));
  ASSERT_NE(NewDoor, nullptr);
  EXPECT_EQ(NewDoor->X, 0);
  EXPECT_FALSE(NewDoor->Moving);

  Pictures.Draw.Fill(0);
  Sprites.DrawSprites();
  // The 562-wide door covers x = 100, and the wrapped sky tile shows at x = 700.
  EXPECT_EQ(Engine.DrawnCount(), 4);
  EXPECT_EQ(Pictures.Draw.Surface()->Pixel(100, 100), 0x808080u);  // the closed door
  EXPECT_EQ(Pictures.Draw.Surface()->Pixel(700, 100), 0x402020u);  // the sky beside it
  Sprites.FreeDead();
  // The fresh door is still, so no second rebuild is queued.
  Sprites.MoveSprites(1);
  EXPECT_EQ(Rebuilds, 1);
  EXPECT_EQ(Log.back(), "advance fresh");
}

TEST(TextImageTest, WritesItsTextAtItsOwnPositionOverItsPicture) {
  TPictures Pictures;
  TSpriteEngine Engine;
  Engine.SetSurface(Pictures.Draw.Surface());
  Pictures.Draw.Fill(0);
  auto* Parent = new TSprite(&Engine);
  Parent->X = 300;
  // Parented to a sprite at X = 300, so the label's picture lands at world X = 310.
  auto* Label = new TLabelImage(Parent);
  Label->Picture = Pictures.Square(20, 0xFF0000);
  Label->Width = Label->Height = 20;
  Label->X = 10;
  Label->Y = 10;
  Label->Text = "Game Over";
  Label->FontSize = 26;
  Label->FontColor = 0x00FF30;
  Label->FontName = "Sans";
  Engine.DrawAll();
  TDXSurface& Surface = *Pictures.Draw.Surface();
  EXPECT_EQ(Surface.Pixel(315, 15), 0xFF0000u);  // the picture at the world position
  // The green text pixels are searched left of X = 300, showing the text is written at the label's
  // own X = 10, not at the world position.
  int Text = 0, Left = 800;
  for (int Y = 0; Y < 80; ++Y) {
    for (int X = 0; X < 300; ++X) {
      if (Surface.Pixel(X, Y) == 0x00FF30u) {
        ++Text;
        Left = std::min(Left, X);
      }
    }
  }
  EXPECT_GT(Text, 50);
  EXPECT_GE(Left, 10);
  EXPECT_LT(Left, 20);
}
