/*
 * Ties a sprite engine to a display through a notification binding. The display's initialisation
 * hands the engine its back surface, its finalisation takes the surface away, and its destruction
 * unbinds it. Drawing and the whole-surface test run only while a display is bound and
 * initialised.
 */
#include "presentation/DXSpriteEngine.h"

#include "platform/DXDraw.h"

namespace zendrik {

TCustomDXSpriteEngine::TCustomDXSpriteEngine() : engine_(std::make_unique<TSpriteEngine>()) {}

// Unbinding first means a display that outlives this component is no longer bound to it.
TCustomDXSpriteEngine::~TCustomDXSpriteEngine() { SetDXDraw(nullptr); }

void TCustomDXSpriteEngine::SetDXDraw(TDXDraw* Value) { dxDraw_.Bind(Value); }

void TCustomDXSpriteEngine::Notification(TDXDraw* Sender, TDXDrawNotifyType NotifyType) {
  switch (NotifyType) {
    case TDXDrawNotifyType::dxntDestroying:
      SetDXDraw(nullptr);
      break;
    case TDXDrawNotifyType::dxntInitialize:
      engine_->SetSurface(Sender->Surface());
      break;
    case TDXDrawNotifyType::dxntFinalize:
      engine_->SetSurface(nullptr);
      break;
    default:
      break;
  }
}

void TCustomDXSpriteEngine::DrawSprites() {
  if (DXDraw() && DXDraw()->Initialized()) engine_->DrawAll();
}

bool TCustomDXSpriteEngine::DrawsWholeSurface() const {
  return DXDraw() && DXDraw()->Initialized() && engine_->DrawCoversSurface();
}

}  // namespace zendrik
