// The drawing surface of the program: an SDL window with a renderer and a
// streaming texture, and an 800 × 600 32-bit back buffer in system memory
// that the game draws into and Flip shows. Full screen uses the desktop's
// mode with the picture scaled to fit, its aspect kept.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Surface.h"
#include "support/Exceptions.h"
#include "support/Object.h"

namespace zendrik {

class EDXDrawError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDXDrawError"; }
};

enum TDXDrawOption : unsigned {
  doFullScreen = 1,
  doWaitVBlank = 2,  // present in step with the display's refresh
  doCenter = 4,      // centre the window on the screen
  doHardware = 8     // an accelerated renderer where there is a graphics card
};

// Whether the machine has a graphics card a renderer could use: a render
// node under DevFolder/dri or NVIDIA's device. Without one, OpenGL would be
// drawn in software (Mesa's llvmpipe), which costs some 90 MB and several
// times the processor time of SDL's own software renderer.
bool HasGraphicsCard(const std::string& DevFolder = "/dev");
using TDXDrawOptions = unsigned;

enum class TDXDrawNotifyType {
  dxntDestroying,
  dxntInitializing,
  dxntInitialize,
  dxntInitializeSurface,
  dxntFinalize,
  dxntFinalizeSurface,
  dxntRestore,
  dxntSetSurfaceSize
};

class TDXDraw;
using TDXDrawNotifyEvent = std::function<void(TDXDraw* Sender, TDXDrawNotifyType NotifyType)>;

struct TPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
  bool operator==(const TPaletteEntry&) const = default;
};
using TColorTable = std::array<TPaletteEntry, 256>;

class TDXDraw : public TObject {
 public:
  TDXDraw();
  ~TDXDraw() override;
  const char* ClassName() const override { return "TDXDraw"; }

  static constexpr int SurfaceWidth = 800;
  static constexpr int SurfaceHeight = 600;

  TDXDrawOptions Options = doCenter | doHardware;
  // The mode that full screen asks for; only 32 bits per pixel can be shown.
  int DisplayWidth = SurfaceWidth;
  int DisplayHeight = SurfaceHeight;
  int DisplayBitCount = 32;

  std::function<void(TObject* Sender)> OnInitializing;
  std::function<void(TObject* Sender)> OnInitialize;
  std::function<void(TObject* Sender)> OnFinalize;

  // Opens the display in the mode Options give, creating the window on first
  // use; an initialised surface is finalised first. Full screen that cannot be
  // set fails with "Display mode cannot be changed (%dx%d %dbit)".
  void Initialize();
  void Finalize();
  bool Initialized() const { return initialized_; }
  bool CanDraw() const { return initialized_ && backBuffer_ != nullptr; }

  // The back buffer; none while the surface is not initialised. A plain
  // window's own surface where it can be: only Flip shows it.
  TDXSurface* Surface() const { return backBuffer_.get(); }
  void Fill(uint32_t Color);
  // The back buffer's text canvas; every use ends with Release.
  TCanvas& Canvas();
  void Release();
  // Shows the back buffer; nothing while not initialised.
  void Flip();

  // The 256-entry colour table. It matters only in palette display modes;
  // this display always shows 32 bits per pixel, so applying it changes no
  // pixel and the table is kept for those who read it.
  TColorTable ColorTable{};
  TColorTable DefColorTable{};
  void UpdatePalette() {}

  // One handler per owner. Registration at once sends the size-set
  // notification, then the state of the surface (initialised, buffers,
  // restored); unregistration sends the finalising notifications the owner
  // would otherwise miss.
  void RegisterNotifyEvent(const void* Owner, TDXDrawNotifyEvent Handler);
  void UnRegisterNotifyEvent(const void* Owner);

  SDL_Window* Window() const { return window_; }
  uint32_t WindowID() const { return window_ ? SDL_GetWindowID(window_) : 0; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);

 private:
  void Notify(TDXDrawNotifyType NotifyType);
  void CreateWindow();
  void ApplyDisplayMode();
  // A renderer that scales the picture to the window (full screen, or
  // where the options ask for one).
  void OpenRenderer();
  void CloseDisplay();
  // The window's own surface as the back buffer, where a plain window
  // has one of the back buffer's size and format: drawing on it leaves
  // nothing to copy at the flip. None otherwise.
  std::unique_ptr<TDXSurface> WindowBackBuffer();

  bool initialized_ = false;
  bool initializing_ = false;
  std::string caption_ = "Zendrik";
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<TDXSurface> backBuffer_;
  bool drawsOnWindow_ = false;  // the back buffer is the window's surface
  std::vector<std::pair<const void*, TDXDrawNotifyEvent>> handlers_;
};

}  // namespace zendrik
