/*
 * Feeds JSON text straight to parseLayout and checks the description tree or the error that comes
 * back, with no widgets, pictures or files involved. The first test reads one good layout and
 * follows it from the root into children and pages. The second runs a table of damaged layouts,
 * where the result must have no root and an error that starts with the given file name.
 */
#include <gtest/gtest.h>

#include "engine/ui/LayoutParser.h"

namespace {

using qe::ui::parseLayout;

TEST(LayoutParserTest, ReadsATreeWithTypeDefaultsAndTypeFields) {
  auto r = parseLayout(R"({"version": 1, "root": {"type": "Node", "name": "root", "children": [
      {"type": "Button", "name": "btn_play", "x": 320, "y": 400, "tag": 7,
       "normal": {"frame": "play.png"}, "pressed": {"file": "play_down.png"},
       "title": "Play", "titleFont": "ui.fnt", "titleColor": [10, 20, 30], "enabled": false},
      {"type": "PageView", "name": "pv", "width": 640, "height": 600,
       "pages": [{"type": "Panel", "color": [0, 0, 0, 128]}, {"type": "Panel"}]},
      {"type": "TextAtlas", "name": "LA_1", "text": "1/3", "charMap": "digits.png",
       "itemWidth": 23, "itemHeight": 25, "startChar": "/"}
    ]}})",
                       "MainScene.csb");
  // Stops the test here on failure, since the next line dereferences the root; the parser's own
  // error is printed as the reason.
  ASSERT_TRUE(r.root) << r.error;
  const auto& root = *r.root;
  EXPECT_EQ(root.anchor, qe::Vec2(0, 0));  // Node and Panel anchor bottom-left by default
  ASSERT_EQ(root.children.size(), 3u);
  const auto& b = root.children[0];
  EXPECT_EQ(b.name, "btn_play");
  EXPECT_EQ(b.anchor, qe::Vec2(0.5f, 0.5f));
  EXPECT_EQ(b.tag, 7);
  EXPECT_EQ(b.normal.kind, qe::ui::LayoutImageDesc::Kind::Frame);
  EXPECT_EQ(b.pressed.kind, qe::ui::LayoutImageDesc::Kind::File);
  // The button gives no 'disabled' picture, so that description stays empty and tests false
  // instead of being an error; only 'normal' is required.
  EXPECT_FALSE(b.disabled);
  EXPECT_EQ(b.titleColor, qe::Color3B(10, 20, 30));
  EXPECT_FALSE(b.enabled);
  // Neither width nor height was given, and the size stays unset rather than becoming 0 x 0.
  EXPECT_FALSE(b.size.has_value());
  const auto& pv = root.children[1];
  // Pages are held in their own list, apart from children.
  ASSERT_EQ(pv.pages.size(), 2u);
  EXPECT_EQ(pv.pages[0].color, qe::Color4B(0, 0, 0, 128));
  // In ASCII '/' comes just before '0', so a strip starting there can hold every character of
  // "1/3".
  EXPECT_EQ(root.children[2].startChar, "/");
}

TEST(LayoutParserTest, DamagedLayoutsFailWithThePlaceAndTheReason) {
  // Builds well-formed JSON with 70 nodes wrapped around an innermost one, 71 levels in all, so
  // only the depth limit of 64 can reject it.
  std::string deep = R"({"version":1,"root":)";
  for (int i = 0; i < 70; ++i) deep += R"({"type":"Node","children":[)";
  deep += R"({"type":"Node"})";
  for (int i = 0; i < 70; ++i) deep += "]}";
  deep += "}";
  const std::pair<std::string, const char*> cases[] = {
      {"{", "not JSON"},
      {"[]", "must be an object"},
      {R"({"root": {"type": "Node"}})", "'version'"},
      {R"({"version": 2, "root": {"type": "Node"}})", "'version'"},
      {R"({"version": 1})", "no 'root'"},
      {R"({"version": 1, "root": {"name": "x"}})", "node without a 'type'"},
      {R"({"version": 1, "root": {"type": "Slider", "name": "s"}})", "/s: unknown node type 'Slider'"},
      {R"({"version": 1, "root": {"type": "Node", "name": "r", "children": [{"type": "Button", "name": "b"}]}})",
       "/r/b: missing image 'normal'"},
      {R"({"version": 1, "root": {"type": "ImageView", "image": {"file": "a.png", "frame": "b"}}})", "exactly one of"},
      {R"({"version": 1, "root": {"type": "Node", "x": "12"}})", "'x' must be a number"},
      {R"({"version": 1, "root": {"type": "Node", "tag": 1.5}})", "'tag' must be an integer"},
      {R"({"version": 1, "root": {"type": "Node", "opacity": 300}})", "0..255"},
      {R"({"version": 1, "root": {"type": "Node", "width": -4}})", "negative size"},
      {R"({"version": 1, "root": {"type": "Panel", "color": [1, 2]}})", "[r, g, b]"},
      {R"({"version": 1, "root": {"type": "Panel", "color": [1, 2, 256]}})", "0..255"},
      {R"({"version": 1, "root": {"type": "Text", "text": "a"}})", "without a 'font'"},
      {R"({"version": 1, "root": {"type": "Text", "font": "a.fnt", "hAlign": "middle"}})", "'hAlign'"},
      {R"({"version": 1, "root": {"type": "TextAtlas", "charMap": "a.png", "itemWidth": 0, "itemHeight": 4,
           "startChar": "0"}})", "positive 'itemWidth'"},
      {R"({"version": 1, "root": {"type": "PageView", "pages": {}}})", "'pages' must be an array"},
      {R"({"version": 1, "root": {"type": "Node", "children": [1]}})", "must be an object"},
      {deep, "nested deeper than 64"},
  };
  for (const auto& [text, reason] : cases) {
    auto r = parseLayout(text, "bad.csb");
    EXPECT_FALSE(r.root) << reason;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(r.error.rfind("bad.csb: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(reason), std::string::npos) << "expected '" << reason << "' in: " << r.error;
  }
}

}  // namespace
