#pragma once
// A fading ribbon behind a moving point: the craft's engine trails. Each frame the node's
// position (in its parent's space) becomes a new point of the ribbon when it has moved at
// least the minimum segment; points fade out over the fade time. Storage is sized once
// from the fade time, so a running streak allocates nothing.
#include <string>
#include <vector>

#include "engine/render/RenderCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace qe {

class Texture2D;

class MotionStreak : public Node {
 public:
  // Null when the numbers make no ribbon (fade <= 0, stroke <= 0). Without its texture
  // (a file that cannot be loaded) the ribbon still follows and fades, and draws nothing.
  static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                              const std::string& textureFile);
  static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
  MotionStreak() = default;
  using Node::init;  // keep the base's init visible beside this overload
  bool init(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

  void setPosition(const Vec2& p) override;
  using Node::setPosition;
  // Forgets every point (the ribbon restarts at the next position).
  void reset();
  void tintWithColor(const Color3B& c) { setColor(c); }
  void setBlendAdditive(bool additive) { additive_ = additive; }
  bool isBlendAdditive() const { return additive_; }
  void setStroke(float s) { stroke_ = s; }
  float getStroke() const { return stroke_; }
  Texture2D* getTexture() const { return texture_.get(); }
  void setTexture(Texture2D* t);

  size_t getPointCount() const { return count_; }
  size_t getCapacity() const { return points_.size(); }
  // Points in the parent's space, oldest first.
  Vec2 getPoint(size_t i) const { return points_[i]; }
  float getPointLife(size_t i) const { return life_[i]; }

  void update(float dt) override;
  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
  void dumpFields(JsonWriter& w) const override;

 private:
  BlendFunc blend() const;
  float fade_ = 1, minSeg_ = 0, stroke_ = 1;
  bool additive_ = false, started_ = false;
  RefPtr<Texture2D> texture_;
  std::string textureFile_;
  std::vector<Vec2> points_;
  std::vector<float> life_;  // 1 when added, 0 when gone
  size_t count_ = 0;
  std::vector<V3F_C4B_T2F> verts_;
  std::vector<uint16_t> indices_;
  TrianglesCommand command_;
};

}  // namespace qe
