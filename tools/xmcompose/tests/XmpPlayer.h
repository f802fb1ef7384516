// Loads an encoded module into libxmp and renders it, for the tests.
#pragma once

#include <xmp.h>

#include <string>
#include <vector>

namespace zendrik {

class TXmpPlayer {
 public:
  static constexpr int kRate = 44100;

  // Loads the module; Loaded() tells whether libxmp accepted it.
  explicit TXmpPlayer(const std::string& Module);
  ~TXmpPlayer();
  TXmpPlayer(const TXmpPlayer&) = delete;
  TXmpPlayer& operator=(const TXmpPlayer&) = delete;

  bool Loaded() const { return loaded_; }
  const xmp_module& Module();
  // Renders Seconds of mono 16-bit audio from the start.
  std::vector<int16_t> Render(double Seconds);
  // The player's estimate of one pass through the order list, in ms.
  int TotalTime();

 private:
  xmp_context context_;
  bool loaded_ = false;
  bool started_ = false;
  void Start();
};

}  // namespace zendrik
