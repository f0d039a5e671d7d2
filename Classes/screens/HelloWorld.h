#pragma once
// The main menu: the first screen and the hub every front-end screen returns to.
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace qe {
class Scene;
}

class HelloWorld : public qe::Layer {
 public:
  static qe::Scene* createScene();
  static HelloWorld* create();
  bool init() override;

  // Click callbacks of "btn_lse" (craft selection) and "btn_help" (help overlay).
  void initMenu(qe::Node* root);

  void outputBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);  // "btn_play"
  void setBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);     // "btn_set"
  void exitBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);    // "btn_ext"
  void cjBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);      // "btn_cj"
  void upgradeOnclick(qe::Ref* sender, qe::ui::TouchEventType type);    // "btn_boss"
};
