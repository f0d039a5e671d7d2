// The generated asset set, file by file, through the engine's own loaders: every name the
// game opens exists with its exact case and loads into what the game expects of it.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/2d/BMFontParser.h"
#include "engine/2d/Label.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/TMXParser.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/render/Mesh.h"
#include "engine/3d/MeshLoader.h"
#include "engine/3d/Sprite3D.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Image.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

namespace fs = std::filesystem;
using qe::RefPtr;

namespace {

const std::string kAssets = QARVO_ASSET_DIR;

class AssetSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qe::FileUtils::getInstance()->setAssetRoot(kAssets);
    qe::FileUtils::getInstance()->setSearchPaths({"res"});
    qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
  }
  void TearDown() override {
    // No frame runs here, so the pool of created objects is emptied by hand.
    qe::AutoreleasePool::current().drain();
    qe::SpriteFrameCache::destroyInstance();
    qe::MeshLoader::purgeCache();
    qe::Renderer::getInstance()->setBackend(nullptr);
  }
  // The file as written on disk: exact case, no look-up through search paths.
  static bool exists(const std::string& name) { return fs::is_regular_file(kAssets + "/" + name); }
  static qe::Image decode(const std::string& name) {
    qe::Image img;
    std::string error;
    EXPECT_TRUE(img.initWithFile(name, error)) << error;
    return img;
  }
};

// Share of pixels with alpha at least `minAlpha` in a rectangle (top-left origin).
double coverage(const qe::Image& img, int x, int y, int w, int h, int minAlpha = 128) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += img.rgba()[(size_t(j) * img.width() + i) * 4 + 3] >= minAlpha;
  return double(n) / (w * h);
}

TEST_F(AssetSetTest, TexturesAndImagesDecode) {
  const char* files[] = {
      // model skins
      "Fuse_B.jpg", "planeG.jpg", "11hao.jpg", "Fuselage.jpg", "Fusela1.jpg", "mttop.JPG", "tortoise.png",
      "PolyShipPaint.JPG", "BANDERA.JPG", "boss.png", "daodan0.png", "coin2.jpg", "footbal.png", "pao.jpg",
      "paotop.jpg",
      // loaded in the background by the loading screen; the ground maps use them
      "groundLevel.jpg", "b01.png", "mtbuu.JPG",
      // plain images
      "pause/pause_button.png", "score_right_top.png", "bullets.png", "Ebul.png", "streak.png",
      "res/bgmuohu_menu.jpg", "res/back_peek1.png", "soundon1_cover.png", "soundon2_cover.png",
      "selectLevelBg.png", "gameBackground.jpg", "btn_back.png", "btn_back_press.png", "page_mark1.png",
      "page_mark2.png", "card_1.png", "card_2.png", "card_3.png",
      // atlas pages
      "LPlist.png", "Particle.png"};
  for (const char* f : files) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(exists(f));
    qe::Image img = decode(f);
    EXPECT_GE(img.width(), 4);
    EXPECT_GE(img.height(), 4);
  }

  // The digit strip is read in 23 x 25 cells by the HUD and 23 x 28 by the shop: ten
  // digits side by side, each with ink in the part both readings share.
  qe::Image digits = decode("score_right_top.png");
  ASSERT_EQ(digits.width(), 230);
  ASSERT_GE(digits.height(), 28);
  for (int d = 0; d < 10; ++d) EXPECT_GT(coverage(digits, d * 23 + 2, 2, 19, 21), 0.1) << "digit " << d;
  for (int h : {25, 28}) {
    RefPtr<qe::LabelAtlas> l = qe::LabelAtlas::create("0123456789", "score_right_top.png", 23, h, '0');
    ASSERT_NE(l, nullptr) << h;
    EXPECT_FLOAT_EQ(l->getContentSize().width, 230) << h;
  }

  // The two shots are cut out of the bullet sheet at fixed rectangles.
  qe::Image shots = decode("bullets.png");
  ASSERT_GE(shots.width(), 90);
  ASSERT_GE(shots.height(), 124);
  EXPECT_GT(coverage(shots, 54, 57, 36, 67, 64), 0.15) << "player shot";
  EXPECT_GT(coverage(shots, 5, 8, 24, 32, 64), 0.15) << "turret shot";
}

// Every model with the scale and 3D rotation the game gives it: a mesh with normals and
// texture coordinates whose on-screen footprint is the size the game's hit tests assume.
TEST_F(AssetSetTest, ModelsHaveNormalsTexCoordsAndTheirOnScreenSize) {
  struct Case {
    const char* model;
    const char* texture;
    float scale, rx, ry, rz;
    float width, height;  // expected footprint in design pixels, within 12 % (0: not fixed)
  };
  const Case cases[] = {
      {"1.c3b", "Fuse_B.jpg", 0.8f, 90, 180, 0, 150, 130},
      {"1.c3b", "planeG.jpg", 0.8f, 90, 180, 0, 150, 130},
      {"11.c3b", "11hao.jpg", 3.8f, 190, 177, 0, 150, 130},
      {"3.obj", "Fuselage.jpg", 3, 180, 180, 180, 70, 0},
      {"3.obj", "Fusela1.jpg", 3, 180, 180, 180, 70, 0},
      {"2.obj", "mttop.JPG", 1.5f, 0, 180, 0, 96, 0},
      {"2.obj", "tortoise.png", 1.5f, 0, 180, 0, 96, 0},
      {"8.obj", "Fuse_B.jpg", 0.3f, 180, 180, 0, 100, 0},
      {"8.obj", "planeG.jpg", 0.3f, 180, 180, 0, 100, 0},
      {"4hao.obj", "PolyShipPaint.JPG", 1, 180, 180, 90, 150, 120},
      {"boss2.obj", "BANDERA.JPG", 1, 180, 180, 0, 330, 280},
      {"bossCannon.c3b", "boss.png", 10, 0, 0, 0, 30, 0},
      {"daodan0.obj", "daodan0.png", 0.13f, 0, 0, 0, 0, 62},
      {"coin2.obj", "coin2.jpg", 0.5f, 270, 80, 180, 52, 52},
      {"coin2.obj", "tortoise.png", 0.5f, 270, 80, 180, 52, 52},
      {"footbal.c3b", "footbal.png", 0.4f, 270, 80, 180, 50, 50},
      {"paodi.obj", "pao.jpg", 0.5f, 90, 0, 0, 88, 88},
      {"pao1.obj", "paotop.jpg", 0.5f, 90, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " + " + c.texture);
    ASSERT_TRUE(exists(c.model));
    RefPtr<qe::Sprite3D> s = qe::Sprite3D::create(c.model, c.texture);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->getTexture(), nullptr);
    qe::Mesh* m = s->getMesh();
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->getIndexCount(), 0);
    EXPECT_TRUE(m->hasAttrib(qe::VertexAttribKind::Normal));
    ASSERT_TRUE(m->hasAttrib(qe::VertexAttribKind::TexCoord));

    s->setScale(c.scale);
    s->setRotation3D(qe::Vec3(c.rx, c.ry, c.rz));
    const qe::Mat4& t = s->getNodeToParentTransform();
    const auto& v = m->getVertexData();
    size_t stride = size_t(m->getVertexSizeInBytes()) / sizeof(float);
    size_t uv = size_t(m->getAttribOffset(qe::VertexAttribKind::TexCoord)) / sizeof(float);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    bool uvInRange = true;
    for (size_t i = 0; i + stride <= v.size(); i += stride) {
      qe::Vec3 p = t.transformPoint(qe::Vec3(v[i], v[i + 1], v[i + 2]));
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      uvInRange = uvInRange && v[i + uv] >= -0.01f && v[i + uv] <= 1.01f && v[i + uv + 1] >= -0.01f &&
                  v[i + uv + 1] <= 1.01f;
    }
    EXPECT_TRUE(uvInRange);
    if (c.width > 0) {
      EXPECT_NEAR(x1 - x0, c.width, c.width * 0.12f);
    }
    if (c.height > 0) {
      EXPECT_NEAR(y1 - y0, c.height, c.height * 0.12f);
    }
    // Whatever its size, it fits the screen and is more than a speck.
    EXPECT_GT(std::max(x1 - x0, y1 - y0), 20);
    EXPECT_LT(std::max(x1 - x0, y1 - y0), 400);
  }
}

TEST_F(AssetSetTest, AtlasesHoldEveryFrameTheGameAsksFor) {
  auto* cache = qe::SpriteFrameCache::getInstance();
  ASSERT_TRUE(exists("Particle.plist"));
  ASSERT_TRUE(exists("LPlist.plist"));
  ASSERT_TRUE(cache->addSpriteFramesWithFile("Particle.plist"));
  ASSERT_TRUE(cache->addSpriteFramesWithFile("LPlist.plist", "LPlist.png"));
  const char* frames[] = {
      "bann.png", "hhp.jpg",  // HUD
      "engine.jpg", "engine2.jpg", "tanke.png", "paoguan.png", "flash.png", "power.png", "c2.png", "c4.png",
      "toonSmoke.png", "toonFlare.png", "toonGlow.png", "toonFlare2.png",  // battle
      "pause_bg.png", "btn_home_up.png", "btn_home_down.png", "btn_resume_up.png", "btn_resume_down.png",
      "btn_rety_up.png", "btn_retry_down.png",  // pause dialog
      "blue1_menu.png", "blue2_menu.png", "star_menu.png", "star1_menu.png", "gk1.png", "gk.png", "end.png",
      "guanka.png", "gameover_score.png",  // result screens
      "loading_bk.png", "loading_progress_bk.png", "loading_progress_thumb.png"};  // loading screen
  for (const char* f : frames) {
    SCOPED_TRACE(f);
    qe::SpriteFrame* sf = cache->getSpriteFrameByName(f);
    ASSERT_NE(sf, nullptr);
    EXPECT_NE(sf->getTexture(), nullptr);  // its page is there: a missing one would still give the frame
    EXPECT_GT(sf->getRect().size.width, 0);
    EXPECT_GT(sf->getRect().size.height, 0);
  }
}

std::string property(const qe::ValueMap& m, const char* key) {
  auto it = m.find(key);
  return it == m.end() ? "" : it->second.asString();
}

TEST_F(AssetSetTest, GroundMapsPlaceAllThreeTurretTypesOverThousandsOfPixels) {
  std::set<std::string> typesSeen;
  for (int i = 0; i < 5; ++i) {
    std::string file = "tim" + std::to_string(i) + ".tmx";
    SCOPED_TRACE(file);
    ASSERT_TRUE(exists(file));
    RefPtr<qe::TMXTiledMap> map = qe::TMXTiledMap::create(file);
    ASSERT_NE(map, nullptr);
    EXPECT_GE(map->getLayerCount(), 1u);
    float height = map->getMapSize().height * map->getTileSize().height;
    // 30 px/s for up to five minutes of battle.
    EXPECT_GE(height, 3000);
    EXPECT_GE(map->getMapSize().width * map->getTileSize().width, 640);
    qe::TMXObjectGroup* enemies = map->getObjectGroup("enemy");
    ASSERT_NE(enemies, nullptr);
    ASSERT_GE(enemies->getObjects().size(), 5u);
    float lo = 1e9f, hi = -1e9f;
    for (const auto& o : enemies->getObjects()) {
      const qe::ValueMap& obj = o.asValueMap();
      EXPECT_EQ(property(obj, "name"), "enemy");
      std::string type = property(obj, "type");
      EXPECT_TRUE(type == "tank" || type == "htank" || type == "vtank") << type;
      typesSeen.insert(type);
      float y = obj.at("y").asFloat();
      lo = std::min(lo, y), hi = std::max(hi, y);
    }
    EXPECT_GE(hi - lo, 2000) << "turrets spread over the map's height";
  }
  EXPECT_EQ(typesSeen, (std::set<std::string>{"tank", "htank", "vtank"}));

  // The fast layer flies over the ground: mostly see-through, so it cannot hide it.
  ASSERT_TRUE(exists("level01.tmx"));
  RefPtr<qe::TMXTiledMap> clouds = qe::TMXTiledMap::create("level01.tmx");
  ASSERT_NE(clouds, nullptr);
  EXPECT_GE(clouds->getMapSize().height * clouds->getTileSize().height, 960);
  qe::Image sheet = decode("level01_clouds.png");
  ASSERT_GT(sheet.width(), 0);
  double opaque = coverage(sheet, 0, 0, sheet.width(), sheet.height(), 200);
  EXPECT_LT(opaque, 0.25);
  EXPECT_GT(coverage(sheet, 0, 0, sheet.width(), sheet.height(), 8), 0.02) << "something to see";
}

// Wherever two terrain tiles meet in a ground map, the texture runs on across the join as it
// does between two pixel columns inside a tile: no tile shows up as a patch of its own. And
// since the ground scrolls by half pixels, where the filter reads half a texel past a tile's
// edge, the texel just outside every tile used is a copy of the edge inside it.
TEST_F(AssetSetTest, GroundTilesJoinWithoutSeams) {
  std::map<std::string, qe::Image> sheets;
  for (int i = 0; i < 5; ++i) {
    std::string file = "tim" + std::to_string(i) + ".tmx";
    SCOPED_TRACE(file);
    qe::TMXParseResult parsed = qe::parseTMX(qe::FileUtils::getInstance()->getStringFromFile(file), file);
    ASSERT_TRUE(parsed.map) << parsed.error;
    const qe::TMXMapInfo& map = *parsed.map;
    ASSERT_FALSE(map.layers.empty());
    const qe::TMXLayerInfo& ground = map.layers.front();  // the terrain, drawn first
    const qe::TMXTilesetInfo* set = nullptr;
    for (const auto& t : map.tilesets)
      if (ground.gids.front() >= t.firstGid && (!set || t.firstGid > set->firstGid)) set = &t;
    ASSERT_NE(set, nullptr);
    if (!sheets.count(set->imageSource)) sheets[set->imageSource] = decode(set->imageSource);
    const qe::Image& img = sheets[set->imageSource];
    const int tw = int(set->tileSize.width), th = int(set->tileSize.height);
    auto px = [&](uint32_t gid, int x, int y) {
      qe::Rect r = set->rectForGid(gid & qe::kTMXGidMask);
      return img.rgba().data() + (size_t(int(r.origin.y) + y) * img.width() + int(r.origin.x) + x) * 4;
    };
    auto diff = [](const uint8_t* a, const uint8_t* b) {
      return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    // For each kind of join (which tile meets which, side by side or one above the other):
    // the mean colour step between the two pixels across it and, for scale, between the
    // last two pixels on either side of it.
    struct Join { double across = 0, inside = 0; long n = 0; };
    std::map<std::tuple<uint32_t, uint32_t, bool>, Join> joins;
    auto at = [&](int c, int r) { return ground.gids[size_t(r) * ground.width + c]; };
    for (int r = 0; r < ground.height; ++r)
      for (int c = 0; c < ground.width; ++c) {
        uint32_t a = at(c, r);
        if (c + 1 < ground.width) {
          uint32_t b = at(c + 1, r);
          Join& j = joins[{a, b, true}];
          if (j.n) continue;
          for (int y = 0; y < th; ++y, ++j.n) {
            j.across += diff(px(a, tw - 1, y), px(b, 0, y));
            j.inside += 0.5 * (diff(px(a, tw - 2, y), px(a, tw - 1, y)) + diff(px(b, 0, y), px(b, 1, y)));
          }
        }
        if (r + 1 < ground.height) {
          uint32_t b = at(c, r + 1);
          Join& j = joins[{a, b, false}];
          if (j.n) continue;
          for (int x = 0; x < tw; ++x, ++j.n) {
            j.across += diff(px(a, x, th - 1), px(b, x, 0));
            j.inside += 0.5 * (diff(px(a, x, th - 2), px(a, x, th - 1)) + diff(px(b, x, 0), px(b, x, 1)));
          }
        }
      }
    ASSERT_FALSE(joins.empty());
    for (const auto& layer : map.layers) {
      std::set<uint32_t> used(layer.gids.begin(), layer.gids.end());
      for (uint32_t gid : used) {
        const qe::TMXTilesetInfo* ts = nullptr;
        for (const auto& t : map.tilesets)
          if (gid >= t.firstGid && (!ts || t.firstGid > ts->firstGid)) ts = &t;
        if (!gid || !ts) continue;
        if (!sheets.count(ts->imageSource)) sheets[ts->imageSource] = decode(ts->imageSource);
        const qe::Image& sheet = sheets[ts->imageSource];
        qe::Rect r = ts->rectForGid(gid);
        const int x0 = int(r.origin.x), y0 = int(r.origin.y), w = int(r.size.width), h = int(r.size.height);
        auto rgba = [&](int x, int y) { return sheet.rgba().data() + (size_t(y) * sheet.width() + x) * 4; };
        auto step = [](const uint8_t* a, const uint8_t* b) {
          return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) + std::abs(a[3] - b[3]);
        };
        // Mean step from the edge texels out into the sheet, against the step from them one
        // texel further in: a copy of the edge outside is a smaller step than the texture's own.
        double out = 0, in = 0;
        int n = 0;
        auto edge = [&](int ex, int ey, int ox, int oy, int ix, int iy) {
          if (ox < 0 || oy < 0 || ox >= sheet.width() || oy >= sheet.height()) return;
          out += step(rgba(ex, ey), rgba(ox, oy));
          in += step(rgba(ex, ey), rgba(ix, iy));
          ++n;
        };
        for (int i = 0; i < w; ++i) {
          edge(x0 + i, y0, x0 + i, y0 - 1, x0 + i, y0 + 1);
          edge(x0 + i, y0 + h - 1, x0 + i, y0 + h, x0 + i, y0 + h - 2);
        }
        for (int j = 0; j < h; ++j) {
          edge(x0, y0 + j, x0 - 1, y0 + j, x0 + 1, y0 + j);
          edge(x0 + w - 1, y0 + j, x0 + w, y0 + j, x0 + w - 2, y0 + j);
        }
        if (n == 0) continue;
        EXPECT_LT(out / n, in / n + 2) << ts->imageSource << " tile " << gid << ": step out of the tile " << out / n
                                       << ", step into it " << in / n;
      }
    }
    for (const auto& [key, j] : joins) {
      const auto& [a, b, sideBySide] = key;
      EXPECT_LT(j.across / j.n, 1.6 * (j.inside / j.n) + 3)
          << "tile " << a << (sideBySide ? " beside " : " above ") << b << ": step across the join " << j.across / j.n
          << ", inside the tiles " << j.inside / j.n;
    }
  }
}

// Every named child the screens look up, with the kind they use it as; and every caption
// is printable in the font it names.
TEST_F(AssetSetTest, LayoutsHaveEveryNamedChildOfTheRightKindAndPrintableCaptions) {
  struct Child {
    const char* name;
    const char* type;
  };
  const std::map<std::string, std::vector<Child>> layouts = {
      {"MainScene.csb",
       {{"btn_play", "Button"}, {"btn_set", "Button"}, {"btn_ext", "Button"}, {"btn_cj", "Button"},
        {"btn_boss", "Button"}, {"btn_lse", "Button"}, {"btn_help", "Button"}}},
      {"Chenjiu.csb",
       {{"btn_back", "Button"}, {"caption_1", "Text"}, {"caption_2", "Text"}, {"caption_3", "Text"},
        {"caption_4", "Text"}, {"caption_5", "Text"}}},
      {"Setting.csb", {{"btn_set", "Button"}, {"btn_ext", "Button"}}},
      {"help.csb", {{"help_text", "Text"}}},
      {"upgrade.csb",
       {{"up_1", "Button"}, {"up_2", "Button"}, {"up_3", "Button"}, {"up_4", "Button"}, {"btn_return", "Button"},
        {"caption_1", "Text"}, {"caption_4", "Text"}}},
      {"Layer.csb",
       {{"Button_Left", "Button"}, {"Button_Right", "Button"}, {"Button_Enter", "Button"},
        {"PageView_SelectPage", "PageView"}, {"LA_1", "TextAtlas"}}},
  };
  for (const auto& [file, children] : layouts) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(exists(file));
    RefPtr<qe::Node> root = qe::ui::LayoutReader::createNodeWithFile(file);
    ASSERT_NE(root, nullptr);
    for (const auto& c : children) {
      qe::Node* n = qe::ui::findChildByName(root.get(), c.name);
      ASSERT_NE(n, nullptr) << c.name;
      EXPECT_EQ(n->getTypeName(), c.type) << c.name;
      if (auto* b = dynamic_cast<qe::ui::Button*>(n); b && file != "Layer.csb") {
        EXPECT_FALSE(b->getTitleText().empty()) << c.name << " has a caption";
      }
    }
    // Walk the whole tree: no text with glyphs its font lacks.
    std::function<void(qe::Node*)> walk = [&](qe::Node* n) {
      const qe::Label* label = nullptr;
      if (auto* t = dynamic_cast<qe::ui::Text*>(n)) label = t->getVirtualRenderer();
      if (auto* b = dynamic_cast<qe::ui::Button*>(n)) label = b->getTitleRenderer();
      if (label) {
        ASSERT_NE(label->getFontInfo(), nullptr) << n->getName();
        for (uint32_t ch : qe::decodeUtf8(label->getString()))
          if (ch != '\n') {
            EXPECT_NE(label->getFontInfo()->glyph(ch), nullptr) << n->getName() << ": " << char(ch);
          }
      }
      for (qe::Node* k : n->getChildren()) walk(k);
    };
    walk(root.get());
  }
  RefPtr<qe::Node> craft = qe::ui::LayoutReader::createNodeWithFile("Layer.csb");
  auto* pages = qe::ui::findChildByName<qe::ui::PageView>(craft.get(), "PageView_SelectPage");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->getPages().size(), 3u) << "one page per craft";
}

TEST_F(AssetSetTest, FontsHaveEveryGlyphTheGamePrints) {
  std::string ascii;
  for (char c = ' '; c <= '~'; ++c) ascii += c;
  const std::pair<const char*, std::string> fonts[] = {
      {"num.fnt", "0123456789%"},
      {"gameover_score_num.fnt", "0123456789"},
      {"ui_title.fnt", ascii},
      {"ui_text.fnt", ascii},
  };
  for (const auto& [file, chars] : fonts) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(exists(file));
    RefPtr<qe::Label> l = qe::Label::createWithBMFont(file, chars);
    ASSERT_NE(l, nullptr);
    const qe::BMFontInfo* info = l->getFontInfo();
    ASSERT_NE(info, nullptr);
    for (char c : chars) {
      const qe::BMFontGlyph* g = info->glyph(uint8_t(c));
      ASSERT_NE(g, nullptr) << "'" << c << "'";
      if (c != ' ') {
        EXPECT_GT(g->width * g->height, 0) << "'" << c << "'";
      }
    }
    for (const auto& page : info->pages) {
      EXPECT_GT(decode(page).width(), 0) << page;
    }
  }
}

TEST_F(AssetSetTest, ParticleDefinitionsAreBurstsOrStreamsAsTheirEffects) {
  struct Case {
    const char* file;
    bool continuous;  // a trail or flame that runs until stopped; otherwise one puff
  };
  const Case cases[] = {{"missileFlare.plist", true}, {"emission.plist", true},  {"emissionPart.plist", true},
                        {"engine.plist", true},       {"snow.plist", true},      {"toonSmoke.plist", false},
                        {"flare.plist", false},       {"glow.plist", false},     {"debris.plist", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(exists(c.file));
    RefPtr<qe::ParticleSystem> p = qe::ParticleSystem::create(c.file);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->getTotalParticles(), 0);
    EXPECT_GT(p->getConfig().life, 0);
    if (c.continuous) {
      EXPECT_EQ(p->getDuration(), qe::ParticleSystem::DURATION_INFINITY);
      EXPECT_GT(p->getEmissionRate(), 0);
    } else {
      EXPECT_GT(p->getDuration(), 0);
      EXPECT_LE(p->getDuration(), 0.5f);
    }
  }
  // The level selection's snow comes with its own texture and falls.
  RefPtr<qe::ParticleSystem> snow = qe::ParticleSystem::create("snow.plist");
  ASSERT_NE(snow, nullptr);
  EXPECT_NE(snow->getTexture(), nullptr);
  const qe::ParticleConfig& s = snow->getConfig();
  float fall = s.gravity.y + s.speed * std::sin(s.angle * 3.14159265f / 180);
  EXPECT_LT(fall, 0);
}

TEST_F(AssetSetTest, SoundsDecodeMusicLoopsLongAndSeamlessEffectsShort) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  qe::AudioEngine::end();
  auto backend = qe::createSdlMixerAudioBackend();
  struct Case {
    const char* file;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"Star_Chaser.mp3", 30, 90},    {"Flux2.mp3", 30, 90},         {"Orbital Colossus_0.mp3", 30, 90},
      {"sound/start.mp3", 30, 90},    {"sound/end.mp3", 30, 90},     {"sound/shengli.mp3", 30, 90},
      {"explodeEffect.mp3", 0.05, 3}, {"boom.mp3", 0.05, 3},         {"boom2.mp3", 0.05, 3},
      {"hit.mp3", 0.02, 1.5},         {"sound/eatprops.wav", 0.05, 3}, {"sound/stoop.mp3", 0.05, 3},
      {"sound/lose.mp3", 0.05, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(exists(c.file));
    double seconds = backend->effectSeconds(kAssets + "/" + c.file, 1.0f);
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    Mix_Chunk* chunk = Mix_LoadWAV((kAssets + "/" + c.file).c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t frames = chunk->alen / 4, window = 441;  // stereo 16-bit; 10 ms
    // Loud enough to hear over the music, and not so loud that it clips.
    double sum = 0;
    size_t clipped = 0;
    for (size_t i = 0; i < 2 * frames; ++i) {
      sum += double(pcm[i]) * pcm[i];
      clipped += pcm[i] >= 32767 || pcm[i] <= -32767;
    }
    const double level = std::sqrt(sum / (2.0 * frames)) / 32768;
    EXPECT_GT(level, 0.03) << "too quiet: rms " << level;
    EXPECT_LT(double(clipped) / (2.0 * frames), 1e-3) << clipped << " samples clip";
    if (c.minSeconds < 30) {
      Mix_FreeChunk(chunk);
      continue;
    }
    // A music loop plays through its loop point: no encoder padding (silence) on either
    // side of it, and the last sample runs on into the first.
    auto rms = [&](size_t from) {
      double sum = 0;
      for (size_t i = 2 * from; i < 2 * (from + window); ++i) sum += double(pcm[i]) * pcm[i];
      return std::sqrt(sum / (2 * window)) / 32768;
    };
    EXPECT_GT(rms(0), 0.01) << "silence at the start of the loop";
    EXPECT_GT(rms(frames - window), 0.01) << "silence at the end of the loop";
    for (size_t ch = 0; ch < 2; ++ch) {
      EXPECT_LT(std::abs(pcm[ch] - pcm[2 * (frames - 1) + ch]), 3277) << "a click at the loop point";
    }
    Mix_FreeChunk(chunk);
  }
  backend.reset();
}

TEST_F(AssetSetTest, ShadersBuildWithTheOutlineUniforms) {
  if (!std::getenv("EGL_PLATFORM")) setenv("EGL_PLATFORM", "surfaceless", 0);
  auto gl = qe::EglOffscreenContext::create(64, 64);
  ASSERT_NE(gl, nullptr) << "no offscreen EGL context";
  qe::Renderer::getInstance()->setBackend(gl->makeBackend());
  RefPtr<qe::GLProgram> p = qe::GLProgram::createWithFilenames("Shaders3D/OutLine.vert", "Shaders3D/OutLine.frag");
  ASSERT_NE(p, nullptr);
  for (const char* u : {"OutLineColor", "OutlineWidth", "u_color"}) EXPECT_GE(p->getUniformLocation(u), 0) << u;
  EXPECT_GE(p->getAttribLocation("a_position"), 0);
  p = nullptr;
  qe::Renderer::getInstance()->setBackend(nullptr);
}

TEST_F(AssetSetTest, WholeSetStaysUnder30MB) {
  uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(kAssets))
    if (e.is_regular_file()) total += e.file_size();
  EXPECT_LT(total, 30u * 1024 * 1024);
  EXPECT_GT(total, 1u * 1024 * 1024);
}

}  // namespace
