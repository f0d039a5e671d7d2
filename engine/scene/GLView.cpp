/*
 * Maps a fixed design resolution onto a frame of another size. A change of the frame or the design
 * size runs updateScale, which derives the scales and the viewport from the policy; the visible
 * area and the touch conversion are then computed from those stored values.
 */
#include "engine/scene/GLView.h"

#include <algorithm>

namespace qe {
namespace {
GLView::Factory& factory() {
  static GLView::Factory f;
  return f;
}
GLContextAttrs gAttrs;
}  // namespace

void GLView::setFactory(Factory f) { factory() = std::move(f); }

GLView* GLView::createWithRect(const std::string& title, const Rect& rect, float zoom) {
  // An installed factory takes over completely: its result is returned as it is, with no init or
  // autorelease here.
  if (factory()) return factory()(title, rect, zoom);
  auto* v = new GLView();
  if (!v->init(title, rect, zoom)) { delete v; return nullptr; }
  v->autorelease();
  return v;
}

GLView* GLView::createWithFrameSize(const std::string& name, const Size& frame) {
  auto* v = new GLView();
  if (!v->init(name, Rect(0, 0, frame.width, frame.height), 1.f)) { delete v; return nullptr; }
  v->autorelease();
  return v;
}

GLView::~GLView() = default;

bool GLView::init(const std::string& title, const Rect& rect, float zoom) {
  title_ = title;
  windowRect_ = rect;
  // A zoom of zero or less counts as 1. With 0.5, a 640x960 rect gives a 320x480 frame.
  zoom_ = zoom > 0 ? zoom : 1.f;
  frame_ = Size(rect.size.width * zoom_, rect.size.height * zoom_);
  updateScale();
  return true;
}

void GLView::setFrameSize(float w, float h) {
  frame_ = Size(w, h);
  updateScale();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
  if (w <= 0 || h <= 0) return;
  design_ = Size(w, h);
  policy_ = policy;
  updateScale();
}

// For a 640x960 design on a 1080x1920 frame the ratios are 1.6875 and 2. ShowAll takes 1.6875 and
// a 1080x1620 viewport starting at y 150; NoBorder takes 2 and a 1280x1920 viewport starting at x
// -100.
void GLView::updateScale() {
  if (frame_.width <= 0 || frame_.height <= 0 || design_.width <= 0 || design_.height <= 0) {
    scaleX_ = scaleY_ = 1;
    viewport_ = Rect(0, 0, frame_.width, frame_.height);
    return;
  }
  float sx = frame_.width / design_.width, sy = frame_.height / design_.height;
  switch (policy_) {
    case ResolutionPolicy::ExactFit: break;
    case ResolutionPolicy::NoBorder: sx = sy = std::max(sx, sy); break;
    case ResolutionPolicy::ShowAll: sx = sy = std::min(sx, sy); break;
    case ResolutionPolicy::FixedHeight: sx = sy; break;
    case ResolutionPolicy::FixedWidth: sy = sx; break;
  }
  // Stored before getVisibleSize is called, because that method divides by these members.
  scaleX_ = sx;
  scaleY_ = sy;
  Size used = getVisibleSize();
  float vw = design_.width * sx, vh = design_.height * sy;
  if (policy_ == ResolutionPolicy::FixedHeight || policy_ == ResolutionPolicy::FixedWidth) {
    vw = used.width * sx;
    vh = used.height * sy;
  }
  viewport_ = Rect((frame_.width - vw) / 2, (frame_.height - vh) / 2, vw, vh);
}

Size GLView::getVisibleSize() const {
  switch (policy_) {
    case ResolutionPolicy::NoBorder:
      return Size(std::min(design_.width, frame_.width / scaleX_), std::min(design_.height, frame_.height / scaleY_));
    case ResolutionPolicy::FixedHeight: return Size(frame_.width / scaleX_, design_.height);
    case ResolutionPolicy::FixedWidth: return Size(design_.width, frame_.height / scaleY_);
    default: return design_;
  }
}

// In the NoBorder example above, 540 of 640 units are visible across, so the origin is (50, 0).
Vec2 GLView::getVisibleOrigin() const {
  if (policy_ != ResolutionPolicy::NoBorder) return {};
  Size v = getVisibleSize();
  return Vec2((design_.width - v.width) / 2, (design_.height - v.height) / 2);
}

Rect GLView::getViewportRect() const { return viewport_; }

Vec2 GLView::frameToDesign(const Vec2& px) const {
  // Flips y first, as the viewport is measured from the bottom. In that same example, frame pixel
  // (0, 1920) becomes design point (50, 0).
  float upY = frame_.height - px.y;
  return Vec2((px.x - viewport_.origin.x) / scaleX_, (upY - viewport_.origin.y) / scaleY_);
}

void GLView::setGLContextAttrs(const GLContextAttrs& a) { gAttrs = a; }
GLContextAttrs GLView::getGLContextAttrs() { return gAttrs; }

}  // namespace qe
