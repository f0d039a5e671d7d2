#pragma once
// A container with an optional background colour and picture. A clipping container
// shows its children only inside its content box (an axis-aligned screen box), and
// children outside that box take no touches. Children with a global z-order of their own
// are drawn outside the clip.
#include <string>

#include "engine/render/RenderCommand.h"
#include "engine/ui/WidgetBase.h"

namespace qe::ui {

class Layout : public Widget {
 public:
  static Layout* create();
  Layout() = default;
  bool init() override;
  void setClippingEnabled(bool clip) { clipping_ = clip; }
  bool isClippingEnabled() const { return clipping_; }
  void setBackGroundColor(const Color4B& c);
  void removeBackGroundColor() { hasColour_ = false; }
  // Stretched over the content box; false when the picture cannot be loaded.
  bool setBackGroundImage(const std::string& image, TextureResType type = TextureResType::LOCAL);
  void setContentSize(const Size& s) override;
  void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

 private:
  void refreshColourQuad();
  bool clipping_ = false;
  Mat4 clipTransform_;
  CustomCommand clipBegin_, clipEnd_;
  bool hasColour_ = false;
  Color4B colour_;
  Sprite* background_ = nullptr;
  V3F_C4B_T2F_Quad quad_{};
  TrianglesCommand command_;
};
using Panel = Layout;

}  // namespace qe::ui
