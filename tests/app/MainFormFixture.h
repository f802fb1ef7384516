// The main window on the manual clock with the game's own archives, under
// the offscreen driver: each test runs in a fresh home folder, as the
// program does after --home.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/ScoresTable.h"
#include "core/Stage.h"
#include "core/Unit.h"
#include "presentation/Scenery.h"
#include "presentation/UnitImage.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/Random.h"
#include "support/Settings.h"
#include "support/TimerQueue.h"

namespace zendrik::test {

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(Home.Folder().c_str()), 0);
    SetMainClock(Clock);
    InitModel();
    RandSeed(7);
    ScoresTable().Clear();
    ScoresTable().CheatMode = false;
    Form = std::make_unique<TMainForm>(Paths());
  }
  void TearDown() override {
    Form.reset();
    ScoresTable().Clear();
  }

  TFormPaths Paths() const {
    TFormPaths P;
    P.DataRoot = ZENDRIK_BUILD_DIR "/";
    P.TempRoot = Temp.Folder();
    return P;
  }

  // Time passes in 10-ms ticks, as the loop would let it.
  void Run(int Ms) {
    for (int T = 0; T < Ms; T += 10) Tick();
  }
  void Tick() {
    Clock.Advance(10);
    Form->ReleaseRetired();
    MainTimerQueue().Pump();
  }
  // Runs until Done holds, for at most Ms; whether it came.
  bool RunUntil(const std::function<bool()>& Done, int Ms = 60000) {
    for (int T = 0; T < Ms && !Done(); T += 10) Tick();
    return Done();
  }
  bool RunUntilState(TGameState State, int Ms = 60000) {
    return RunUntil([&] { return Form->GameState == State; }, Ms);
  }

  void ToMenu() { ASSERT_TRUE(RunUntilState(gsMenu, 6000)); }
  void ToPlay() {
    ToMenu();
    Form->StartClick(nullptr);
    ASSERT_TRUE(RunUntilState(gsPlaying, 10000));
  }
  // Plays until the game has ended and the door is shut.
  void LoseLastLife() {
    TCustomUnit* Ship = Form->Player();
    Ship->SetLives(0);
    Ship->SetHealth(-1000);
    ASSERT_TRUE(Ship->IsDead());
    ASSERT_TRUE(RunUntilState(gsGameEnded, 5000));
  }

  void KeyDown(uint16_t Key, TShiftState Shift = 0) { Form->FormKeyDown(nullptr, Key, Shift); }

  TTempDir Home;
  TTempDir Temp;
  TManualClock Clock{1000};
  std::unique_ptr<TMainForm> Form;
};

}  // namespace zendrik::test
