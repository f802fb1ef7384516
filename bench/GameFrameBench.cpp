// The whole game as the program runs it, on the manual clock under the
// offscreen driver with the game's own archives: one frame of play (the
// model, a few hundred sprites that probe each other, the software drawing
// of the sky, the units, the panel and its texts, and the present), and the
// work of start-up beyond the fixed five seconds of the splash.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "app/MainForm.h"
#include "core/Enemy.h"
#include "core/ObjectsFactory.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/Stage.h"
#include "core/StateDigest.h"
#include "core/Weapon.h"
#include "presentation/UnitImage.h"
#include "support/Clock.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

using namespace zendrik;

namespace {

struct THeadless {
  THeadless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    Home = std::filesystem::temp_directory_path() / ("zendrik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Home);
    if (chdir(Home.c_str()) != 0) std::abort();
    SetMainClock(Clock);
    InitModel();
    RandSeed(1);
  }
  ~THeadless() {
    std::error_code Ec;
    std::filesystem::remove_all(Home, Ec);
  }
  static TFormPaths Paths() {
    TFormPaths P;
    P.DataRoot = ZENDRIK_BUILD_DIR "/";
    return P;
  }
  void Tick() {
    Clock.Advance(10);
    MainTimerQueue().Pump();
  }
  void RunUntil(TMainForm& Form, TGameState State) {
    for (int I = 0; I < 100000 && Form.GameState != State; ++I) Tick();
  }

  std::filesystem::path Home;
  TManualClock Clock{1000};
};

THeadless& Headless() {
  static THeadless Instance;
  return Instance;
}

// A busy stage: thirty enemies of the stage's first kind standing over the
// field, and their shots (fired barrel by barrel, past the weapons' rates)
// filling the tree up to Sprites sprites.
class TBusyStage {
 public:
  // Headless() comes first: the form needs its drivers.
  TBusyStage(TMainForm& Form, int64_t Sprites) : form_(Form), sprites_(Sprites) {
    THeadless& H = Headless();
    H.RunUntil(Form, gsMenu);
    Form.StartClick(nullptr);
    H.RunUntil(Form, gsPlaying);
    Form.PlayerImage->Invulnerable = true;
    TStage* Stage = Form.Scene->Stage();
    std::string Kind = "fighter";
    for (int I = 0; I < Stage->UnitCount(0); ++I) {
      if (Stage->GetUnit(I)->IsEnemy()) Kind = Stage->GetUnit(I)->KindName;
    }
    std::mt19937 Random(1);
    for (int I = 0; I < 30; ++I) {
      auto* Enemy = new TEnemy(Stage);
      ObjectsFactory().LoadUnit(*Enemy, Kind);
      Enemy->FireProbability = 0;
      Enemy->SetX(static_cast<int>(Random() % 520));
      Enemy->SetY(static_cast<int>(Random() % 150));
      Stage->AddUnit(Enemy);
      gunners_.push_back(LinkTo<TUnit>(Enemy));
    }
  }
  void TopUp() {
    for (int Tries = 0; form_.Root().SpriteCount() < sprites_ && Tries < 1000; ++Tries) {
      auto* Gunner = static_cast<TCustomUnit*>(gunners_[next_++ % gunners_.size()].Get());
      if (Gunner && Gunner->CurrentWeapon() && Gunner->CurrentWeapon()->BarrelCount() > 0) {
        Gunner->CurrentWeapon()->Barrels(0)->Fire();
      }
    }
  }

 private:
  TMainForm& form_;
  int64_t sprites_;
  std::vector<TLink<TUnit>> gunners_;
  size_t next_ = 0;
};

void BM_PlayFrame(benchmark::State& State) {
  Headless();
  TMainForm Form(THeadless::Paths());
  TBusyStage Busy(Form, State.range(0));
  for (auto _ : State) {
    Busy.TopUp();
    Headless().Tick();
  }
  State.counters["sprites"] = Form.Root().SpriteCount();
  Form.ShutDown();
}
BENCHMARK(BM_PlayFrame)->Arg(50)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(3);

// The digest of the game's state a recording takes every 100 frames, on a
// busy stage.
void BM_StateDigest(benchmark::State& State) {
  Headless();
  TMainForm Form(THeadless::Paths());
  TBusyStage Busy(Form, State.range(0));
  for (int I = 0; I < 50; ++I) {
    Busy.TopUp();
    Headless().Tick();
  }
  for (auto _ : State) benchmark::DoNotOptimize(GameStateDigest(*Form.Scene));
  State.counters["units"] = Form.Scene->Stage()->UnitCount(0);
  Form.ShutDown();
}
BENCHMARK(BM_StateDigest)->Arg(500)->Unit(benchmark::kMicrosecond);

// The window's creation (three archives unpacked, the display, the splash)
// and the splash timer's work (three more archives, the game data, the
// music, the menu's lists), without the five seconds between them.
void BM_StartUp(benchmark::State& State) {
  Headless();
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    auto Form = std::make_unique<TMainForm>(THeadless::Paths());
    Form->SplashTimerTimer(nullptr);
    const auto End = std::chrono::steady_clock::now();
    State.SetIterationTime(std::chrono::duration<double>(End - Start).count());
    Form->ShutDown();
  }
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
