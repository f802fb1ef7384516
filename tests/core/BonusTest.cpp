#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "core/Stage.h"
#include "support/Exceptions.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

using TLog = std::vector<std::string>;

class BonusListTest : public ModelTest {
 protected:
  TLog Ended;  // outlives the unit, whose bonuses end when it is freed
  TStage Stage;
  TCustomUnit Unit{&Stage};
  TBonusList& List = Unit.Bonuses();

  void SetUp() override {
    ModelTest::SetUp();
    Unit.OnBonusEnd = [this](TObject* Sender, TBonus* B) {
      EXPECT_EQ(Sender, &Unit);
      Ended.push_back(static_cast<TProbeBonus*>(B)->Tag);
    };
  }
  TProbeBonus* Take(const std::string& Tag) {
    auto* B = new TProbeBonus(nullptr, Tag);
    List.Add(B);
    return B;
  }
};

}  // namespace

TEST_F(BonusListTest, JoiningAndLeavingTheList) {
  TProbeBonus* B = Take("a");
  EXPECT_EQ(B->Owner(), &List);
  EXPECT_EQ(B->Stage(), &Stage);
  List.Remove(B);  // leaving does not free it
  EXPECT_EQ(B->Owner(), nullptr);
  EXPECT_EQ(Ended, TLog{"a"});
  delete B;
  EXPECT_EQ(Ended, TLog{"a"});

  // A bonus that ends itself leaves the list whole, then is freed.
  Take("b")->Free();
  EXPECT_EQ(Ended, (TLog{"a", "b"}));
  EXPECT_EQ(ProbeLog(), (TLog{"a freed", "b freed"}));

  // One freed while still listed takes itself out on its way.
  int Ends = 0;
  Unit.OnBonusEnd = [&](TObject*, TBonus*) { ++Ends; };
  delete Take("c");
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(Ends, 1);
}

TEST_F(BonusListTest, RemovalsQueuedInANotificationHappenAfterEveryBonusWasAsked) {
  TProbeBonus* First = Take("first");
  First->EndsOnDeath = true;
  First->ScheduleRemoval();  // queued twice, removed once
  Take("second");
  ProbeLog().clear();
  List.NotifyDied();
  EXPECT_EQ(ProbeLog(), (TLog{"first unit died", "second unit died", "first freed"}));
  EXPECT_EQ(Ended, TLog{"first"});
  EXPECT_EQ(List.Count(), 1);
  EXPECT_EQ(List.PendingRemoval.Count(), 0);
}

TEST_F(BonusListTest, AQueuedBonusThatLeavesOtherwiseIsNotFreedTwice) {
  TProbeBonus* B = Take("queued");
  B->ScheduleRemoval();
  B->Free();
  EXPECT_EQ(List.PendingRemoval.Count(), 0);
  List.Purge();
  EXPECT_EQ(Ended, TLog{"queued"});
  EXPECT_EQ(ProbeLog(), TLog{"queued freed"});
}

TEST_F(BonusListTest, ABonusListTakesOnlyBonuses) {
  TStage Foreign;
  try {
    List.Add(&Foreign);
    FAIL();
  } catch (const ExException& E) {
    EXPECT_STREQ(E.what(), "TStage is not a TBonus");
  }
  EXPECT_EQ(List.Count(), 0);
  EXPECT_TRUE(Ended.empty());
}

TEST_F(BonusListTest, ActiveBonusesFollowTheirUnitsStageAndPauses) {
  TProbeBonus* B = Take("b");
  TStage Next;
  Unit.SetOwnerStage(&Next);
  EXPECT_EQ(B->Stage(), &Next);
  Unit.SetActive(false);
  Unit.SetLives(0);  // no change, no notification
  Unit.MaxLives = 1;
  Unit.SetLives(1);
  EXPECT_EQ(ProbeLog(), (TLog{"b paused", "b lives 0->1"}));
  Next.RemoveUnit(&Unit);  // the unit is held by this test, not by the stage
}
