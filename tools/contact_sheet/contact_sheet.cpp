// contact_sheet: the generated asset set as the engine draws it, on offscreen GL: every
// model with each of its textures as the game places it, every atlas frame with its
// name, the fonts and digit strips, and the plain images. Four 640 x 960 pages side by
// side in one PNG. Every cell must show something: an empty one (a model that does not
// load, a frame that is not in its atlas, a font that draws nothing) is named and the
// exit code is 1.
//
// usage: contact_sheet ASSET_DIR OUT.png
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/PlistReader.h"
#include "engine/base/Ref.h"
#include "engine/formats/Atlas.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "tools/assetgen/Placements.h"

namespace {

constexpr int kW = 640, kH = 960;
const qe::Color4F kBackground(0.16f, 0.17f, 0.2f, 1);

// A cell of a page: where it is (design space, origin bottom-left) and what it shows.
struct Cell {
  std::string what;
  qe::Rect rect;
};

class Page {
 public:
  Page() : scene_(qe::Scene::create()) {}
  qe::Scene* scene() const { return scene_.get(); }
  // Adds a node centred in the cell, with a caption under it when one is given.
  void add(qe::Node* node, const std::string& what, const qe::Rect& cell, const char* caption) {
    cells_.push_back({what, cell});
    if (node) {
      node->setPosition(cell.getMidX(), cell.getMidY() + (caption ? 14 : 0));
      scene_->addChild(node);
    }
    if (caption) {
      if (qe::Label* l = qe::Label::createWithBMFont("ui_text.fnt", caption, qe::TextHAlignment::CENTER)) {
        // Long frame names shrink further, so a caption never runs into its neighbour's.
        float k = cell.size.width < 150 ? 0.4f : 0.5f;
        float w = l->getContentSize().width;
        if (w > 0) k = std::min(k, (cell.size.width - 6) / w);
        l->setScale(k);
        l->setPosition(cell.getMidX(), cell.getMinY() + 16);
        l->setColor(qe::Color3B(200, 205, 215));
        scene_->addChild(l, 1);
      }
    }
  }
  const std::vector<Cell>& cells() const { return cells_; }

 private:
  qe::RefPtr<qe::Scene> scene_;
  std::vector<Cell> cells_;
};

qe::Rect gridCell(int index, int cols, int rows, float top = kH, float bottom = 0) {
  float w = float(kW) / cols, h = (top - bottom) / rows;
  int c = index % cols, r = index / cols;
  return qe::Rect(c * w, top - (r + 1) * h, w, h);
}

// Scales a 2D node down to fit its cell (never up: sizes on the sheet are the real ones
// unless they do not fit).
void fit(qe::Node* n, const qe::Rect& cell, float margin = 40) {
  qe::Size s = n->getContentSize();
  if (s.width <= 0 || s.height <= 0) return;
  float k = std::min({1.0f, (cell.size.width - 8) / s.width, (cell.size.height - margin) / s.height});
  n->setScale(k);
}

std::vector<std::string> atlasFrames(const std::string& plist) {
  std::vector<std::string> names;
  qe::ValueMap doc = qe::PlistReader::readDictionary(plist);
  auto it = doc.find(qe::atlas::kFrames);
  if (it == doc.end() || it->second.getType() != qe::Value::Type::Map) return names;
  for (const auto& [name, v] : it->second.asValueMap()) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

void buildModelPages(Page& a, Page& b) {
  // The first page holds the crafts, the second the rest. The two big ones share the top
  // row: the boss hull, and the loading screen's craft at its full size.
  int k = 0, grid = 0;
  for (const auto& m : gen::kModelViews) {
    qe::Sprite3D* s = qe::Sprite3D::create(m.model, m.texture);
    if (s) {
      s->setScale(m.place.scale);
      s->setRotation3D(qe::Vec3(m.place.rx, m.place.ry, m.place.rz));
    }
    std::string what = std::string(m.model) + " + " + m.texture;
    std::string caption = std::string(m.role) + "\n" + m.model + " " + m.texture;
    if (k < 9) {
      a.add(s, what, gridCell(k, 3, 3), caption.c_str());
    } else if (std::string(m.model) == "boss2.obj") {
      b.add(s, what, qe::Rect(0, kH - 380, kW * 2 / 3.f, 380), caption.c_str());
    } else if (std::string(m.role) == "loading") {
      b.add(s, what, qe::Rect(kW * 2 / 3.f, kH - 380, kW / 3.f, 380), caption.c_str());
    } else {
      b.add(s, what, gridCell(grid++, 3, 3, kH - 380), caption.c_str());
    }
    ++k;
  }
}

void buildAtlasPage(Page& p) {
  std::vector<std::pair<std::string, std::string>> frames;
  for (const char* plist : {"Particle.plist", "LPlist.plist"}) {
    if (!qe::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist))
      p.add(nullptr, plist, qe::Rect(0, 0, 1, 1), nullptr);
    for (auto& f : atlasFrames(plist)) frames.emplace_back(plist, f);
  }
  const int cols = 6, rows = int(frames.size() + cols - 1) / cols;
  for (size_t i = 0; i < frames.size(); ++i) {
    qe::Rect cell = gridCell(int(i), cols, rows);
    qe::Sprite* s = qe::Sprite::createWithSpriteFrameName(frames[i].second);
    if (s) fit(s, cell);
    p.add(s, frames[i].first + ": " + frames[i].second, cell, frames[i].second.c_str());
  }
}

void buildTextPage(Page& p) {
  struct Text { const char* font; const char* text; };
  const Text texts[] = {
      {"num.fnt", "0123456789%"}, {"gameover_score_num.fnt", "0123456789"},
      {"ui_title.fnt", "PLAY  RECORDS  UPGRADES"}, {"ui_text.fnt", "Drag anywhere to steer. 0-9 %/:"},
  };
  float y = kH;
  for (const auto& t : texts) {
    qe::Rect cell(0, y - 70, kW, 70);
    qe::Label* l = qe::Label::createWithBMFont(t.font, t.text, qe::TextHAlignment::CENTER);
    if (l) fit(l, cell);
    p.add(l, t.font, cell, t.font);
    y -= 70;
  }
  // The digit strip as the HUD (23 x 25 cells) and the shop (23 x 28) read it.
  for (int h : {25, 28}) {
    qe::Rect cell(0, y - 50, kW / 2.f, 50);
    if (h == 28) cell.origin.x = kW / 2.f;
    qe::LabelAtlas* l = qe::LabelAtlas::create("0123456789", "score_right_top.png", 23, h, '0');
    if (l) l->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
    p.add(l, "score_right_top.png 23x" + std::to_string(h), cell, h == 25 ? "HUD digits" : "shop digits");
  }
  y -= 50;
  const char* images[] = {"pause/pause_button.png", "bullets.png", "Ebul.png", "streak.png",
                          "soundon1_cover.png", "soundon2_cover.png", "btn_back.png", "btn_back_press.png",
                          "page_mark1.png", "page_mark2.png", "card_1.png", "card_2.png", "card_3.png",
                          "res/back_peek1.png", "res/bgmuohu_menu.jpg", "selectLevelBg.png",
                          "gameBackground.jpg", "groundLevel.jpg", "b01.png", "mtbuu.JPG"};
  const int n = int(std::size(images)), cols = 5;
  for (int i = 0; i < n; ++i) {
    qe::Rect cell = gridCell(i, cols, (n + cols - 1) / cols, y);
    qe::Sprite* s = qe::Sprite::create(images[i]);
    if (s) fit(s, cell);
    p.add(s, images[i], cell, images[i]);
  }
}

// Renders the page and checks each cell: some pixel in it must differ from the background.
bool renderPage(Page& p, qe::PixelBuffer& out, std::vector<std::string>& empty) {
  qe::Renderer* r = qe::Renderer::getInstance();
  r->setClearColor(kBackground);
  r->beginFrame(qe::Viewport{0, 0, kW, kH}, qe::Camera::forDesign(qe::Size(kW, kH)));
  p.scene()->visit(*r, qe::Mat4{}, 0);
  r->render();
  bool ok = r->readPixels(out);
  r->endFrame();
  if (!ok) return false;
  qe::Color4B bg(uint8_t(kBackground.r * 255 + 0.5f), uint8_t(kBackground.g * 255 + 0.5f),
                 uint8_t(kBackground.b * 255 + 0.5f), 255);
  for (const auto& c : p.cells()) {
    // Above the caption strip, so a caption alone does not count.
    int x0 = int(c.rect.getMinX()) + 2, x1 = int(c.rect.getMaxX()) - 2;
    int y0 = int(c.rect.getMinY()) + 34, y1 = int(c.rect.getMaxY()) - 2;
    int differing = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        qe::Color4B px = out.atBottomUp(x, y);
        if (std::abs(px.r - bg.r) + std::abs(px.g - bg.g) + std::abs(px.b - bg.b) > 12) ++differing;
      }
    if (differing < 20) empty.push_back(c.what);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: contact_sheet ASSET_DIR OUT.png\n");
    return 2;
  }
  if (!std::getenv("EGL_PLATFORM")) setenv("EGL_PLATFORM", "surfaceless", 0);
  auto gl = qe::EglOffscreenContext::create(kW, kH);
  if (!gl) {
    std::fprintf(stderr, "contact_sheet: no offscreen GL context\n");
    return 3;
  }
  qe::Renderer::getInstance()->setBackend(gl->makeBackend());
  // Absolute: resolved names are read again through the same root.
  std::error_code ec;
  qe::FileUtils::getInstance()->setAssetRoot(std::filesystem::absolute(argv[1], ec).string());
  qe::FileUtils::getInstance()->setSearchPaths({"res"});

  std::vector<std::string> empty;
  std::vector<uint8_t> sheet;
  const int pages = 4;
  {
    Page models1, models2, atlases, texts;
    buildModelPages(models1, models2);
    buildAtlasPage(atlases);
    buildTextPage(texts);
    Page* all[pages] = {&models1, &models2, &atlases, &texts};
    sheet.assign(size_t(kW) * pages * kH * 4, 0);
    for (int i = 0; i < pages; ++i) {
      qe::PixelBuffer px;
      if (!renderPage(*all[i], px, empty) || px.width != kW || px.height != kH) {
        std::fprintf(stderr, "contact_sheet: page %d could not be read back\n", i + 1);
        return 3;
      }
      for (int y = 0; y < kH; ++y)
        std::copy_n(&px.rgba[size_t(y) * kW * 4], kW * 4, &sheet[(size_t(y) * kW * pages + size_t(i) * kW) * 4]);
    }
  }
  // No frame loop: the pool of created nodes is emptied by hand.
  qe::AutoreleasePool::current().drain();
  qe::SpriteFrameCache::destroyInstance();
  qe::Renderer::getInstance()->setBackend(nullptr);
  if (!qe::writePng(argv[2], kW * pages, kH, sheet.data())) {
    std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[2]);
    return 3;
  }
  std::printf("contact_sheet: %s (%d pages)\n", argv[2], pages);
  for (const auto& e : empty) std::fprintf(stderr, "contact_sheet: nothing drawn for %s\n", e.c_str());
  return empty.empty() ? 0 : 1;
}
