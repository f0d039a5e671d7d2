#pragma once
// The records screen: the stored coins and upgrade levels, one row each.
#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace qe {
class Scene;
}

class Cj : public qe::Layer {
 public:
  static qe::Scene* createScene();
  static Cj* create();
  bool init() override;

  // "btn_back": back to the main menu.
  void outputBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);
  // One bitmap-font label per stored value, at the rows' heights of the layout.
  void screenData();
  static qe::Node* seekFromRootByName(qe::Node* node, const std::string& name);
};
