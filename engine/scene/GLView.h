#pragma once
// The view: frame (window or surface) size and the design resolution mapped onto it.
// Hosts own the real window or surface; this object carries the geometry, and a host can
// install a factory so that create() opens its window.
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace qe {

// Frame-buffer format an application asks for.
struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
  int multisamplingCount = 0;
  bool operator==(const GLContextAttrs&) const = default;
};

enum class ResolutionPolicy {
  ExactFit,     // stretch both ways: visible size = design size, origin (0, 0)
  NoBorder,     // fill, crop the longer side
  ShowAll,      // fit, letter-box
  FixedHeight,
  FixedWidth,
};

class GLView : public Ref {
 public:
  using Factory = std::function<GLView*(const std::string& title, const Rect& rect, float zoom)>;
  // The host's window maker; null restores the plain (window-less) view.
  static void setFactory(Factory f);

  // A view for hosts that did not make one: a window titled `title` of rect's size.
  static GLView* createWithRect(const std::string& title, const Rect& rect, float frameZoom = 1.f);
  static GLView* create(const std::string& title, const Rect& rect, float frameZoom = 1.f) {
    return createWithRect(title, rect, frameZoom);
  }
  // A view over an existing surface of the given pixel size (phone, headless).
  static GLView* createWithFrameSize(const std::string& name, const Size& frame);

  bool init(const std::string& title, const Rect& rect, float zoom);

  const std::string& getViewName() const { return title_; }
  const Rect& getWindowRect() const { return windowRect_; }
  float getFrameZoomFactor() const { return zoom_; }

  virtual void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return frame_; }

  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  const Size& getDesignResolutionSize() const { return design_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // In design units.
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  // Frame pixels per design unit.
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Viewport of the design area in frame pixels (x, y from the bottom left).
  Rect getViewportRect() const;
  // Frame pixel (y down, as windows report it) to design point (y up).
  Vec2 frameToDesign(const Vec2& framePixel) const;

  // Hosts override these.
  virtual bool isOpenGLReady() const { return true; }
  virtual void swapBuffers() {}
  virtual void end() {}
  virtual bool windowShouldClose() const { return false; }

  static void setGLContextAttrs(const GLContextAttrs& a);
  static GLContextAttrs getGLContextAttrs();

  ~GLView() override;

  GLView() = default;

 protected:
  void updateScale();

 private:
  std::string title_;
  Rect windowRect_;
  float zoom_ = 1.f;
  Size frame_;
  Size design_{640, 960};
  ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
  float scaleX_ = 1.f, scaleY_ = 1.f;
  Rect viewport_;
};

}  // namespace qe
