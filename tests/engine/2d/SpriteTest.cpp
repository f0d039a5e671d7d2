// Sprite frames from atlases, and sprites drawn from files and frames.
#include "ContentTestUtil.h"
#include "engine/2d/Sprite.h"

using namespace qe;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kBlack{0, 0, 0, 255};

// An 8 x 16 picture in four quadrants: green top-left, yellow top-right, blue bottom-left,
// red bottom-right (image rows run downwards).
Color4B picture(int x, int y) {
  if (y < 8) return x < 4 ? kGreen : kYellow;
  return x < 4 ? kBlue : kRed;
}

std::string frameEntry(const std::string& name, int x, int y, int w, int h, bool rotated = false,
                       const std::string& extra = "") {
  return "<key>" + name + "</key><dict><key>x</key><integer>" + std::to_string(x) + "</integer><key>y</key><integer>" +
         std::to_string(y) + "</integer><key>w</key><integer>" + std::to_string(w) + "</integer><key>h</key><integer>" +
         std::to_string(h) + "</integer><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") + extra + "</dict>";
}

// `size`: the page size the metadata gives ("" for none), as "<key>width</key>...".
std::string atlas(const std::string& frames, const std::string& texture = "page.png", const std::string& size = "") {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
         "</dict><key>metadata</key><dict><key>texture</key><string>" + texture + "</string>" + size +
         "</dict></dict></plist>";
}
const std::string kPage32x16 = "<key>width</key><integer>32</integer><key>height</key><integer>16</integer>";

template <class Base>
class AtlasFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    // A 32 x 16 page: the picture as it is at x 0, and turned clockwise (16 x 8) at x 8.
    ct::Canvas page(32, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        page.rect(x, y, 1, 1, picture(x, y));
        page.rect(8 + (15 - y), x, 1, 1, picture(x, y));  // stored (sx, sy) = (H-1-py, px)
      }
    ASSERT_TRUE(page.save(this->dir.file("page.png")));
    this->write("sheet.plist", atlas(frameEntry("plain.png", 0, 0, 8, 16) + frameEntry("turned.png", 8, 0, 8, 16, true) +
                                     frameEntry("trimmed.png", 0, 0, 8, 16, false,
                                                "<key>offsetX</key><integer>2</integer><key>offsetY</key><integer>-1"
                                                "</integer><key>sourceW</key><integer>20</integer><key>sourceH</key>"
                                                "<integer>30</integer>")));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  }
};

using SpriteTest = AtlasFixture<ct::NullContentTest>;
using SpriteTest_Gl = AtlasFixture<ct::GlContentTest>;

TEST_F(SpriteTest, AtlasFramesKeepRectRotationOffsetAndUntrimmedSize) {
  auto* cache = SpriteFrameCache::getInstance();
  SpriteFrame* turned = cache->getSpriteFrameByName("turned.png");
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(turned->isRotated());
  EXPECT_EQ(turned->getRect(), Rect(8, 0, 8, 16));

  // A trimmed frame: the sprite is as big as the untrimmed picture and its quad sits
  // at the stored rect's offset from the centre.
  Sprite* s = Sprite::createWithSpriteFrameName("trimmed.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(20, 30));
  EXPECT_EQ(s->getQuad().bl.vertices, Vec3((20 - 8) / 2.f + 2, (30 - 16) / 2.f - 1, 0));
  EXPECT_EQ(s->getQuad().tr.vertices, Vec3((20 - 8) / 2.f + 2 + 8, (30 - 16) / 2.f - 1 + 16, 0));

  // Flipping mirrors the texture coordinates, not the quad's place in the box.
  Sprite* f = Sprite::createWithSpriteFrameName("plain.png");
  const Tex2F tl = f->getQuad().tl.texCoords, tr = f->getQuad().tr.texCoords;
  f->setFlippedX(true);
  EXPECT_EQ(f->getQuad().tl.texCoords, tr);
  EXPECT_EQ(f->getQuad().tr.texCoords, tl);

  EXPECT_EQ(cache->getSpriteFrameByName("nope.png"), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
  EXPECT_TRUE(log.contains("nope.png"));
  EXPECT_EQ(Sprite::create("missing.png"), nullptr);
  EXPECT_TRUE(log.contains("missing.png"));
}

TEST_F(SpriteTest, DamagedAtlasesAddNothingAndSayWhy) {
  const std::pair<std::string, const char*> cases[] = {
      {"<plist><dict>", "bad1.plist"},
      {atlas("").replace(atlas("").find("frames"), 6, "framez"), "not an atlas"},
      {atlas(frameEntry("a.png", 30, 0, 8, 8)), "lies outside"},
      {atlas(frameEntry("a.png", 20, 0, 8, 16, true)), "lies outside"},  // turned, it is 16 wide: past x 32
      {atlas("<key>a.png</key><dict><key>x</key><integer>0</integer></dict>"), "has no 'y'"},
      // Without its page, a frame is still checked against the page size the metadata gives.
      {atlas(frameEntry("a.png", 30, 0, 8, 8), "nothere.png", kPage32x16), "lies outside"},
  };
  auto* cache = SpriteFrameCache::getInstance();
  const size_t before = cache->getFrameCount();
  int n = 0;
  for (const auto& [text, reason] : cases) {
    const std::string file = "bad" + std::to_string(++n) + ".plist";
    write(file, text);
    log.lines.clear();
    EXPECT_FALSE(cache->addSpriteFramesWithFile(file)) << reason;
    EXPECT_TRUE(log.contains(file == "bad1.plist" ? "bad1.plist" : reason)) << reason << "\n" << log.all();
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(file));
  }
  EXPECT_EQ(cache->getFrameCount(), before);
  EXPECT_FALSE(cache->hasSpriteFrame("a.png"));
}

// A page that cannot be loaded costs the pictures only: every frame is there with its
// rectangle, turn, offset and untrimmed size, a sprite of it has the size it would have and
// draws nothing, and the page is named once however often the atlas is asked for.
TEST_F(SpriteTest, AnAtlasWithoutItsPageKeepsItsFramesWithoutPictures) {
  const std::string frames = frameEntry("lost_plain.png", 0, 0, 8, 16) + frameEntry("lost_turned.png", 8, 0, 8, 16, true) +
                             frameEntry("lost_trimmed.png", 0, 0, 8, 16, false,
                                        "<key>offsetX</key><integer>2</integer><key>offsetY</key><integer>-1"
                                        "</integer><key>sourceW</key><integer>20</integer><key>sourceH</key>"
                                        "<integer>30</integer>");
  write("lost.plist", atlas(frames, "lost.png", kPage32x16));
  write("lost_nosize.plist", atlas(frames, "lost_nosize.png"));  // no page size to check against
  auto* cache = SpriteFrameCache::getInstance();
  for (const char* file : {"lost.plist", "lost_nosize.plist", "lost.plist"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(cache->addSpriteFramesWithFile(file)) << log.all();
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(file));
  }
  for (const char* page : {"lost.png", "lost_nosize.png"}) {
    int lines = 0;
    for (const auto& l : log.lines) lines += l.find("SpriteFrameCache") != std::string::npos && l.find(page) != std::string::npos;
    EXPECT_EQ(lines, 1) << page << "\n" << log.all();
  }

  // Each frame as the page's own would be, without a texture.
  for (const char* name : {"plain.png", "turned.png", "trimmed.png"}) {
    SCOPED_TRACE(name);
    SpriteFrame* with = cache->getSpriteFrameByName(name);
    SpriteFrame* without = cache->getSpriteFrameByName(std::string("lost_") + name);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->getTexture(), nullptr);
    EXPECT_EQ(without->getRect(), with->getRect());
    EXPECT_EQ(without->isRotated(), with->isRotated());
    EXPECT_EQ(without->getOffset(), with->getOffset());
    EXPECT_EQ(without->getOriginalSize(), with->getOriginalSize());
  }

  // The sprite keeps its size, its quad's place and its frame's name; it submits nothing.
  RefPtr<Sprite> seen = Sprite::createWithSpriteFrameName("trimmed.png");  // kept over the first frame
  Sprite* unseen = Sprite::createWithSpriteFrameName("lost_trimmed.png");
  ASSERT_NE(unseen, nullptr);
  EXPECT_EQ(unseen->getContentSize(), Size(20, 30));
  EXPECT_EQ(unseen->getQuad().bl.vertices, seen->getQuad().bl.vertices);
  EXPECT_EQ(unseen->getQuad().tr.vertices, seen->getQuad().tr.vertices);
  EXPECT_NE(dump(unseen).find("\"frame\":\"lost_trimmed.png\""), std::string::npos) << dump(unseen);
  ASSERT_NE(unseen->getSpriteFrame(), nullptr);
  EXPECT_EQ(unseen->getSpriteFrame()->getName(), "lost_trimmed.png");
  scene()->addChild(unseen);
  step(1);
  EXPECT_TRUE(null->draws().empty());
  scene()->addChild(seen.get());
  step(1);
  EXPECT_EQ(null->draws().size(), 1u);
}

TEST_F(SpriteTest_Gl, FramesShowTheirPictureUprightWithAnchorRotationAndScale) {
  // The turned frame drawn as it is: anchor bottom-left, four times its size.
  Sprite* a = Sprite::createWithSpriteFrameName("turned.png");
  a->setAnchorPoint(Vec2(0, 0));
  a->setPosition(Vec2(100, 100));
  a->setScale(4);
  scene()->addChild(a);
  // The plain frame centred on (400, 400), twice its size, turned a quarter clockwise:
  // its top points right, so green (top-left) ends top-right.
  Sprite* b = Sprite::createWithSpriteFrameName("plain.png");
  b->setPosition(Vec2(400, 400));
  b->setScale(2);
  b->setRotation(90);
  scene()->addChild(b);
  // A whole-file sprite with a rectangle of it: the bottom-right quadrant only.
  Sprite* c = Sprite::create("page.png", Rect(4, 8, 4, 8));
  ASSERT_NE(c, nullptr);
  c->setAnchorPoint(Vec2(1, 1));
  c->setPosition(Vec2(600, 600));
  c->setScale(4);
  scene()->addChild(c);

  auto px = renderScene();
  struct Probe {
    int x, y;
    Color4B want;
  } probes[] = {
      {108, 148, kGreen}, {124, 148, kYellow}, {108, 116, kBlue}, {124, 116, kRed}, {140, 120, kBlack},
      {408, 404, kGreen}, {408, 396, kYellow}, {392, 404, kBlue}, {392, 396, kRed}, {400, 412, kBlack},
      {592, 584, kRed},   {570, 584, kBlack},  {592, 604, kBlack},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(rt::near(pixel(px, p.x, p.y), p.want)) << p.x << "," << p.y << " " << rt::str(pixel(px, p.x, p.y));
}

}  // namespace

namespace {

TEST_F(SpriteTest_Gl, LocalZOrderThenGlobalZOrderDecideWhatIsOnTop) {
  for (const auto& [file, c] : {std::pair{"r.png", kRed}, {"g.png", kGreen}, {"b.png", kBlue}, {"y.png", kYellow}})
    ASSERT_TRUE(ct::Canvas(40, 40, c).save(dir.file(file)));
  auto at = [&](const char* file, Vec2 p) {
    Sprite* s = Sprite::create(file);
    s->setPosition(p);
    return s;
  };
  // Red (z 2, 80..120 square) is added first and green (z 1, 110..150) later: red is on
  // top where they overlap.
  Sprite* red = at("r.png", Vec2(100, 100));
  Sprite* green = at("g.png", Vec2(130, 100));
  scene()->addChild(red, 2);
  scene()->addChild(green, 1);
  // Green's children: one at negative z (drawn before green) reaching below it, one at
  // positive z (after green, still under red) reaching above.
  green->addChild(at("b.png", Vec2(20, -15)), -1);  // 110..150 x 45..85
  green->addChild(at("y.png", Vec2(20, 35)), 1);    // 110..150 x 95..135
  // Yellow at the lowest z but a higher global order goes over everything; blue at the
  // highest z but a lower global order goes under the rest.
  Sprite* raised = at("y.png", Vec2(300, 300));  // 280..320
  Sprite* sunk = at("b.png", Vec2(320, 300));    // 300..340
  raised->setGlobalZOrder(1);
  sunk->setGlobalZOrder(-1);
  scene()->addChild(raised, -10);
  scene()->addChild(sunk, 10);
  scene()->addChild(at("r.png", Vec2(340, 300)), 0);  // 320..360

  auto px = renderScene();
  struct Probe {
    int x, y;
    Color4B want;
  } probes[] = {
      {115, 100, kRed},   {135, 90, kGreen},   {130, 82, kGreen}, {130, 60, kBlue},
      {140, 110, kYellow}, {115, 110, kRed},   {130, 130, kYellow},
      {310, 300, kYellow}, {330, 300, kRed},   {350, 300, kRed},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(rt::near(pixel(px, p.x, p.y), p.want)) << p.x << "," << p.y << " " << rt::str(pixel(px, p.x, p.y));
}

}  // namespace
