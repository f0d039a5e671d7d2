#pragma once
// The root of a screen. Its content size is the visible size; it ignores its anchor.
#include "engine/scene/Node.h"

namespace qe {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;

  Scene() = default;
};

}  // namespace qe
