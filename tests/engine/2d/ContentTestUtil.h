#pragma once
// Fixtures for the 2D-node and UI tests: a temporary asset folder that tests fill with
// pictures, atlases, fonts and maps made on the spot, a running scene, and either the
// recording null renderer or real GL offscreen.
#include <fstream>
#include <string>
#include <vector>

#include "../render/RenderTestUtil.h"
#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace ct {

// RGBA pixels, rows top to bottom like the files.
struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int w_, int h_, qe::Color4B fill = {0, 0, 0, 0}) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4) {
    rect(0, 0, w, h, fill);
  }
  void rect(int x, int y, int rw, int rh, qe::Color4B c) {
    for (int yy = y; yy < y + rh; ++yy)
      for (int xx = x; xx < x + rw; ++xx) {
        uint8_t* p = &px[(size_t(yy) * size_t(w) + size_t(xx)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
  }
  bool save(const std::string& path) const { return qe::writePng(path, w, h, px.data()); }
};

template <class Base>
class ContentFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    auto* fu = qe::FileUtils::getInstance();
    fu->setAssetRoot(dir.path);
    fu->setSearchPaths({});
    qe::Random::seed(7);
    auto* sm = qe::SceneManager::getInstance();
    sm->setRenderer(this->renderer());
    sm->runWithScene(qe::Scene::create());
    sm->applyPendingScene();
  }
  void TearDown() override {
    qe::SceneManager::destroyInstance();
    qe::SpriteFrameCache::destroyInstance();
    qe::Label::purgeFontCache();
    qe::TextureCache::getInstance()->removeAll();
    qe::FileUtils::destroyInstance();
    Base::TearDown();
  }
  qe::Scene* scene() const { return qe::SceneManager::getInstance()->getRunningScene(); }
  qe::EventDispatcher* dispatcher() const { return qe::SceneManager::getInstance()->getEventDispatcher(); }
  void step(int frames = 1, float dt = 1.0f / 60) {
    for (int i = 0; i < frames; ++i) qe::SceneManager::getInstance()->step(dt);
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir.file(name), std::ios::binary) << text;
  }
  static std::string dump(const qe::Node* n) {
    qe::JsonWriter w;
    n->dump(w);
    return w.str();
  }
  rt::TempDir dir;
  rt::LogCapture log;
};

using NullContentTest = ContentFixture<rt::NullRenderTest>;

class GlContentTest : public ContentFixture<rt::GlRenderTest> {
 protected:
  // Draws the running scene on a black frame and reads it back.
  qe::PixelBuffer renderScene() {
    auto* r = renderer();
    rt::beginDesignFrame(r);
    scene()->visit(*r, qe::Mat4{}, 0);
    r->render();
    qe::PixelBuffer px = frame();
    r->endFrame();
    return px;
  }
};

// A bitmap font whose glyph i is a solid cell of 8 x 10 pixels at x = 10 i on a 64 x 16
// page, advance 10, so each glyph's pixels and place are easy to predict.
inline std::string cellFont(const std::string& page, const std::string& chars) {
  std::string s = "info face=\"cells\" size=10\ncommon lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1\n";
  s += "page id=0 file=\"" + page + "\"\nchars count=" + std::to_string(chars.size()) + "\n";
  for (size_t i = 0; i < chars.size(); ++i)
    s += "char id=" + std::to_string(int(static_cast<unsigned char>(chars[i]))) + " x=" + std::to_string(10 * i) +
         " y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n";
  return s;
}

}  // namespace ct
