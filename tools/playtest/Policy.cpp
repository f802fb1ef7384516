#include "Policy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zendrik::playtest {

namespace {

const char* const Names[] = {"idle", "turret", "dodger"};

class TIdlePolicy : public TPolicy {
 public:
  void Think(const TFieldView&) override {}
};

class TTurretPolicy : public TPolicy {
 public:
  void Think(const TFieldView&) override {
    states_ = TInputStates();
    if (fire_.Next()) states_.Include(TInputState::Button1);
  }

 private:
  TBurstFire fire_;
};

// Looks a second or so ahead: for each of the nine ways to hold the arrows
// it follows every shot and enemy along its last step and the ship along
// its steering, and takes the way that meets them latest or not at all.
// Among equally safe ways it lines the gun up under a target (a boss's core
// first) or under a useful falling bonus, and keeps low on the field.
class TDodgerPolicy : public TPolicy {
 public:
  void Think(const TFieldView& View) override {
    states_ = TInputStates();
    if (fire_.Next()) states_.Include(TInputState::Button1);
    if (!View.CanSteer) return;
    const double AimX = Aim(View);
    double Danger[3][3];
    double Least = std::numeric_limits<double>::max();
    for (int DX = -1; DX <= 1; ++DX) {
      for (int DY = -1; DY <= 1; ++DY) {
        Danger[DX + 1][DY + 1] = DangerOf(View, DX, DY);
        Least = std::min(Least, Danger[DX + 1][DY + 1]);
      }
    }
    double BestCost = std::numeric_limits<double>::max();
    int BestX = 0, BestY = 0;
    for (int DX = -1; DX <= 1; ++DX) {
      for (int DY = -1; DY <= 1; ++DY) {
        // Threats that meet it only late leave room to aim.
        if (Danger[DX + 1][DY + 1] > Least + Tolerance) continue;
        const double X = Clamp(View.PlayerX + DX * View.StepX * Lookahead, View.MinX, View.MaxX);
        const double Y = Clamp(View.PlayerY + DY * View.StepY * Lookahead, View.MinY, View.MaxY);
        const double Cost = Danger[DX + 1][DY + 1] / Tolerance +
                            std::abs(X + View.PlayerW / 2 - AimX) +
                            0.5 * std::abs(Y - HomeY(View));
        if (Cost < BestCost) {
          BestCost = Cost;
          BestX = DX;
          BestY = DY;
        }
      }
    }
    if (BestX < 0) states_.Include(TInputState::Left);
    if (BestX > 0) states_.Include(TInputState::Right);
    if (BestY < 0) states_.Include(TInputState::Up);
    if (BestY > 0) states_.Include(TInputState::Down);
  }

 private:
  static constexpr int Horizon = 60;    // frames looked ahead
  static constexpr int Lookahead = 10;  // frames of steering the aim is judged after
  static constexpr double Margin = 3;
  // Ways whose danger is within this of the safest count as safe: one shot
  // meeting the ship three quarters of the horizon ahead.
  static constexpr double Tolerance = (Horizon / 4.0 + 1) * (Horizon / 4.0 + 1);

  static double Clamp(double V, double Lo, double Hi) { return std::min(std::max(V, Lo), Hi); }
  static double HomeY(const TFieldView& View) { return View.MaxY - 40; }

  static bool Overlap(double AX, double AY, double AW, double AH, const TFieldObject& O,
                      double OX, double OY) {
    return AX - Margin < OX + O.W && OX < AX + AW + Margin && AY - Margin < OY + O.H &&
           OY < AY + AH + Margin;
  }

  static bool IsThreat(const TFieldObject& O) {
    return O.Kind == TFieldObject::EnemyShot || O.Kind == TFieldObject::Enemy ||
           O.Kind == TFieldObject::Boss || (O.Kind == TFieldObject::Bonus && O.Trap);
  }

  // Earlier meetings weigh more; a ram costs a whole life.
  static double DangerOf(const TFieldView& View, int DX, int DY) {
    double Danger = 0;
    const double Reach = Horizon * (View.StepX + 12);
    for (const TFieldObject& O : View.Objects) {
      if (!IsThreat(O)) continue;
      if (std::abs(O.X - View.PlayerX) > Reach || std::abs(O.Y - View.PlayerY) > Reach) continue;
      for (int T = 0; T <= Horizon; ++T) {
        const double PX = Clamp(View.PlayerX + DX * View.StepX * T, View.MinX, View.MaxX);
        const double PY = Clamp(View.PlayerY + DY * View.StepY * T, View.MinY, View.MaxY);
        if (Overlap(PX, PY, View.PlayerW, View.PlayerH, O, O.X + O.VX * T, O.Y + O.VY * T)) {
          const double Soon = Horizon + 1 - T;
          Danger += Soon * Soon * (O.Kind == TFieldObject::EnemyShot ? 1 : 4);
          break;
        }
      }
    }
    return Danger;
  }

  // The x the middle of the ship should take.
  static double Aim(const TFieldView& View) {
    const double Middle = View.PlayerX + View.PlayerW / 2;
    double Best = std::numeric_limits<double>::max();
    double AimX = Middle;
    for (const TFieldObject& O : View.Objects) {
      if (O.Kind == TFieldObject::EnemyShot || O.Y + O.H < 0) continue;
      if (O.Kind == TFieldObject::Bonus && O.Trap) continue;
      const double CX = O.X + O.W / 2;
      double Score = std::abs(CX - Middle);
      if (O.Kind == TFieldObject::Bonus) {
        if (O.Y > View.PlayerY + View.PlayerH) continue;
        Score -= 400;
      } else {
        if (O.Y + O.H > View.PlayerY - 40) continue;  // too close to aim at
        // A boss first, and its biggest piece (the core) before its parts.
        if (O.Kind == TFieldObject::Boss) Score -= 200 + O.W * O.H / 50;
      }
      if (Score < Best) {
        Best = Score;
        AimX = CX;
      }
    }
    return AimX;
  }

  TBurstFire fire_;
};

}  // namespace

const char* PolicyName(TPolicyKind Kind) { return Names[static_cast<int>(Kind)]; }

bool ParsePolicy(const std::string& Name, TPolicyKind& Kind) {
  for (int I = 0; I < 3; ++I) {
    if (Name == Names[I]) {
      Kind = static_cast<TPolicyKind>(I);
      return true;
    }
  }
  return false;
}

bool TBurstFire::Next() {
  const bool Fire = frame_ < FireFrames;
  frame_ = (frame_ + 1) % (FireFrames + PauseFrames);
  return Fire;
}

std::unique_ptr<TPolicy> MakePolicy(TPolicyKind Kind) {
  switch (Kind) {
    case TPolicyKind::Turret:
      return std::make_unique<TTurretPolicy>();
    case TPolicyKind::Dodger:
      return std::make_unique<TDodgerPolicy>();
    case TPolicyKind::Idle:
      break;
  }
  return std::make_unique<TIdlePolicy>();
}

}  // namespace zendrik::playtest
