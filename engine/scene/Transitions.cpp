#include "engine/scene/Transitions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneManager.h"

namespace qe {

namespace {

// Above everything the new scene submits, whatever global orders its nodes use.
constexpr float kOnTop = std::numeric_limits<float>::max();

template <class T>
T* make(float duration, Scene* scene) {
  return createWithInit<T>(duration, scene);
}

Size designSize() { return SceneManager::getInstance()->getVisibleSize(); }

// A quad of the design rectangle (x, y, w, h) showing the same rectangle of a snapshot.
// Snapshot textures come from a framebuffer: their first row is the bottom of the screen.
V3F_C4B_T2F_Quad snapshotQuad(Rect r, Size design, Color4B colour) {
  float u0 = r.getMinX() / design.width, u1 = r.getMaxX() / design.width;
  float v0 = r.getMinY() / design.height, v1 = r.getMaxY() / design.height;
  V3F_C4B_T2F_Quad q;
  q.tl = {{r.getMinX(), r.getMaxY(), 0}, colour, {u0, v1}};
  q.bl = {{r.getMinX(), r.getMinY(), 0}, colour, {u0, v0}};
  q.tr = {{r.getMaxX(), r.getMaxY(), 0}, colour, {u1, v1}};
  q.br = {{r.getMaxX(), r.getMinY(), 0}, colour, {u1, v0}};
  return q;
}

}  // namespace

// --- snapshot base ------------------------------------------------------------------------

bool TransitionWithSnapshot::snapshotOutScene(Renderer& renderer, const Mat4& transform, uint32_t flags) {
  Scene* out = getOutScene();
  if (!out || !renderer.getBackend()) return false;
  const Viewport& vp = renderer.getViewport();
  if (!target_ || target_->getWidth() != vp.width || target_->getHeight() != vp.height)
    target_ = RenderTarget::create(vp.width, vp.height);
  if (!target_) return false;
  renderer.renderToTarget(target_, renderer.getClearColor(), [&] { out->visit(renderer, transform, flags); });
  return true;
}

void TransitionWithSnapshot::cleanup() {
  target_.reset();  // a full-screen texture: give it back as soon as the transition ends
  quads_.clear();
  TransitionScene::cleanup();
}

// --- tiles ------------------------------------------------------------------------------

TransitionFadeTiles* TransitionFadeTiles::create(float duration, Scene* scene) {
  return make<TransitionFadeTiles>(duration, scene);
}

float TransitionFadeTiles::tileProgress(int column, int row, float progress) {
  // 0 for the top-right tile, 1 for the bottom-left one.
  float d = float((kColumns - 1 - column) + (kRows - 1 - row)) / float(kColumns - 1 + kRows - 1);
  // Tiles start one after another over the first 60% and each takes 40% to go.
  constexpr float kSpread = 0.6f, kEach = 0.4f;
  return std::clamp((progress - d * kSpread) / kEach, 0.0f, 1.0f);
}

void TransitionFadeTiles::drawScenes(Renderer& renderer, const Mat4& transform, uint32_t flags, float progress) {
  if (Scene* in = getInScene()) in->visit(renderer, transform, flags);
  if (progress >= 1 || !snapshotOutScene(renderer, transform, flags)) return;
  Size design = designSize();
  float tw = design.width / kColumns, th = design.height / kRows;
  quads_.clear();
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      float t = tileProgress(col, row, progress);
      if (t >= 1) continue;
      // The tile shrinks about its centre and fades as it goes; its texels stay its own.
      float s = 1 - t;
      float cx = (col + 0.5f) * tw, cy = (row + 0.5f) * th;
      Rect full(col * tw, row * th, tw, th);
      V3F_C4B_T2F_Quad q = snapshotQuad(full, design, Color4B(255, 255, 255, uint8_t(std::lround(255 * s))));
      for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
        v->vertices.x = cx + (v->vertices.x - cx) * s;
        v->vertices.y = cy + (v->vertices.y - cy) * s;
      }
      quads_.push_back(q);
    }
  if (quads_.empty()) return;
  command_.initQuads(kOnTop, target_->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, quads_.data(),
                     uint32_t(quads_.size()), transform);
  renderer.addCommand(&command_);
}

// --- cross-fade ---------------------------------------------------------------------------

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
  return make<TransitionCrossFade>(duration, scene);
}

void TransitionCrossFade::drawScenes(Renderer& renderer, const Mat4& transform, uint32_t flags, float progress) {
  if (Scene* in = getInScene()) in->visit(renderer, transform, flags);
  if (progress >= 1 || !snapshotOutScene(renderer, transform, flags)) return;
  Size design = designSize();
  uint8_t alpha = uint8_t(std::lround(255 * (1 - std::clamp(progress, 0.0f, 1.0f))));
  quads_.assign(1, snapshotQuad(Rect(0, 0, design.width, design.height), design, Color4B(255, 255, 255, alpha)));
  command_.initQuads(kOnTop, target_->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, quads_.data(), 1, transform);
  renderer.addCommand(&command_);
}

// --- zoom-flip ----------------------------------------------------------------------------

TransitionZoomFlip* TransitionZoomFlip::create(float duration, Scene* scene) {
  return make<TransitionZoomFlip>(duration, scene);
}

void TransitionZoomFlip::pose(float progress, bool& showIn, float& degrees, float& scale) {
  float p = std::clamp(progress, 0.0f, 1.0f);
  showIn = p >= 0.5f;
  float half = showIn ? (p - 0.5f) * 2 : p * 2;  // 0..1 within the half
  degrees = showIn ? -90 * (1 - half) : 90 * half;
  scale = showIn ? 0.5f + 0.5f * half : 1 - 0.5f * half;
}

void TransitionZoomFlip::drawScenes(Renderer& renderer, const Mat4& transform, uint32_t flags, float progress) {
  bool showIn = false;
  float degrees = 0, scale = 1;
  pose(progress, showIn, degrees, scale);
  Scene* scene = showIn ? getInScene() : getOutScene();
  if (!scene) return;
  // Turn and zoom about the centre of the screen, without touching the scene's own
  // transform (it may be animating, and dumps must show what the game set).
  Size design = designSize();
  float cx = design.width / 2, cy = design.height / 2;
  Mat4 pivot = Mat4::translation(cx, cy, 0) * Mat4::rotationY(degrees * 3.14159265f / 180) *
               Mat4::scaling(scale, scale, scale) * Mat4::translation(-cx, -cy, 0);
  scene->visit(renderer, transform * pivot, flags);
}

}  // namespace qe
