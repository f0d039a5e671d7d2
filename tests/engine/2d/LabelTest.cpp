// Atlas and bitmap-font labels: the glyphs they draw (pixels on GL) and their layout.
#include "ContentTestUtil.h"
#include "engine/2d/Label.h"

using namespace qe;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

template <class Base>
class LabelFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    // Digits map: cells of 10 x 12, '0' red, '1' green, '2' blue, '3' white, in one row.
    ct::Canvas digits(40, 12);
    const Color4B cells[] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i) digits.rect(10 * i, 0, 10, 12, cells[i]);
    ASSERT_TRUE(digits.save(this->dir.file("digits.png")));
    // Font page: 'A' red, 'B' green, 'C' blue, each an 8 x 10 cell at x = 10 i.
    ct::Canvas page(64, 16);
    for (int i = 0; i < 3; ++i) page.rect(10 * i, 0, 8, 10, cells[i]);
    ASSERT_TRUE(page.save(this->dir.file("cells.png")));
    this->write("cells.fnt", ct::cellFont("cells.png", "ABC") +
                                 "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0\n");
  }
};

using LabelTest_Gl = LabelFixture<ct::GlContentTest>;
using LabelTest = LabelFixture<ct::NullContentTest>;

TEST_F(LabelTest_Gl, AtlasLabelDrawsOneCellPerCharacter) {
  // '9' is past the map: its cell stays empty.
  LabelAtlas* label = LabelAtlas::create("1290", "digits.png", 10, 12, '0');
  ASSERT_NE(label, nullptr);
  label->setPosition(Vec2(100, 100));
  label->setScale(2);
  scene()->addChild(label);
  EXPECT_EQ(label->getContentSize(), Size(40, 12));
  auto px = renderScene();
  const std::pair<int, Color4B> probes[] = {{110, kGreen}, {130, kBlue}, {150, kBlack}, {170, kRed}, {185, kBlack}};
  for (const auto& [x, want] : probes)
    EXPECT_TRUE(rt::near(pixel(px, x, 112), want)) << x << " " << rt::str(pixel(px, x, 112));

  label->setString("3");
  EXPECT_EQ(label->getString(), "3");
  px = renderScene();
  EXPECT_TRUE(rt::near(pixel(px, 110, 112), kWhite));
  EXPECT_TRUE(rt::near(pixel(px, 130, 112), kBlack));
}

TEST_F(LabelTest_Gl, BitmapFontLabelDrawsItsGlyphsAndSkipsMissingOnes) {
  // 'X' is not in the font: it is skipped without leaving a gap.
  Label* label = Label::createWithBMFont("cells.fnt", "AXB\nC");
  ASSERT_NE(label, nullptr);
  label->setAnchorPoint(Vec2(0, 0));
  label->setPosition(Vec2(200, 200));
  label->setScale(2);
  scene()->addChild(label);
  // Two lines of 12: the first line's glyphs span node y 12..22, the second 0..10.
  EXPECT_EQ(label->getContentSize(), Size(20, 24));
  auto px = renderScene();
  struct Probe {
    int x, y;
    Color4B want;
  } probes[] = {
      {210, 234, kRed}, {230, 234, kGreen}, {220, 234, kBlack}, {250, 234, kBlack},
      {210, 210, kBlue}, {230, 210, kBlack}, {210, 246, kBlack},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(rt::near(pixel(px, p.x, p.y), p.want)) << p.x << "," << p.y << " " << rt::str(pixel(px, p.x, p.y));

  label->setColor(Color3B(0, 0, 255));  // tints: red glyph times blue is black
  px = renderScene();
  EXPECT_TRUE(rt::near(pixel(px, 210, 234), kBlack));
  EXPECT_TRUE(rt::near(pixel(px, 210, 210), kBlue));
}

TEST_F(LabelTest, LinesAlignAndWrapWithinTheLabel) {
  Label* label = Label::createWithBMFont("cells.fnt", "AB\nC", TextHAlignment::RIGHT);
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->getQuadCount(), 3u);
  // The one-glyph line moves right by the 10 it is shorter; CENTER moves it by 5.
  EXPECT_EQ(label->getQuad(2).bl.vertices.x, 10 + 1);
  label->setAlignment(TextHAlignment::CENTER);
  EXPECT_EQ(label->getQuad(2).bl.vertices.x, 5 + 1);

  // A width of 35 holds three glyphs: "A BC" wraps at the space, so the word "BC"
  // starts the second line whole.
  label->setAlignment(TextHAlignment::LEFT);
  label->setMaxLineWidth(35);
  label->setString("A BC");
  EXPECT_EQ(label->getContentSize().height, 24);
  ASSERT_EQ(label->getQuadCount(), 3u);  // the space has no pixels
  EXPECT_EQ(label->getQuad(1).bl.vertices, Vec3(1, 0, 0));
  EXPECT_EQ(label->getQuad(2).bl.vertices, Vec3(11, 0, 0));

  // Fonts that cannot be used fail with the reason.
  write("broken.fnt", "common lineHeight=0\n");
  write("nopage.fnt", ct::cellFont("absent.png", "A"));
  EXPECT_EQ(Label::createWithBMFont("broken.fnt", "1"), nullptr);
  EXPECT_EQ(Label::createWithBMFont("nopage.fnt", "1"), nullptr);
  EXPECT_EQ(Label::createWithBMFont("none.fnt", "1"), nullptr);
  EXPECT_EQ(LabelAtlas::create("1", "digits.png", 50, 12, '0'), nullptr);
  EXPECT_TRUE(log.contains("broken.fnt", "lineHeight must be positive")) << log.all();
  EXPECT_TRUE(log.contains("absent.png"));
  EXPECT_TRUE(log.contains("none.fnt"));
  EXPECT_TRUE(log.contains("digits.png", "do not fit"));

  // The stand-in for a label whose map cannot be loaded keeps the number and the cells'
  // size, and draws nothing.
  LabelAtlas* standIn = LabelAtlas::create(10, 12);
  ASSERT_NE(standIn, nullptr);
  standIn->setString("250");
  standIn->setString("2400");
  EXPECT_EQ(standIn->getString(), "2400");
  EXPECT_EQ(standIn->getContentSize(), Size(40, 12));
  EXPECT_EQ(standIn->getQuadCount(), 0u);
  EXPECT_EQ(LabelAtlas::create(0, 12), nullptr);
}

}  // namespace
