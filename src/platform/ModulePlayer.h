// Module music: the five operations of the game's music library, with
// tracker modules played by libxmp and mixed into SDL2_mixer's music hook.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace zendrik {

// What a music library offers the songs: a handle greater than 0 for a
// module it could load (0 or less on failure), play from the start, stop,
// free, and the order playing now (0 is the first; it returns to 0 when the
// module has played to its end and starts over).
class TMusicLibrary {
 public:
  virtual ~TMusicLibrary() = default;
  virtual int SongLoadFromFile(const std::string& Path) = 0;
  virtual void SongPlay(int Handle) = 0;
  virtual void SongStop(int Handle) = 0;
  virtual void SongFree(int Handle) = 0;
  virtual int SongGetOrder(int Handle) = 0;
};

// The library over libxmp. Playing modules are rendered by Mix, which the
// sound device installs as the mixer's music hook; a handle that was freed
// is never given out again, so a stale handle does nothing.
class TModulePlayer : public TMusicLibrary {
 public:
  TModulePlayer() = default;
  ~TModulePlayer() override;
  TModulePlayer(const TModulePlayer&) = delete;
  TModulePlayer& operator=(const TModulePlayer&) = delete;

  int SongLoadFromFile(const std::string& Path) override;
  void SongPlay(int Handle) override;
  void SongStop(int Handle) override;
  void SongFree(int Handle) override;
  int SongGetOrder(int Handle) override;

  // The output the modules are rendered for: signed 16-bit samples,
  // interleaved. Songs started later play at this rate.
  void SetOutput(int Rate, int Channels);
  // Adds every playing module into Stream (Length bytes); safe to call from
  // the audio thread.
  void Mix(uint8_t* Stream, int Length);

 private:
  struct TSong {
    void* Context = nullptr;  // xmp_context
    bool Playing = false;
    int Order = 0;
  };
  void EndPlayer(TSong& Song);

  std::mutex lock_;
  std::map<int, TSong> songs_;
  int nextHandle_ = 1;
  int rate_ = 44100;
  int channels_ = 2;
};

// The program's music library.
TModulePlayer& ModuleLibrary();

}  // namespace zendrik
