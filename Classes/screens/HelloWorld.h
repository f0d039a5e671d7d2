#pragma once
// The main menu: the first screen and the hub every front-end screen returns to.
#include <string>
#include <vector>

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

  // A battle lets the menus' textures go. A way back that knows a moment ahead starts
  // loading, in the background, the pictures the main menu drew when it was last built, so
  // that it finds them ready; anything not loaded by then the menu loads as it is built.
  // Does nothing before a main menu was built in this run.
  static void preloadPictures();

 private:
  static std::vector<std::string> s_pictures;
};
