// UI widgets driven through the event dispatcher as a player's finger would: buttons with
// their touch phases, clicks and pictures, page views turning pages by drag and by call,
// text atlases, and layout files built into widget trees whose children are found by name.
#include "../2d/ContentTestUtil.h"
#include "engine/2d/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

using namespace qe;
using namespace qe::ui;

namespace {

class WidgetTest : public ct::NullContentTest {
 protected:
  void SetUp() override {
    ct::NullContentTest::SetUp();
    for (const char* f : {"n.png", "p.png", "d.png"}) ASSERT_TRUE(ct::Canvas(40, 20, {255, 255, 255, 255}).save(dir.file(f)));
    ASSERT_TRUE(ct::Canvas(40, 12, {255, 255, 255, 255}).save(dir.file("digits.png")));
    ASSERT_TRUE(ct::Canvas(64, 16, {255, 255, 255, 255}).save(dir.file("cells.png")));
    write("ui.fnt", ct::cellFont("cells.png", "GOAB"));
    Button::setDefaultTitleFont("ui.fnt");
    // What lies under the widgets: a layer that claims whatever reaches it.
    under = Layer::create();
    scene()->addChild(under, -1);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) { ++belowBegan; return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, under);
  }
  void TearDown() override {
    Button::setDefaultTitleFont("ui_font.fnt");
    ct::NullContentTest::TearDown();
  }
  // b: began, m: moved, e: ended, c: cancelled by the system.
  void touch(const std::vector<std::pair<char, Vec2>>& steps) {
    for (const auto& [kind, p] : steps) {
      if (kind == 'b') dispatcher()->dispatchTouchBegan(1, p);
      if (kind == 'm') dispatcher()->dispatchTouchMoved(1, p);
      if (kind == 'e') dispatcher()->dispatchTouchEnded(1, p);
      if (kind == 'c') dispatcher()->dispatchTouchCancelled(1, p);
    }
  }
  Button* recordingButton(Vec2 at) {
    Button* b = Button::create("n.png", "p.png", "d.png");
    EXPECT_NE(b, nullptr);
    b->setPosition(at);  // 40 x 20, anchored at its centre
    b->addTouchEventListener([this](Ref* sender, TouchEventType t) {
      EXPECT_NE(dynamic_cast<Button*>(sender), nullptr);
      events.push_back(static_cast<int>(t));
    });
    b->addClickEventListener([this](Ref*) { ++clicks; });
    return b;
  }
  Layer* under = nullptr;
  int belowBegan = 0, clicks = 0;
  std::vector<int> events;
};

TEST_F(WidgetTest, ButtonReportsEachTouchPhaseAndClicksOnlyWhenReleasedOnIt) {
  Button* b = recordingButton(Vec2(100, 100));  // covers 80..120 x 90..110
  scene()->addChild(b);

  // Held inside shows the pressed picture; sliding off shows the normal one again.
  dispatcher()->dispatchTouchBegan(1, Vec2(100, 100));
  EXPECT_STREQ(b->getShownState(), "pressed");
  dispatcher()->dispatchTouchMoved(1, Vec2(150, 100));
  EXPECT_STREQ(b->getShownState(), "normal");
  dispatcher()->dispatchTouchEnded(1, Vec2(150, 100));
  events.clear();

  struct Case {
    const char* what;
    std::vector<std::pair<char, Vec2>> steps;
    std::vector<int> events;  // 0 began, 1 moved, 2 ended, 3 cancelled
    int clicks, below;
  } cases[] = {
      {"tap", {{'b', {100, 100}}, {'e', {101, 101}}}, {0, 2}, 1, 0},
      {"slide off and let go", {{'b', {100, 100}}, {'m', {150, 100}}, {'e', {150, 100}}}, {0, 1, 3}, 0, 0},
      {"slide off and back", {{'b', {100, 100}}, {'m', {150, 100}}, {'m', {110, 95}}, {'e', {110, 95}}},
       {0, 1, 1, 2}, 1, 0},
      {"edge of the box", {{'b', {120, 110}}, {'e', {80, 90}}}, {0, 2}, 1, 0},
      {"begin outside, end on it", {{'b', {150, 100}}, {'m', {100, 100}}, {'e', {100, 100}}}, {}, 0, 1},
      {"cancelled by the system", {{'b', {100, 100}}, {'c', {100, 100}}}, {0, 3}, 0, 0},
  };
  for (const auto& c : cases) {
    events.clear();
    clicks = belowBegan = 0;
    touch(c.steps);
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_EQ(belowBegan, c.below) << c.what;
    EXPECT_STREQ(b->getShownState(), "normal") << c.what;
  }

  // Buttons that must not take the touch leave it to what lies below.
  Layer* hidden = Layer::create();
  scene()->addChild(hidden);
  struct Off {
    const char* what;
    std::function<void(Button*)> set;
    const char* shown;
  } offs[] = {
      {"disabled", [](Button* x) { x->setEnabled(false); }, "disabled"},
      {"touch off", [](Button* x) { x->setTouchEnabled(false); }, "normal"},
      {"parent hidden", [&](Button* x) { x->retain(); x->removeFromParent(); hidden->addChild(x); x->release();
                                         hidden->setVisible(false); }, "normal"},
      {"off stage", [](Button* x) { x->removeFromParent(); }, "normal"},
  };
  for (const auto& o : offs) {
    Button* x = recordingButton(Vec2(300, 300));
    scene()->addChild(x, 5);
    o.set(x);
    events.clear();
    clicks = belowBegan = 0;
    touch({{'b', {300, 300}}, {'e', {300, 300}}});
    EXPECT_TRUE(events.empty()) << o.what;
    EXPECT_EQ(clicks, 0) << o.what;
    EXPECT_EQ(belowBegan, 1) << o.what;
    EXPECT_STREQ(x->getShownState(), o.shown) << o.what;
  }
}

TEST_F(WidgetTest, ButtonPicturesTitleAndACallbackThatRemovesIt) {
  // Without pressed and disabled pictures the normal one stands in, shrunk while held.
  Button* plain = Button::create("n.png");
  ASSERT_NE(plain, nullptr);
  plain->setPosition(Vec2(200, 200));
  scene()->addChild(plain);
  dispatcher()->dispatchTouchBegan(1, Vec2(200, 200));
  EXPECT_STREQ(plain->getShownState(), "normal");
  Node* picture = plain->getChildren().front();
  EXPECT_FLOAT_EQ(picture->getScaleX(), 0.95f);
  dispatcher()->dispatchTouchEnded(1, Vec2(200, 200));
  plain->setEnabled(false);
  EXPECT_STREQ(plain->getShownState(), "normal");

  plain->setTitleText("GO");
  plain->setTitleColor(Color3B(10, 20, 30));
  ASSERT_NE(plain->getTitleRenderer(), nullptr);
  EXPECT_EQ(plain->getTitleRenderer()->getString(), "GO");
  EXPECT_EQ(plain->getTitleRenderer()->getColor(), Color3B(10, 20, 30));
  EXPECT_EQ(plain->getTitleRenderer()->getPosition(), Vec2(20, 10));  // centred on the button

  // A click that tears the button down (a screen leaving) is safe.
  Button* leave = recordingButton(Vec2(400, 400));
  scene()->addChild(leave);
  leave->addClickEventListener([this](Ref* sender) {
    ++clicks;
    static_cast<Node*>(sender)->removeFromParent();
  });
  touch({{'b', {400, 400}}, {'e', {400, 400}}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events, (std::vector<int>{0, 2}));
  step();

  EXPECT_EQ(Button::create("missing.png"), nullptr);
  EXPECT_TRUE(log.contains("missing.png")) << log.all();

  // A new normal picture that cannot be loaded leaves the button without one (the old one
  // would show a state it is no longer in), at its size and still taking taps.
  Button* toggle = recordingButton(Vec2(500, 500));
  scene()->addChild(toggle);
  const Size size = toggle->getContentSize();
  EXPECT_FALSE(toggle->loadTextureNormal("missing.png"));
  EXPECT_EQ(toggle->getContentSize(), size);
  auto shows = [toggle] {
    int shown = 0;
    for (Node* c : toggle->getChildren()) shown += dynamic_cast<Sprite*>(c) && c->isVisible();
    return shown;
  };
  EXPECT_EQ(shows(), 0);
  clicks = 0;
  touch({{'b', {500, 500}}, {'e', {500, 500}}});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(toggle->loadTextureNormal("n.png"));
  EXPECT_EQ(shows(), 1);
}

TEST_F(WidgetTest, PageViewTurnsByDragAndByCallAndReportsEachTurn) {
  PageView* pv = PageView::create();
  pv->setContentSize(Size(300, 200));
  pv->setPosition(Vec2(100, 100));
  for (int i = 0; i < 3; ++i) pv->addPage(Layout::create());
  Button* onPage1 = recordingButton(Vec2(150, 100));  // page 1's centre
  pv->getPage(1)->addChild(onPage1);
  Button* onPage2 = recordingButton(Vec2(150, 100));
  pv->getPage(2)->addChild(onPage2);
  scene()->addChild(pv);
  std::vector<int> turns;
  pv->addEventListener([&](Ref*, PageView::EventType) { turns.push_back(pv->getCurrentPageIndex()); });
  auto innerX = [&] { return pv->getInnerContainer()->getPositionX(); };
  auto settle = [&] { step(30); };  // 0.5 s: longer than any slide

  EXPECT_EQ(pv->getCurrentPageIndex(), 0);
  EXPECT_EQ(pv->getPages().size(), 3u);
  EXPECT_EQ(pv->getPage(2)->getPositionX(), 600);

  pv->scrollToPage(2);
  EXPECT_EQ(turns, std::vector<int>{2});
  step(9);  // 0.15 s of 0.3: on the way, eased
  EXPECT_LT(innerX(), -300);
  EXPECT_GT(innerX(), -600);
  EXPECT_TRUE(pv->isScrolling());
  settle();
  EXPECT_FLOAT_EQ(innerX(), -600);
  EXPECT_FALSE(pv->isScrolling());
  pv->scrollToPage(9);  // clamped to the last page, which is already current: no turn
  EXPECT_EQ(turns, std::vector<int>{2});
  pv->setCurrentPageIndex(0);
  EXPECT_FLOAT_EQ(innerX(), 0);
  turns.clear();

  struct Case {
    const char* what;
    std::vector<std::pair<char, Vec2>> steps;
    int page;
    std::vector<int> turns;
  } cases[] = {
      {"drag left past the threshold", {{'b', {300, 200}}, {'m', {200, 200}}, {'e', {200, 200}}}, 1, {1}},
      {"short drag slides back", {{'b', {300, 200}}, {'m', {270, 200}}, {'e', {270, 200}}}, 1, {}},
      {"drag right", {{'b', {150, 200}}, {'m', {250, 200}}, {'e', {250, 200}}}, 0, {0}},
      {"drag right before the first page", {{'b', {150, 200}}, {'m', {350, 200}}, {'e', {350, 200}}}, 0, {}},
      {"drag ends outside the view", {{'b', {350, 200}}, {'m', {120, 200}}, {'m', {20, 200}}, {'e', {20, 200}}},
       1, {1}},
  };
  for (const auto& c : cases) {
    turns.clear();
    touch(c.steps);
    settle();
    EXPECT_EQ(pv->getCurrentPageIndex(), c.page) << c.what;
    EXPECT_EQ(turns, c.turns) << c.what;
    EXPECT_FLOAT_EQ(innerX(), -300.0f * float(c.page)) << c.what;
  }

  // A button on the shown page takes its taps before the view does; one on the next page,
  // outside the view's box, takes none.
  clicks = belowBegan = 0;
  touch({{'b', {250, 200}}, {'e', {250, 200}}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(pv->getCurrentPageIndex(), 1);
  touch({{'b', {550, 200}}, {'e', {550, 200}}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(belowBegan, 1);

  pv->setCurrentPageIndex(2);
  pv->removePageAtIndex(2);
  EXPECT_EQ(pv->getCurrentPageIndex(), 1);
  pv->removeAllPages();
  EXPECT_EQ(pv->getCurrentPageIndex(), 0);
  EXPECT_EQ(pv->getPage(0), nullptr);
}

using WidgetTest_Gl = ct::GlContentTest;

TEST_F(WidgetTest_Gl, PageViewAndClippingPanelsShowTheirChildrenOnlyInsideTheirBox) {
  const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
      kWhite{255, 255, 255, 255};
  PageView* pv = PageView::create();
  pv->setContentSize(Size(200, 100));
  pv->setPosition(Vec2(100, 100));  // 100..300 x 100..200
  for (Color4B c : {kRed, kGreen, kBlue}) {
    Layout* page = Layout::create();
    page->setBackGroundColor(c);
    pv->addPage(page);
  }
  // On page 1 a clipping panel (the page's right half) holding a white panel far larger:
  // white shows only where both boxes overlap.
  Layout* window = Layout::create();
  window->setClippingEnabled(true);
  window->setContentSize(Size(100, 100));
  window->setPosition(Vec2(100, 0));
  Layout* big = Layout::create();
  big->setBackGroundColor(kWhite);
  big->setContentSize(Size(600, 600));
  big->setPosition(Vec2(-300, -300));
  window->addChild(big);
  pv->getPage(1)->addChild(window);
  scene()->addChild(pv);
  // Drawn after the view: clipping has ended by then.
  Layout* after = Layout::create();
  after->setBackGroundColor(kBlue);
  after->setContentSize(Size(20, 20));
  after->setPosition(Vec2(500, 500));
  scene()->addChild(after);

  struct Probe { int x, y; Color4B want; };
  auto check = [&](const char* what, std::initializer_list<Probe> probes) {
    auto px = renderScene();
    for (const auto& p : probes)
      EXPECT_TRUE(rt::near(pixel(px, p.x, p.y), p.want))
          << what << " at " << p.x << "," << p.y << ": " << rt::str(pixel(px, p.x, p.y));
  };
  check("page 0", {{150, 150, kRed}, {299, 150, kRed}, {301, 150, kBlack}, {350, 150, kBlack}, {150, 201, kBlack},
                   {510, 510, kBlue}});
  pv->setCurrentPageIndex(1);
  check("page 1", {{150, 150, kGreen}, {250, 150, kWhite}, {250, 99, kBlack}, {250, 210, kBlack}, {50, 150, kBlack},
                   {350, 150, kBlack}, {510, 510, kBlue}});
  // Half way between pages 1 and 2: both show, each only inside the view.
  pv->getInnerContainer()->setPositionX(-300);
  check("between", {{150, 150, kWhite}, {250, 150, kBlue}, {350, 150, kBlack}, {50, 150, kBlack}});
  EXPECT_EQ(renderer()->getClipDepth(), 0u);
}

TEST_F(WidgetTest, LayoutFileBuildsATreeWhoseChildrenAreFoundByName) {
  write("screen.csb", R"({"version": 1, "root": {"type": "Node", "name": "root", "width": 640, "height": 960,
    "children": [
      {"type": "Button", "name": "Button_Enter", "x": 320, "y": 100, "normal": {"file": "n.png"},
       "pressed": {"file": "p.png"}, "title": "GO", "titleColor": [1, 2, 3]},
      {"type": "Button", "name": "Button_Left", "x": 40, "y": 500, "normal": {"file": "n.png"}, "enabled": false},
      {"type": "TextAtlas", "name": "LA_1", "x": 320, "y": 860, "text": "1/3", "charMap": "digits.png",
       "itemWidth": 10, "itemHeight": 12, "startChar": "/"},
      {"type": "PageView", "name": "PageView_SelectPage", "x": 320, "y": 500, "width": 400, "height": 300,
       "anchorX": 0.5, "anchorY": 0.5,
       "pages": [{"type": "Panel", "name": "page_0", "children": [
                   {"type": "ImageView", "name": "craft_0", "x": 200, "y": 150, "image": {"file": "d.png"}}]},
                 {"type": "Panel", "name": "page_1"}, {"type": "Panel", "name": "page_2"}]}
    ]}})");
  Node* root = LayoutReader::createNodeWithFile("screen.csb");
  ASSERT_NE(root, nullptr) << log.all();
  scene()->addChild(root);

  auto* enter = findChildByName<Button>(root, "Button_Enter");
  auto* left = findChildByName<Button>(root, "Button_Left");
  auto* label = findChildByName<TextAtlas>(root, "LA_1");
  auto* pv = findChildByName<PageView>(root, "PageView_SelectPage");
  ASSERT_TRUE(enter && left && label && pv);
  EXPECT_EQ(findChildByName(root, "nothing"), nullptr);
  EXPECT_EQ(findChildByName<TextAtlas>(root, "Button_Enter"), nullptr);  // found, but not that kind

  EXPECT_EQ(enter->getTitleText(), "GO");
  EXPECT_EQ(enter->getTitleColor(), Color3B(1, 2, 3));
  EXPECT_FALSE(left->isEnabled());
  EXPECT_EQ(pv->getPages().size(), 3u);
  EXPECT_EQ(pv->getPage(1)->getContentSize(), Size(400, 300));  // pages take the view's size
  EXPECT_NE(findChildByName(pv, "craft_0"), nullptr);

  // The text atlas: one cell per character, resized with its text.
  EXPECT_EQ(label->getString(), "1/3");
  EXPECT_EQ(label->getContentSize(), Size(30, 12));
  label->setString("12/3");
  EXPECT_EQ(label->getContentSize(), Size(40, 12));

  // The enter button works from the file as built: a tap at its place clicks it.
  enter->addClickEventListener([this](Ref*) { ++clicks; });
  touch({{'b', {320, 100}}, {'e', {320, 100}}});
  EXPECT_EQ(clicks, 1);
  // And the disabled one lets the touch through.
  touch({{'b', {40, 500}}, {'e', {40, 500}}});
  EXPECT_EQ(belowBegan, 1);
}

// True when one error line holds every part.
bool errorLineWith(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  for (const auto& line : lines) {
    bool all = line.rfind("E/", 0) == 0;
    for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST_F(WidgetTest, LayoutsThatCannotBeBuiltAreNullAndNameTheFileAndTheReason) {
  struct Case {
    const char* file;
    std::string text;  // empty: the file does not exist
    std::vector<std::string> inLog;
  } cases[] = {
      {"absent.csb", "", {"absent.csb", "not found"}},
      {"json.csb", "{\"version\": 1, ", {"json.csb", "not JSON"}},
      {"empty.csb", " ", {"empty.csb"}},
  };
  for (const auto& c : cases) {
    if (!c.text.empty()) write(c.file, c.text);
    log.lines.clear();
    EXPECT_EQ(LayoutReader::createNodeWithFile(c.file), nullptr) << c.file;
    EXPECT_TRUE(errorLineWith(log.lines, c.inLog)) << c.file << ":\n" << log.all();
  }
}

// A damaged picture or font costs its widget only that picture or font: the screen is
// still built, the widget is still found by its name and kind, and one error line names
// the layout, the place and the file.
TEST_F(WidgetTest, LayoutWithAPictureOrFontThatCannotBeLoadedBuildsWithoutIt) {
  write("broken.png", "not a picture at all");
  struct Case {
    const char* file;
    std::string text;
    const char* name;  // the widget that lost its picture or font
    std::vector<std::string> inLog;
  } cases[] = {
      {"picture.csb",
       R"({"version": 1, "root": {"type": "Node", "name": "root", "children": [
          {"type": "PageView", "name": "pv", "width": 10, "height": 10, "pages": [
            {"type": "Panel", "name": "p0", "children": [
              {"type": "Button", "name": "b", "normal": {"file": "n.png"}, "pressed": {"file": "gone.png"}}]}]}]}})",
       "b", {"picture.csb", "/root/pv/pages[0]/p0/b", "gone.png"}},
      {"normal.csb",
       R"({"version": 1, "root": {"type": "Node", "name": "root", "children": [
          {"type": "Button", "name": "b", "width": 40, "height": 20, "normal": {"file": "broken.png"},
           "title": "GO"}]}})",
       "b", {"normal.csb", "/root/b", "broken.png"}},
      {"frame.csb", R"({"version": 1, "root": {"type": "ImageView", "name": "i", "image": {"frame": "nope.png"}}})",
       "i", {"frame.csb", "/i", "nope.png"}},
      {"background.csb",
       R"({"version": 1, "root": {"type": "Panel", "name": "p", "image": {"file": "gone.png"}}})", "p",
       {"background.csb", "/p", "gone.png"}},
      {"font.csb", R"({"version": 1, "root": {"type": "Text", "name": "t", "text": "A", "font": "gone.fnt"}})", "t",
       {"font.csb", "/t", "gone.fnt"}},
      {"title.csb",
       R"({"version": 1, "root": {"type": "Button", "name": "b", "normal": {"file": "n.png"}, "title": "A",
           "titleFont": "gone.fnt"}})",
       "b", {"title.csb", "/b", "gone.fnt"}},
      {"charmap.csb",
       R"({"version": 1, "root": {"type": "TextAtlas", "name": "a", "text": "1", "charMap": "gone.png",
           "itemWidth": 4, "itemHeight": 4, "startChar": "0"}})",
       "a", {"charmap.csb", "/a", "gone.png"}},
  };
  for (const auto& c : cases) {
    write(c.file, c.text);
    log.lines.clear();
    Node* root = LayoutReader::createNodeWithFile(c.file);
    ASSERT_NE(root, nullptr) << c.file << ":\n" << log.all();
    EXPECT_NE(findChildByName(root, c.name), nullptr) << c.file;
    EXPECT_TRUE(errorLineWith(log.lines, c.inLog)) << c.file << ":\n" << log.all();
  }

  // A button without its picture keeps its place, size and title, and still takes a tap.
  Node* root = LayoutReader::createNodeWithFile("normal.csb");
  ASSERT_NE(root, nullptr);
  scene()->addChild(root);
  auto* b = findChildByName<Button>(root, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getContentSize(), Size(40, 20));
  EXPECT_EQ(b->getTitleText(), "GO");
  b->setPosition(Vec2(100, 100));
  b->addClickEventListener([this](Ref*) { ++clicks; });
  touch({{'b', {100, 100}}, {'e', {100, 100}}});
  EXPECT_EQ(clicks, 1);
  // Texts without their font keep their words for the game to read and change.
  Node* text = LayoutReader::createNodeWithFile("font.csb");
  auto* t = dynamic_cast<Text*>(text);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getString(), "A");
  t->setString("B");
  EXPECT_EQ(t->getString(), "B");
  // What was built and not kept goes with the pool (the sanitizer build sees leaks).
  step();
}

}  // namespace
