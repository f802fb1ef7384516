/*
 * Runs the display's life on SDL. Initialize creates a hidden window, applies the display mode,
 * opens a renderer and streaming texture when the options or the window call for one, and takes
 * either the window's own surface or a separate 32-bit surface as the back buffer. Registered
 * handlers are told each stage in order: initializing, initialize, initialize surface, restore on
 * the way up; finalize surface, finalize on the way down. Flip shows the back buffer by updating
 * the window surface or by uploading it to the texture and presenting. CloseDisplay tears down the
 * renderer and buffer but keeps the window, which only the destructor destroys.
 */
#include "platform/DXDraw.h"

#include <filesystem>

#include "platform/PixelCopy.h"

namespace zendrik {

TDXDraw::TDXDraw() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw EDXDrawError(Format("Cannot start the video system: %s", SDL_GetError()));
  }
}

TDXDraw::~TDXDraw() {
  // Finalize runs first so handlers get their finalising notifications before dxntDestroying; the
  // window is destroyed only after every handler has been told.
  Finalize();
  Notify(TDXDrawNotifyType::dxntDestroying);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TDXDraw::Notify(TDXDrawNotifyType NotifyType) {
  // A copy: a handler may unregister itself or another one.
  const auto Handlers = handlers_;
  for (const auto& [Owner, Handler] : Handlers) Handler(this, NotifyType);
}

void TDXDraw::RegisterNotifyEvent(const void* Owner, TDXDrawNotifyEvent Handler) {
  // Dropping the owner's earlier handler first keeps one handler per owner and sends the old one
  // its finalising notifications.
  UnRegisterNotifyEvent(Owner);
  handlers_.emplace_back(Owner, Handler);
  Handler(this, TDXDrawNotifyType::dxntSetSurfaceSize);
  if (initialized_) {
    Handler(this, TDXDrawNotifyType::dxntInitialize);
    if (backBuffer_) Handler(this, TDXDrawNotifyType::dxntInitializeSurface);
    // Restore is withheld while Initialize is between its notifications, since Initialize sends
    // dxntRestore to every handler once initializing_ is cleared.
    if (!initializing_) Handler(this, TDXDrawNotifyType::dxntRestore);
  }
}

void TDXDraw::UnRegisterNotifyEvent(const void* Owner) {
  for (auto It = handlers_.begin(); It != handlers_.end(); ++It) {
    if (It->first != Owner) continue;
    // A copy, because erase destroys the stored function that is called below.
    const TDXDrawNotifyEvent Handler = It->second;
    handlers_.erase(It);
    if (backBuffer_) Handler(this, TDXDrawNotifyType::dxntFinalizeSurface);
    if (initialized_) Handler(this, TDXDrawNotifyType::dxntFinalize);
    return;
  }
}

void TDXDraw::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  if (window_) SDL_SetWindowTitle(window_, caption_.c_str());
}

void TDXDraw::CreateWindow() {
  if (window_) return;
  // The window starts hidden at the surface size; ApplyDisplayMode shows it only after the mode is
  // set.
  window_ = SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             SurfaceWidth, SurfaceHeight, SDL_WINDOW_HIDDEN);
  if (!window_) throw EDXDrawError(Format("Cannot create the window: %s", SDL_GetError()));
}

void TDXDraw::ApplyDisplayMode() {
  if (Options & doFullScreen) {
    // Full screen takes the desktop's mode; DisplayWidth and DisplayHeight only appear in the
    // message, and any depth but 32 fails before the window is touched.
    if (DisplayBitCount != 32 ||
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      throw EDXDrawError(Format("Display mode cannot be changed (%dx%d %dbit)", DisplayWidth,
                                DisplayHeight, DisplayBitCount));
    }
  } else {
    // Leaves a full screen that an earlier Initialize may have set, then fixes the window at the
    // surface size with a border.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowResizable(window_, SDL_FALSE);
    SDL_SetWindowSize(window_, SurfaceWidth, SurfaceHeight);
    if (Options & doCenter) {
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  SDL_ShowWindow(window_);
}

void TDXDraw::Initialize() {
  // An open display is finalised first, so handlers always see a finalize before a second
  // initialize.
  Finalize();
  initializing_ = true;
  try {
    Notify(TDXDrawNotifyType::dxntInitializing);
    if (OnInitializing) OnInitializing(this);
    CreateWindow();
    ApplyDisplayMode();
    // A plain window takes the picture straight into its own surface: one
    // copy less than a renderer's texture.
    if ((Options & (doHardware | doFullScreen | doWaitVBlank)) || !SDL_GetWindowSurface(window_)) {
      OpenRenderer();
    }
    // WindowBackBuffer gives none whenever a renderer is open; then the game draws into a separate
    // 800 × 600 32-bit surface.
    backBuffer_ = WindowBackBuffer();
    if (!backBuffer_) backBuffer_ = std::make_unique<TDXSurface>(SurfaceWidth, SurfaceHeight, 32);
    backBuffer_->Fill(0);
  } catch (...) {
    // The window is kept; renderer, texture and buffer go, and initialized_ is still false from
    // Finalize, so a later Initialize starts clean.
    CloseDisplay();
    initializing_ = false;
    throw;
  }
  // Set before the notifications so handlers asking Initialized or CanDraw see the display as
  // ready.
  initialized_ = true;
  Notify(TDXDrawNotifyType::dxntInitialize);
  Notify(TDXDrawNotifyType::dxntInitializeSurface);
  initializing_ = false;
  Notify(TDXDrawNotifyType::dxntRestore);
  if (OnInitialize) OnInitialize(this);
}

bool HasGraphicsCard(const std::string& DevFolder) {
  std::error_code Ec;
  // Errors land in Ec rather than throwing: a missing or unreadable folder counts as no card, and
  // the loop stops at the first error.
  if (std::filesystem::exists(DevFolder + "/nvidia0", Ec)) return true;
  for (std::filesystem::directory_iterator It(DevFolder + "/dri", Ec), End; !Ec && It != End;
       It.increment(Ec)) {
    if (It->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void TDXDraw::OpenRenderer() {
  // The card's renderer only where there is a card; the software renderer
  // scales the picture as well.
  static const bool CardPresent = HasGraphicsCard();
  Uint32 Flags =
      Options & doHardware && CardPresent ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
  if (Options & doWaitVBlank) Flags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, Flags);
  // No accelerated renderer here: the software one shows the same picture.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) throw EDXDrawError(Format("Cannot create a renderer: %s", SDL_GetError()));
  // Full screen scales the picture to the desktop, keeping its aspect.
  SDL_RenderSetLogicalSize(renderer_, SurfaceWidth, SurfaceHeight);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               SurfaceWidth, SurfaceHeight);
  if (!texture_) throw EDXDrawError(Format("Cannot create a texture: %s", SDL_GetError()));
}

std::unique_ptr<TDXSurface> TDXDraw::WindowBackBuffer() {
  if (renderer_) return nullptr;
  SDL_Surface* Window = SDL_GetWindowSurface(window_);
  // The window's surface must match the back buffer's size and format and need no lock, since the
  // game writes into its pixels directly.
  if (!Window || Window->w != SurfaceWidth || Window->h != SurfaceHeight ||
      Window->format->format != TDXSurface::FormatOfDepth(32) || SDL_MUSTLOCK(Window)) {
    return nullptr;
  }
  drawsOnWindow_ = true;
  return TDXSurface::Borrowing(Window);
}

void TDXDraw::CloseDisplay() {
  // The back buffer goes before the renderer; drawsOnWindow_ is cleared because the next
  // Initialize may choose a renderer.
  backBuffer_.reset();
  drawsOnWindow_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

void TDXDraw::Finalize() {
  if (!initialized_) return;
  // Surface notifications come before the general finalize, the reverse of Initialize's order.
  Notify(TDXDrawNotifyType::dxntFinalizeSurface);
  Notify(TDXDrawNotifyType::dxntFinalize);
  if (OnFinalize) OnFinalize(this);
  CloseDisplay();
  initialized_ = false;
}

void TDXDraw::Fill(uint32_t Color) {
  if (backBuffer_) backBuffer_->Fill(Color);
}

TCanvas& TDXDraw::Canvas() {
  if (!backBuffer_) throw EDXDrawError("The drawing surface is not initialized");
  return backBuffer_->Canvas();
}

void TDXDraw::Release() {
  if (backBuffer_) backBuffer_->Canvas().Release();
}

void TDXDraw::Flip() {
  if (!initialized_) return;
  // The canvas lets go of its selected face before the frame is shown.
  Release();
  SDL_Surface* Pixels = backBuffer_->Handle();
  if (!renderer_) {
    if (drawsOnWindow_) {
      if (SDL_UpdateWindowSurface(window_) == 0) return;
      // The window's size changed and its surface with it; the old one lives
      // until the next asking for the new one. The picture moves to a buffer
      // of its own, copied to the window from now on.
      SDL_Surface* Own =
          SDL_CreateRGBSurfaceWithFormat(0, Pixels->w, Pixels->h, 32, Pixels->format->format);
      // Without a buffer of its own the frame is dropped; the next Flip tries again.
      if (!Own) return;
      CopyPixels(Pixels, {0, 0, Pixels->w, Pixels->h}, Own, 0, 0);
      backBuffer_->Replace(Own);
      drawsOnWindow_ = false;
      Pixels = Own;
    }
    // Asking for the window's surface each flip gets one of the window's current size.
    if (SDL_Surface* Window = SDL_GetWindowSurface(window_)) {
      // Same layout means a raw row copy; otherwise SDL_BlitSurface converts the pixels.
      if (CopiesPlainly(Pixels, Window)) {
        CopyPixels(Pixels, {0, 0, Pixels->w, Pixels->h}, Window, 0, 0);
      } else {
        SDL_BlitSurface(Pixels, nullptr, Window, nullptr);
      }
      SDL_UpdateWindowSurface(window_);
    }
    return;
  }
  // Renderer path: the whole back buffer is uploaded, the target cleared to black, then the
  // texture is scaled to the logical size and presented.
  SDL_UpdateTexture(texture_, nullptr, Pixels->pixels, Pixels->pitch);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace zendrik
