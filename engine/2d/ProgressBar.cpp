/*
 * Shows part of a sprite's picture according to a percentage, as a single quad cut out of the
 * sprite's own quad. Setters that affect the picture clamp or store their value and call refresh,
 * which works out the visible part in fractions of the picture and rebuilds quad_; draw only
 * submits the result. quad_ is a copy, so a later change to the sprite itself shows only after the
 * next refresh.
 */
#include "engine/2d/ProgressBar.h"

#include <algorithm>

#include "engine/2d/Quad.h"
#include "engine/base/JsonWriter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace qe {
namespace {
// Bilinear point of a quad: u along the bottom/top edges, v from bottom to top.
V3F_C4B_T2F lerpQuad(const V3F_C4B_T2F_Quad& q, float u, float v) {
  // Positions and texture coordinates are mixed with the same u and v, so the picture is cropped,
  // not squeezed. The vertex colour stays zero here; refresh sets it afterwards.
  auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
  V3F_C4B_T2F out{};
  float bx = mix(q.bl.vertices.x, q.br.vertices.x, u), tx = mix(q.tl.vertices.x, q.tr.vertices.x, u);
  float by = mix(q.bl.vertices.y, q.br.vertices.y, u), ty = mix(q.tl.vertices.y, q.tr.vertices.y, u);
  out.vertices = {mix(bx, tx, v), mix(by, ty, v), 0};
  float bu = mix(q.bl.texCoords.u, q.br.texCoords.u, u), tu = mix(q.tl.texCoords.u, q.tr.texCoords.u, u);
  float bv = mix(q.bl.texCoords.v, q.br.texCoords.v, u), tv = mix(q.tl.texCoords.v, q.tr.texCoords.v, u);
  out.texCoords = {mix(bu, tu, v), mix(bv, tv, v)};
  return out;
}
}  // namespace

ProgressBar* ProgressBar::create(Sprite* sprite) { return createWithInit<ProgressBar>(sprite); }

bool ProgressBar::init(Sprite* sprite) {
  if (!sprite || !Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setSprite(sprite);
  return true;
}

void ProgressBar::setSprite(Sprite* sprite) {
  sprite_ = sprite;
  // A null sprite keeps the old size, and draw then shows nothing.
  if (sprite) setContentSize(sprite->getContentSize());
  refresh();
}

void ProgressBar::setMidpoint(const Vec2& m) {
  midpoint_ = {std::clamp(m.x, 0.f, 1.f), std::clamp(m.y, 0.f, 1.f)};
  refresh();
}

void ProgressBar::setBarChangeRate(const Vec2& r) {
  rate_ = {std::clamp(r.x, 0.f, 1.f), std::clamp(r.y, 0.f, 1.f)};
  refresh();
}

void ProgressBar::setPercentage(float percentage) {
  float p = std::clamp(percentage, 0.f, 100.f);
  // Compared after clamping, so 120 on a full bar costs no rebuild.
  if (p == percentage_) return;
  percentage_ = p;
  refresh();
}

void ProgressBar::refresh() {
  float a = percentage_ / 100.f;
  // Half-extent of the visible part per axis: whole where the rate is 0, a where it is 1.
  Vec2 half((1 - rate_.x + a * rate_.x) / 2, (1 - rate_.y + a * rate_.y) / 2);
  Vec2 mid = midpoint_;
  if (reverse_) mid = Vec2(1 - mid.x, 1 - mid.y);
  // Example: 25 percent, rate (1, 0) and midpoint (0, 0.5) give x from -0.125 to 0.125, which
  // slides to 0 to 0.25, while y spans 0 to 1. The bar fills from the left.
  Vec2 lo = mid - half, hi = mid + half;
  // Slide the part back inside the picture when the midpoint sits near an edge.
  if (lo.x < 0) { hi.x -= lo.x; lo.x = 0; }
  // half is at most 0.5, so the span fits in the picture and sliding it off one edge cannot push
  // it past the other.
  if (hi.x > 1) { lo.x -= hi.x - 1; hi.x = 1; }
  if (lo.y < 0) { hi.y -= lo.y; lo.y = 0; }
  if (hi.y > 1) { lo.y -= hi.y - 1; hi.y = 1; }
  visible_ = Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
  if (!sprite_) return;
  const V3F_C4B_T2F_Quad& s = sprite_->getQuad();
  quad_.bl = lerpQuad(s, lo.x, lo.y);
  quad_.br = lerpQuad(s, hi.x, lo.y);
  quad_.tl = lerpQuad(s, lo.x, hi.y);
  quad_.tr = lerpQuad(s, hi.x, hi.y);
  quad::setColor(quad_, Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

// The colour is baked into quad_, so each of these four changes has to rebuild it or the old tint
// would stay.
void ProgressBar::setOpacity(uint8_t o) { Node::setOpacity(o); refresh(); }
void ProgressBar::setColor(const Color3B& c) { Node::setColor(c); refresh(); }
void ProgressBar::updateDisplayedOpacity(uint8_t p) { Node::updateDisplayedOpacity(p); refresh(); }
void ProgressBar::updateDisplayedColor(const Color3B& p) { Node::updateDisplayedColor(p); refresh(); }

void ProgressBar::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  if (!sprite_ || !sprite_->getTexture() || visible_.size.width <= 0 || visible_.size.height <= 0) return;
  Texture2D* tex = sprite_->getTexture();
  // Blending can be off only when neither the texture nor the node lets anything show through.
  BlendFunc blend = (!tex->hasAlpha() && getDisplayedOpacity() == 255) ? BlendFunc::DISABLE : tex->defaultBlendFunc();
  command_.initQuads(getGlobalZOrder(), tex, blend, &quad_, 1, transform);
  renderer.addCommand(&command_);
}

void ProgressBar::dumpFields(JsonWriter& w) const {
  w.field("percentage", percentage_);
  if (sprite_) {
    w.key("sprite").beginObject();
    sprite_->dumpFields(w);
    w.endObject();
  }
}

}  // namespace qe
