// A seeded random player for long unattended runs: it plays through the
// window's own input, as a person at the keyboard would, and looks only at
// what a person sees (the game's state, whether a dialog is up and which),
// so that game after game starts, is played and ends by itself.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <random>
#include <vector>

namespace zendrik {

class TMainForm;

class TRandomPlayer {
 public:
  explicit TRandomPlayer(uint32_t Seed) : random_(Seed) {}

  // The events to hand to the window before its next frame.
  std::vector<SDL_Event> Next(const TMainForm& Form);

 private:
  struct THeld {
    SDL_Keycode Key;
    uint64_t ReleaseAt;
  };

  bool Chance(int OneIn) { return std::uniform_int_distribution<int>(1, OneIn)(random_) == 1; }
  int Between(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(random_); }
  void Tap(std::vector<SDL_Event>& Events, SDL_Keycode Key, SDL_Keycode Modifier = SDLK_UNKNOWN);
  void Hold(std::vector<SDL_Event>& Events, SDL_Keycode Key, uint64_t Frame, int Frames);
  void ReleaseDue(std::vector<SDL_Event>& Events, uint64_t Frame, bool All);
  void AnswerDialog(std::vector<SDL_Event>& Events, const TMainForm& Form);
  void Play(std::vector<SDL_Event>& Events, const TMainForm& Form);

  std::mt19937 random_;
  std::vector<THeld> held_;
  // Nothing new before this frame: the last action is still taking effect.
  uint64_t quietUntil_ = 0;
};

}  // namespace zendrik
