#pragma once
// A bar that shows part of a sprite's picture: the hit-point bar of the battle HUD. The
// visible part grows from the midpoint along the axes the change rate selects; a
// ProgressFromTo action drives it through qe::PercentageTarget.
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionProgress.h"

namespace qe {

class ProgressBar : public Node, public PercentageTarget {
 public:
  enum class Type { BAR };

  // Null for a null sprite. The bar starts at 0 %, type BAR, midpoint (0.5, 0.5), rate (1, 1).
  static ProgressBar* create(Sprite* sprite);
  ProgressBar() = default;
  using Node::init;  // keep the base's init visible beside this overload
  bool init(Sprite* sprite);

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_.get(); }
  void setType(Type t) { type_ = t; refresh(); }
  Type getType() const { return type_; }
  // Where the visible part starts (0..1 in the picture, clamped).
  void setMidpoint(const Vec2& m);
  const Vec2& getMidpoint() const { return midpoint_; }
  // Per axis, 1: the part grows along it with the percentage; 0: always whole.
  void setBarChangeRate(const Vec2& r);
  const Vec2& getBarChangeRate() const { return rate_; }
  // 0..100, clamped.
  void setPercentage(float percentage) override;
  float getPercentage() const override { return percentage_; }
  void setReverseDirection(bool r) { reverse_ = r; refresh(); }
  bool isReverseDirection() const { return reverse_; }

  // The part drawn, in the picture's normalised space (0..1, y up).
  Rect getVisibleFraction() const { return visible_; }

  void setOpacity(uint8_t o) override;
  void setColor(const Color3B& c) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
  void dumpFields(JsonWriter& w) const override;

 private:
  void refresh();
  RefPtr<Sprite> sprite_;
  Type type_ = Type::BAR;
  Vec2 midpoint_{0.5f, 0.5f}, rate_{1, 1};
  float percentage_ = 0;
  bool reverse_ = false;
  Rect visible_;
  V3F_C4B_T2F_Quad quad_{};
  TrianglesCommand command_;
};

}  // namespace qe
