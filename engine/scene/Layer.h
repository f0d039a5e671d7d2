#pragma once
// Layers: full-screen containers. LayerColor fills its content box with one colour.
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace qe {

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

  Layer() = default;
};

class LayerColor : public Layer {
 public:
  // Full screen (the visible size).
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  static LayerColor* create();
  bool init() override;
  virtual bool initWithColor(const Color4B& color, float width, float height);
  bool initWithColor(const Color4B& color);

  void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
  void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
  // Colour with the displayed opacity, for drawing.
  Color4B getDrawColor() const;

  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
  void dumpFields(JsonWriter& w) const override;

  LayerColor() = default;

 private:
  TrianglesCommand command_;
  V3F_C4B_T2F_Quad quad_{};
};

}  // namespace qe
