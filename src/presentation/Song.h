// The background music: a song wraps one module of the music library, and
// the game's songs start again whenever their module has played through.
#pragma once

#include <string>

#include "platform/ModulePlayer.h"
#include "support/Object.h"

namespace zendrik {

class TSong : public TPersistent {
 public:
  explicit TSong(TMusicLibrary& Library = ModuleLibrary()) : library_(Library) {}
  // Stops a playing song, then releases its module.
  ~TSong() override;
  const char* ClassName() const override { return "TSong"; }

  int SongHandle = 0;  // valid when greater than 0
  std::string SongFile;
  bool Playing = false;

  bool HandleValid() const { return SongHandle > 0; }
  // Raises "Sound handle not valid." unless the handle is valid.
  void RequireHandle() const;
  // A song that already holds a module releases it first.
  void LoadSong(const std::string& FileName);
  void Play();
  void Stop();
  // Frees the module once; the handle is cleared so it is never freed twice.
  void ReleaseSong();

 protected:
  TMusicLibrary& library_;
};

class TDXSong : public TSong {
 public:
  using TSong::TSong;
  const char* ClassName() const override { return "TDXSong"; }

  int LastOrder = 0;  // the order seen at the previous update

  // Once per frame: a playing song whose order has returned to 0 is started
  // afresh.
  virtual void UpdateSong();
};

}  // namespace zendrik
