#pragma once
// The modal dialog laid over a paused battle: home, resume and retry. Each button ends
// the engine's global pause; the dialog never starts it.
#include "engine/scene/Layer.h"

namespace qe {
class EventListenerTouchOneByOne;
}

class PauseGameDialogLayer : public qe::Layer {
 public:
  static PauseGameDialogLayer* create();
  bool init() override;
  void onEnter() override;

  // True only when the background, the three buttons and their menu were all made.
  bool setUpdateView();

  void homeMenuItemCallback(qe::Ref* sender);
  void resumeMenuItemCallback(qe::Ref* sender);
  void retyMenuItemCallback(qe::Ref* sender);

  qe::Size getWinSize() const;
  qe::Vec2 getWinOrigin() const;
  qe::Vec2 getWinCenter() const;

 private:
  qe::EventListenerTouchOneByOne* _touchListener = nullptr;  // held by the dispatcher
};
