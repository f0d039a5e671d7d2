#pragma once
// Craft selection: one page per player craft, arrows to turn the pages, and an enter
// button that stores the craft shown and opens the level selection.
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class Lselct : public qe::Layer {
 public:
  static constexpr int kPages = 3;
  static constexpr float kEnterFade = 0.2f;

  static Lselct* create();
  static qe::Scene* createScene();
  bool init() override;
  // Loads the layout and wires the arrows, the page counter and enter; false when the
  // layout or one of its named children is missing.
  bool initPageView();
};
