/*
 * Plays the game without a person, stage by stage, and reports how each stage went. TWorld swaps a
 * manual clock, the five image lists and a graphic scheme into the game's globals, and puts the
 * saved clock and scheme back when destroyed. NewGame reloads the data and makes a player, and
 * NextStage moves the scene on. PlayStage steps 10 ms frames until the stage finishes, the ship
 * dies or a time limit passes. On each frame it gives a policy a view of the field, while stage
 * and unit handlers fill a TStageResult.
 */
#include "Playtest.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/Arithmetic.h"
#include "core/Bonus.h"
#include "core/BonusUnit.h"
#include "core/Link.h"
#include "core/ObjectsFactory.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/Stage.h"
#include "core/Unit.h"
#include "platform/DXDraw.h"
#include "platform/ImageList.h"
#include "presentation/DXSpriteEngine.h"
#include "presentation/Scheme.h"
#include "presentation/UnitImage.h"
#include "support/Clock.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

namespace zendrik::playtest {

namespace {

// The two constants must agree: each frame advances the manual clock by 10 ms, so 100 frames make
// one second.
constexpr int FrameMs = 10;
constexpr double FramesPerSecond = 100;
// A stage that has not ended after five minutes never will.
constexpr int StageLimit = 5 * 60 * 100;
// After a lost life the control rests a second, then the ship blinks thirty
// times a tenth of a second apart; it cannot be hit until the blinking ends.
constexpr int RestFrames = 100;
// A lost life costs RestFrames + Blinks * BlinkFrames = 100 + 30*10 = 400 frames, which is four
// seconds.
constexpr int BlinkFrames = 10;
constexpr int Blinks = 30;
// From this level on an enemy's end takes the enemies whose names extend its
// name with it.
constexpr int FirstLevelWithParts = 3;

// A boss is known only by the "boss" prefix of its kind name.
bool IsBoss(const TUnit& Unit) { return Unit.KindName.starts_with("boss"); }

// Health left in all lives: what a hit takes away.
int Reserve(const TCustomUnit& P) {
  // Example: 2 lives, MaxHealth 100 and Health 40 give 240. Negative values count as 0, so a hit
  // can take no more than what is left.
  return std::max(0, P.Lives()) * P.MaxHealth + std::max(0, P.Health());
}

}  // namespace

class TPlaytest::TWorld {
 public:
  // The current main clock is saved before clock_ replaces it. draw_ is initialized before the
  // lists load, because each list is built on it.
  explicit TWorld(const std::string& Dir) : dir_(Dir + "/"), savedClock_(&MainClock()) {
    SetMainClock(clock_);
    InitModel();
    draw_.Initialize();
    const char* Names[] = {"damages.dxg", "explosions.dxg", "shoots.dxg", "units.dxg",
                           "bonuses.dxg"};
    TDXImageList** Slots[] = {&DamageImageList, &ExplosionImageList, &ShootsImageList,
                              &UnitsImageList, &BonusImageList};
    // Each list is loaded from the game folder and published in its global pointer. lists_ keeps
    // ownership, and the destructor body clears the globals before lists_ itself is destroyed.
    for (int I = 0; I < 5; ++I) {
      lists_[I] = std::make_unique<TDXImageList>(&draw_);
      lists_[I]->LoadFromFile(dir_ + Names[I]);
      *Slots[I] = lists_[I].get();
    }
    savedScheme_ = GraphicSchemeClass;
    GraphicSchemeClass = SchemeClassOf<TGraphicScheme, TZKGraphicScheme>("TZKGraphicScheme");
    engine_.SetDXDraw(&draw_);
    control_.Bounds = {0, 0, 800, 600};
  }

  // Tear-down order: result_ is cleared first, so handlers fired while sprites are cleared record
  // nothing. The control drops its unit before the player it points at is released.
  ~TWorld() {
    result_ = nullptr;
    Root().Clear();
    scene_.Reset();
    control_.Unit = nullptr;
    player_.reset();
    GraphicSchemeClass = savedScheme_;
    DamageImageList = ExplosionImageList = ShootsImageList = UnitsImageList = BonusImageList =
        nullptr;
    SetMainClock(*savedClock_);
  }

  // Back to the start of the level file with a new player.
  void NewGame(uint32_t Seed) {
    // Clears the same state as the destructor, so one world can start a game over and over.
    Root().Clear();
    scene_.Reset();
    control_.Unit = nullptr;
    player_.reset();
    LoadGameData(dir_ + "Units.dat", dir_ + "Weapons.dat", dir_ + "Levels.dat");
    // Seeded after the data load and before the player is created, so the random state from here
    // on depends on Seed.
    RandSeed(Seed);
    player_ = ObjectsFactory().CreatePlayer();
    control_.Unit = player_.get();
  }

  // False once the level file has no stage left.
  bool NextStage() { return scene_.NextStage() != nullptr; }
  TCustomUnit& Player() { return *player_; }

  TStageResult PlayStage(TPolicy& Policy) {
    TStage& Stage = *scene_.Stage();
    TCustomUnit& Ship = *player_;
    TStageResult R;
    R.Level = scene_.LevelNumber;
    R.Stage = Stage.Number;
    R.Enemies = Stage.EnemiesCount;
    result_ = &R;
    bool Finished = false;
    // The field reaches 200 pixels beyond the 800x600 screen on every side.
    Stage.FieldRect = {-200, -200, 900, 700};
    Stage.OnAddUnit = [this](TStage*, TUnit* Unit) { UnitAdded(Unit); };
    // Finished is a local captured by reference; this handler is cleared before the function
    // returns.
    Stage.OnFinished = [&Finished](TObject*) { Finished = true; };
    Ship.SetFrags(0);
    Ship.OnSetBonus = [this](TObject*, TBonus* Bonus) {
      if (result_) result_->Bonuses.push_back(Bonus->ClassName());
    };
    // Each stage gets a new player image, because Root().Clear at the end of a stage removes the
    // old one.
    ShowPlayer();
    const int StartScore = Ship.Scores();
    // HealthLost adds up only the drops in Reserve from frame to frame; a rise is not taken off.
    // Example: 240 then 200 adds 40.
    int LastReserve = Reserve(Ship);
    control_.Input = &Policy;
    scene_.SetActive(true);
    int Frame = 0;
    // Each frame: advance the clock, run due timers, free dead sprites, move sprites, take one
    // recovery step, let the policy act on the view, update the scene, then kill queued parts. The
    // policy therefore sees sprites after they moved but before the scene update.
    for (; Frame < StageLimit && !Finished && !Ship.IsDead(); ++Frame) {
      frame_ = Frame;
      clock_.Advance(FrameMs);
      MainTimerQueue().Pump();
      engine_.FreeDead();
      engine_.MoveSprites(1);
      Recover();
      Policy.Think(View());
      scene_.Update(1);
      TakeParts();
      const int Now = Reserve(Ship);
      if (Now < LastReserve) R.HealthLost += LastReserve - Now;
      LastReserve = Now;
    }
    // Death wins over finishing in the same frame.
    R.End = Ship.IsDead() ? TStageResult::Died
            : Finished    ? TStageResult::Finished
                          : TStageResult::TimedOut;
    // Example: 2500 frames give 25 seconds.
    R.Seconds = Frame / FramesPerSecond;
    R.Score = Ship.Scores() - StartScore;
    // Bosses are listed by name, not in the order they appeared.
    std::sort(R.Bosses.begin(), R.Bosses.end(),
              [](const TBossResult& A, const TBossResult& B) { return A.Name < B.Name; });
    scene_.SetActive(false);
    control_.Input = nullptr;
    Ship.OnSetBonus = nullptr;
    Stage.OnAddUnit = nullptr;
    Stage.OnFinished = nullptr;
    // The stage's last units are freed with it later: nothing counts then.
    result_ = nullptr;
    Root().Clear();
    playerImage_ = nullptr;
    // Kill list and positions belong to one stage and must not carry into the next.
    killList_.clear();
    seen_.clear();
    return R;
  }

 private:
  TSpriteEngine& Root() { return engine_.Engine(); }

  // The images the game gives the units a stage lets in; shots get theirs
  // from the unit that fires them.
  void UnitAdded(TUnit* Unit) {
    // Bonus carriers get an image and are not tracked further.
    if (Unit->IsBonusCarrier()) {
      (new TBonusImage(&Root()))->SetUnit(Unit);
      return;
    }
    if (!Unit->IsEnemy()) return;
    (new TEnemyImage(&Root()))->SetUnit(Unit);
    auto* Enemy = static_cast<TCustomUnit*>(Unit);
    int Boss = -1;
    if (IsBoss(*Unit) && result_) {
      // A boss's index is its position in Bosses, captured by its handlers. Bosses is only
      // appended to during play, so the index stays valid.
      Boss = static_cast<int>(result_->Bosses.size());
      result_->Bosses.push_back({Unit->Name, Enemy->Health()});
      Enemy->OnHealthChanged = [this, Enemy, Boss](TObject*) { BossHealthChanged(*Enemy, Boss); };
    }
    // Every enemy reports its end; Boss is -1 for an enemy that is not a boss.
    Unit->OnDestroy = [this, Boss](TObject* Sender) {
      EnemyDestroyed(static_cast<TUnit*>(Sender), Boss);
    };
    // An enemy on its way out is renamed, so that its end takes no parts.
    Unit->OnTimeLiveEnd = [](TObject* Sender) {
      auto* Expired = static_cast<TUnit*>(Sender);
      Expired->Name = "_" + Expired->Name;
    };
  }

  void BossHealthChanged(const TCustomUnit& Enemy, int Boss) {
    if (!result_ || takingParts_) return;
    TBossResult& B = result_->Bosses[Boss];
    // Keeps the largest shortfall seen, clamped to 0..MaxHealth, so later healing never lowers it.
    // Example: MaxHealth 500 and Health 320 give 180.
    B.Damage = std::max(B.Damage, std::clamp(B.MaxHealth - Enemy.Health(), 0, B.MaxHealth));
  }

  void EnemyDestroyed(TUnit* Unit, int Boss) {
    TStage* Stage = Unit->OwnerStage();
    if (!result_ || !Stage || Stage != scene_.Stage()) return;
    // Counts only enemies that died inside the field. A boss counts as destroyed only if it did
    // not expire first, since expiry adds the "_" prefix.
    const bool ShotDown = Unit->IsDead() && !Unit->LeftField;
    if (ShotDown) ++result_->Destroyed;
    if (Boss >= 0 && ShotDown && !Unit->Name.starts_with("_")) {
      result_->Bosses[Boss].Destroyed = true;
      result_->Bosses[Boss].DestroyedAt = frame_ / FramesPerSecond;
    }
    // From level 3, living enemies whose names extend this enemy's name ("ab" for "a") are queued.
    // TakeParts kills them after the scene update, not in this handler.
    if (scene_.LevelNumber < FirstLevelWithParts) return;
    const std::string& Name = Unit->Name;
    for (int I = 0; I < Stage->UnitCount(0); ++I) {
      TUnit* Other = Stage->GetUnit(I);
      if (Other == Unit || !Other->IsEnemy() || Other->IsDead()) continue;
      if (Other->Name.size() > Name.size() && Other->Name.starts_with(Name)) {
        killList_.push_back(LinkTo(Other));
      }
    }
  }

  void TakeParts() {
    takingParts_ = true;
    while (!killList_.empty()) {
      // dynamic_cast yields null for a null pointer or a unit that is not a TCustomUnit, and those
      // entries are skipped.
      TUnit* Enemy = killList_.back().Get();
      killList_.pop_back();
      // takingParts_ makes BossHealthChanged ignore this drop. The loop re-checks emptiness, so
      // parts queued while it runs are taken too.
      if (auto* Part = dynamic_cast<TCustomUnit*>(Enemy)) Part->SetHealth(-1000);
    }
    takingParts_ = false;
  }

  void ShowPlayer() {
    recover_ = 0;
    playerImage_ = new TPlayerImage(&Root());
    playerImage_->SetUnit(player_.get());
    // Only a drop in lives counts as a lost life; a gain is ignored.
    playerImage_->OnUnitLivesChanged = [this](TObject*, int OldValue, int NewValue) {
      if (NewValue < OldValue) LifeLost();
    };
  }

  void LifeLost() {
    if (result_) ++result_->LivesLost;
    playerImage_->Explode();
    playerImage_->Collidable = true;
    playerImage_->Invulnerable = true;
    // Steering stays off until the first blink, and the image stays invulnerable until the
    // blinking ends.
    control_.Active = false;
    recover_ = RestFrames + Blinks * BlinkFrames;
  }

  // One frame of the lost life's rest and blinking.
  void Recover() {
    if (recover_ == 0) return;
    --recover_;
    // Blinked counts frames since the loss. Toggles fall at 100, 110 and so on up to 390, thirty
    // in all. At 400, recover_ is 0, and the ship is shown and can be hit again.
    const int Blinked = RestFrames + Blinks * BlinkFrames - recover_;
    if (recover_ == 0) {
      playerImage_->Visible = true;
      playerImage_->Invulnerable = false;
    } else if (Blinked >= RestFrames && (Blinked - RestFrames) % BlinkFrames == 0) {
      // The first toggle gives control back, unless the ship is dead by then.
      control_.Active = !player_->IsDead();
      playerImage_->Visible = !playerImage_->Visible;
    }
  }

  // The field as the screen shows it, and how far each thing moved since
  // the frame before.
  TFieldView View() {
    TFieldView V;
    V.PlayerX = playerImage_->X;
    V.PlayerY = playerImage_->Y;
    V.PlayerW = playerImage_->Width;
    V.PlayerH = playerImage_->Height;
    // A step is the player's speed rounded half to even.
    V.StepX = static_cast<double>(RoundHalfEven(player_->SpeedX()));
    V.StepY = static_cast<double>(RoundHalfEven(player_->SpeedY()));
    const TRect& B = control_.Bounds;
    // With bounds 0..800 and 0..600, the limits are X 40..500 and Y 0..530.
    V.MinX = B.Left + 40;
    V.MaxX = B.Right - 300;
    V.MinY = B.Top;
    V.MaxY = B.Bottom - 70;
    V.CanSteer = control_.Active;
    std::unordered_map<const TUnit*, std::pair<double, double>> Seen;
    if (const auto* Children = Root().Children()) {
      for (TSprite* Sprite : *Children) {
        auto* Image = dynamic_cast<TNotifyingImage*>(Sprite);
        // Leaves out the player's own image, sprites marked dead and sprites that cannot collide.
        if (!Image || Image == playerImage_ || Sprite->MarkedDead() || !Sprite->Collidable) {
          continue;
        }
        const TUnit* Unit = Image->Unit();
        if (!Unit) continue;
        TFieldObject O;
        if (const auto* Shot = dynamic_cast<TShootImage*>(Image)) {
          // The player's own shots are not reported.
          if (Shot->FromPlayer) continue;
          O.Kind = TFieldObject::EnemyShot;
        } else if (dynamic_cast<TEnemyImage*>(Image)) {
          O.Kind = IsBoss(*Unit) ? TFieldObject::Boss : TFieldObject::Enemy;
        } else if (dynamic_cast<TBonusImage*>(Image)) {
          O.Kind = TFieldObject::Bonus;
          const auto* Carrier = dynamic_cast<const TBonusUnit*>(Unit);
          const TBonus* Carried = Carrier ? Carrier->CarriedBonus() : nullptr;
          // A trap is a bonus carrier whose carried bonus has the class name TDeadBonus.
          O.Trap = Carried && std::string(Carried->ClassName()) == "TDeadBonus";
        } else {
          continue;
        }
        O.X = Sprite->X;
        O.Y = Sprite->Y;
        O.W = Sprite->Width;
        O.H = Sprite->Height;
        // Velocity is the move since the previous view, keyed by the unit pointer. A unit seen for
        // the first time keeps the defaults of VX and VY.
        if (const auto Before = seen_.find(Unit); Before != seen_.end()) {
          O.VX = O.X - Before->second.first;
          O.VY = O.Y - Before->second.second;
        }
        Seen[Unit] = {O.X, O.Y};
        V.Objects.push_back(O);
      }
    }
    // Only units seen this frame are kept, so a unit missing for one frame starts over without a
    // velocity.
    seen_ = std::move(Seen);
    return V;
  }

  std::string dir_;
  TManualClock clock_{1000};
  const TClock* savedClock_;  // the main clock before, given back at the end
  TDXDraw draw_;
  // Owns the five lists whose raw pointers the constructor puts in the globals.
  std::unique_ptr<TDXImageList> lists_[5];
  TGraphicSchemeClass savedScheme_;
  TDXSpriteEngine engine_;
  TZKPlayerControl control_{nullptr};
  // Declared after control_, so the control already exists when the scene is built with a pointer
  // to it.
  TScene scene_{{0, 0, 800, 600}, &control_};
  std::unique_ptr<TCustomUnit> player_;

  TStageResult* result_ = nullptr;  // the stage being played
  int frame_ = 0;
  TPlayerImage* playerImage_ = nullptr;
  int recover_ = 0;  // frames left of a lost life's rest and blinking
  bool takingParts_ = false;
  // Links to the enemies queued by EnemyDestroyed for TakeParts.
  std::vector<TLink<TUnit>> killList_;
  std::unordered_map<const TUnit*, std::pair<double, double>> seen_;
};

TPlaytest::TPlaytest(const std::string& GameFiles)
    : world_(std::make_unique<TWorld>(GameFiles)) {}

TPlaytest::~TPlaytest() = default;

// Stage Index is reached by a fresh game with the same seed and Index+1 calls of NextStage.
// Example: Index 2 calls it three times. Every stage starts with a new player and a new policy,
// and the loop ends at the first index that cannot be reached.
std::vector<TStageResult> TPlaytest::PlayEachStage(TPolicyKind Policy, uint32_t Seed) {
  std::vector<TStageResult> Results;
  for (size_t Index = 0;; ++Index) {
    world_->NewGame(Seed);
    bool Found = true;
    for (size_t Skip = 0; Skip <= Index && Found; ++Skip) Found = world_->NextStage();
    if (!Found) break;
    const std::unique_ptr<TPolicy> Player = MakePolicy(Policy);
    Results.push_back(world_->PlayStage(*Player));
    Results.back().Policy = Policy;
    Results.back().Seed = Seed;
  }
  return Results;
}

// One player and one policy carry through every stage, and play stops after the first stage that
// does not finish.
std::vector<TStageResult> TPlaytest::PlayGame(TPolicyKind Policy, uint32_t Seed) {
  std::vector<TStageResult> Results;
  world_->NewGame(Seed);
  const std::unique_ptr<TPolicy> Player = MakePolicy(Policy);
  while (world_->NextStage()) {
    Results.push_back(world_->PlayStage(*Player));
    TStageResult& R = Results.back();
    R.Policy = Policy;
    R.Seed = Seed;
    R.WholeGame = true;
    if (R.End != TStageResult::Finished) break;
  }
  return Results;
}

}  // namespace zendrik::playtest
