// The sprite engine as a component of the main window: it owns the tree's
// root and follows the display, drawing on its back buffer while it is
// initialised.
#pragma once

#include <memory>

#include "platform/DXDraw.h"
#include "platform/NotifyBinding.h"
#include "presentation/Sprite.h"
#include "support/Object.h"

namespace zendrik {

class TCustomDXSpriteEngine : public TObject {
 public:
  TCustomDXSpriteEngine();
  ~TCustomDXSpriteEngine() override;
  const char* ClassName() const override { return "TCustomDXSpriteEngine"; }

  TSpriteEngine& Engine() { return *engine_; }

  // The display followed: its initialisation gives the engine the back
  // buffer, its finalisation takes it away, its destruction clears this.
  TDXDraw* DXDraw() const { return dxDraw_.Get(); }
  void SetDXDraw(TDXDraw* Value);

  // One frame: FreeDead, then MoveSprites with the lag count; DrawSprites
  // later, once the background is drawn.
  void FreeDead() { engine_->FreeDeadSprites(); }
  void MoveSprites(int Elapsed) { engine_->Move(Elapsed); }
  // Only while the display is set and initialised.
  void DrawSprites();
  // Whether DrawSprites paints every pixel of the display: what was drawn
  // before it never shows.
  bool DrawsWholeSurface() const;

 private:
  void Notification(TDXDraw* Sender, TDXDrawNotifyType NotifyType);

  std::unique_ptr<TSpriteEngine> engine_;
  TNotifyBinding<TDXDraw, TDXDrawNotifyType> dxDraw_{
      this, [this](TDXDraw* Sender, TDXDrawNotifyType Type) { Notification(Sender, Type); }};
};

class TDXSpriteEngine : public TCustomDXSpriteEngine {
 public:
  const char* ClassName() const override { return "TDXSpriteEngine"; }
};

}  // namespace zendrik
