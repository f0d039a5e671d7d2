/*
 * Keeps a short history of the node's positions and draws it as a fading ribbon. init sizes the
 * buffers from the fade time and schedules update, which ages the stored points, closes the gaps
 * left by expired ones and may append the current position. draw then widens the live points into
 * pairs of vertices. points_ and life_ run in parallel, oldest first, and count_ says how much of
 * them is live.
 */
#include "engine/2d/MotionStreak.h"

#include <algorithm>
#include <cmath>

#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace qe {

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
  // Without its picture (the texture cache has named the file) the streak still follows
  // and fades, unseen.
  Texture2D* tex = TextureCache::getInstance()->addImage(textureFile);
  MotionStreak* s = create(fade, minSeg, stroke, color, tex);
  if (s && tex) s->textureFile_ = textureFile;
  return s;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
  return createWithInit<MotionStreak>(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::init(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
  // The negated comparisons also reject NaN. The limit of 60 seconds holds the capacity to 60 * 60
  // + 2 = 3602 points, whose 7204 vertices fit the 16-bit indices.
  if (!Node::init() || !(fade > 0) || !(stroke > 0) || fade > 60) return false;
  fade_ = fade;
  minSeg_ = minSeg < 0 ? 0 : minSeg;
  stroke_ = stroke;
  texture_ = texture;
  setColor(color);
  // One point a frame at 60 frames a second lives `fade` seconds.
  const size_t capacity = std::min<size_t>(size_t(fade * 60) + 2, 32767);
  points_.assign(capacity, Vec2());
  life_.assign(capacity, 0.f);
  verts_.assign(capacity * 2, V3F_C4B_T2F{});
  indices_.resize((capacity - 1) * 6);
  // Points i and i + 1 span one quad made of vertices 2i to 2i + 3. The pattern doesn't depend on
  // positions, so it is filled once and draw uses only the front part.
  for (size_t i = 0; i + 1 < capacity; ++i) {
    auto v = static_cast<uint16_t>(i * 2);
    uint16_t* idx = &indices_[i * 6];
    idx[0] = v; idx[1] = uint16_t(v + 1); idx[2] = uint16_t(v + 2);
    idx[3] = uint16_t(v + 2); idx[4] = uint16_t(v + 1); idx[5] = uint16_t(v + 3);
  }
  scheduleUpdate();
  return true;
}

void MotionStreak::setTexture(Texture2D* t) {
  if (t) texture_ = t;
}

void MotionStreak::setPosition(const Vec2& p) {
  // Until this is set update records nothing, so the ribbon doesn't start with a stretch from the
  // node's initial position.
  started_ = true;
  Node::setPosition(p);
}

void MotionStreak::reset() { count_ = 0; }

void MotionStreak::update(float dt) {
  if (!started_) return;
  // Life is a fraction of the fade time: with a fade of 0.5 s, a 0.1 s step takes 0.2 off.
  const float delta = dt / fade_;
  size_t kept = 0;
  for (size_t i = 0; i < count_; ++i) {
    life_[i] -= delta;
    if (life_[i] > 0) {
      points_[kept] = points_[i];
      life_[kept] = life_[i];
      ++kept;
    }
  }
  count_ = kept;
  const Vec2 head = getPosition();
  // The distance is measured from the newest stored point, not from the last frame, so slow
  // movement adds up until it reaches minSeg_. An empty ribbon takes the point at once.
  if (count_ == 0 || points_[count_ - 1].distance(head) >= minSeg_) {
    if (count_ == points_.size()) {
      // Full (frames shorter than 1/60 s): drop the oldest point.
      std::move(points_.begin() + 1, points_.end(), points_.begin());
      std::move(life_.begin() + 1, life_.end(), life_.begin());
      --count_;
    }
    points_[count_] = head;
    life_[count_] = 1;
    ++count_;
  }
}

BlendFunc MotionStreak::blend() const {
  const bool pre = texture_ && texture_->hasPremultipliedAlpha();
  BlendFactor src = pre ? BlendFactor::One : BlendFactor::SrcAlpha;
  return {src, additive_ ? BlendFactor::One : BlendFactor::OneMinusSrcAlpha};
}

void MotionStreak::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  if (count_ < 2 || !texture_) return;
  const Color3B c = getDisplayedColor();
  const float opacity = getDisplayedOpacity() / 255.f;
  const float half = stroke_ / 2;
  for (size_t i = 0; i < count_; ++i) {
    // The direction at a point runs from its previous to its next neighbour, which smooths the
    // bends; an end point stands in for its missing neighbour. For a direction of (1, 0) and a
    // stroke of 4, n is (0, 2).
    const Vec2 a = points_[i == 0 ? 0 : i - 1];
    const Vec2 b = points_[i + 1 < count_ ? i + 1 : i];
    Vec2 dir = (b - a).normalized();
    Vec2 n(-dir.y * half, dir.x * half);
    const Vec2 p = points_[i];
    const auto alpha = static_cast<uint8_t>(std::clamp(life_[i], 0.f, 1.f) * opacity * 255.f);
    const float v = count_ > 1 ? float(i) / float(count_ - 1) : 0;
    V3F_C4B_T2F& l = verts_[i * 2];
    V3F_C4B_T2F& r = verts_[i * 2 + 1];
    l.vertices = {p.x + n.x, p.y + n.y, 0};
    r.vertices = {p.x - n.x, p.y - n.y, 0};
    l.colors = r.colors = Color4B(c, alpha);
    l.texCoords = {0, v};
    r.texCoords = {1, v};
  }
  // Points are in the parent's space: draw with the parent's transform.
  const Mat4 parentWorld = transform * getNodeToParentTransform().inverse();
  // Only the live part is passed: 3 points give 6 vertices and 12 indices.
  TrianglesCommand::Triangles tri;
  tri.verts = verts_.data();
  tri.vertCount = uint32_t(count_ * 2);
  tri.indices = indices_.data();
  tri.indexCount = uint32_t((count_ - 1) * 6);
  command_.init(getGlobalZOrder(), texture_.get(), blend(), tri, parentWorld);
  renderer.addCommand(&command_);
}

void MotionStreak::dumpFields(JsonWriter& w) const {
  if (!textureFile_.empty()) w.field("texture", textureFile_);
  w.field("points", static_cast<int>(count_));
}

}  // namespace qe
