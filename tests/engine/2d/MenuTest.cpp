// Menus: which item a touch selects and activates, swallowing, layout in a row; and the
// progress bar driven by percentages.
#include "ContentTestUtil.h"
#include "engine/2d/Menu.h"
#include "engine/2d/ProgressBar.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Layer.h"

using namespace qe;

namespace {

// Drives a menu by hand-made touches and checks which item gets selected, which callback runs and
// what falls through. SetUp puts two 20 x 20 items into a menu and a claiming layer beneath it;
// touches go through the dispatcher, so listener order and claiming are tested along with the
// items. Callbacks append to one list and the layer counts what reaches it, and both keep growing
// until a test clears them. The last tests check row layout and the visible part of a progress
// bar.
class MenuTest : public ct::NullContentTest {
 protected:
  void SetUp() override {
    ct::NullContentTest::SetUp();
    ct::Canvas(20, 20, {255, 255, 255, 255}).save(dir.file("item.png"));
    ct::Canvas(40, 10, {255, 255, 255, 255}).save(dir.file("wide.png"));
    // What lies under the menu: a layer that claims whatever reaches it.
    under = Layer::create();
    // At z -1 the layer lies beneath the menu, so it is offered a touch only after the menu has
    // declined it.
    scene()->addChild(under, -1);
    auto* l = EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so its later moves and end belong to this layer and not to
    // the menu.
    l->onTouchBegan = [this](Touch*, Event*) { ++belowBegan; return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, under);

    a = item("a");
    b = item("b");
    a->setPosition(Vec2(100, 100));  // covers 90..110
    b->setPosition(Vec2(200, 100));
    menu = Menu::create(a, b);
    menu->setPosition(Vec2(0, 0));
    scene()->addChild(menu);
  }
  // Each state gets its own sprite, so a test can tell by pointer which one is showing although
  // all three look alike. The callback copies the name because it runs long after this call has
  // returned.
  MenuItemSprite* item(const std::string& name) {
    auto* normal = Sprite::create("item.png");
    auto* selected = Sprite::create("item.png");
    auto* disabled = Sprite::create("item.png");
    auto* it = MenuItemSprite::create(normal, selected, disabled, [this, name](Ref* sender) {
      activated.push_back(name);
      EXPECT_NE(dynamic_cast<MenuItem*>(sender), nullptr);
    });
    it->setName(name);
    return it;
  }
  // Replays a script of 'b' (began), 'm' (moved) and 'e' (ended) steps, all with touch id 1, so
  // one script is one finger.
  void touch(const std::vector<std::pair<char, Vec2>>& steps) {
    for (const auto& [kind, p] : steps) {
      if (kind == 'b') dispatcher()->dispatchTouchBegan(1, p);
      if (kind == 'm') dispatcher()->dispatchTouchMoved(1, p);
      if (kind == 'e') dispatcher()->dispatchTouchEnded(1, p);
    }
  }
  Layer* under = nullptr;
  Menu* menu = nullptr;
  MenuItemSprite *a = nullptr, *b = nullptr;
  std::vector<std::string> activated;
  int belowBegan = 0;
};

TEST_F(MenuTest, ItemIsSelectedWhileHeldAndActivatedOnlyWhenReleasedOnIt) {
  dispatcher()->dispatchTouchBegan(1, Vec2(105, 95));
  EXPECT_TRUE(a->isSelected());
  EXPECT_EQ(a->getVisibleImage(), a->getSelectedImage());
  // b covers 190..210, so x 195 is inside it.
  dispatcher()->dispatchTouchMoved(1, Vec2(195, 100));  // slides onto b: the selection follows
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  dispatcher()->dispatchTouchEnded(1, Vec2(195, 100));
  EXPECT_FALSE(b->isSelected());
  EXPECT_EQ(activated, std::vector<std::string>{"b"});

  // The items leave x 110..190 free, so a touch begun at 150 goes to the layer, and sliding onto a
  // afterwards activates nothing. The corner (110, 110) still counts as inside a.
  struct Case {
    const char* what;
    std::vector<std::pair<char, Vec2>> steps;
    std::vector<std::string> activated;
    int below;
  } cases[] = {
      {"tap", {{'b', {100, 100}}, {'e', {101, 101}}}, {"a"}, 0},
      {"slide off and let go", {{'b', {100, 100}}, {'m', {150, 100}}, {'e', {150, 100}}}, {}, 0},
      {"begin outside, end on it", {{'b', {150, 100}}, {'m', {100, 100}}, {'e', {100, 100}}}, {}, 1},
      {"edge of the item", {{'b', {110, 110}}, {'e', {110, 110}}}, {"a"}, 0},
  };
  for (const auto& c : cases) {
    // The drag above left "b" in the list, and each case would add to it.
    activated.clear();
    belowBegan = 0;
    touch(c.steps);
    EXPECT_EQ(activated, c.activated) << c.what;
    EXPECT_EQ(belowBegan, c.below) << c.what;
  }
}

TEST_F(MenuTest, DisabledHiddenOrOffStageItemsTakeNoTouches) {
  a->setEnabled(false);
  EXPECT_EQ(a->getVisibleImage(), a->getDisabledImage());
  touch({{'b', {100, 100}}, {'e', {100, 100}}});
  EXPECT_TRUE(activated.empty());
  EXPECT_EQ(belowBegan, 1);  // not claimed, so it falls through

  menu->setVisible(false);
  touch({{'b', {200, 100}}, {'e', {200, 100}}});
  EXPECT_TRUE(activated.empty());

  // Shown again, so that only the removal can explain why the next touch finds no item.
  menu->setVisible(true);
  menu->removeFromParent();
  touch({{'b', {200, 100}}, {'e', {200, 100}}});
  EXPECT_TRUE(activated.empty());
  // One each for the disabled item, the hidden menu and the removed menu; the count is not reset
  // between them.
  EXPECT_EQ(belowBegan, 3);
}

TEST_F(MenuTest, CallbackMayTearTheMenuDown) {
  // Replaces the recording callback, and removes the menu while its own touch is still being
  // dispatched.
  b->setCallback([this](Ref*) { menu->removeFromParent(); });
  touch({{'b', {200, 100}}, {'e', {200, 100}}});
  EXPECT_EQ(menu->getParent(), nullptr);
  touch({{'b', {200, 100}}, {'e', {200, 100}}});  // the listener went with it
  EXPECT_EQ(belowBegan, 1);
}

TEST_F(MenuTest, ItemsAlignInARowWithPaddingUsingScaledWidths) {
  auto* wide = MenuItemImage::create("wide.png", "wide.png");
  ASSERT_NE(wide, nullptr);
  wide->setScale(0.5f);  // 20 wide on screen
  menu->addChild(wide, 2);  // items are laid out in drawing order
  menu->alignItemsHorizontallyWithPadding(10);
  // 20 + 10 + 20 + 10 + 20 = 80, centred on the menu's origin.
  EXPECT_EQ(a->getPosition(), Vec2(-30, 0));
  // The row starts at -40, so the centres are -40 + 10 = -30, then 0, then 30.
  EXPECT_EQ(b->getPosition(), Vec2(0, 0));
  EXPECT_EQ(wide->getPosition(), Vec2(30, 0));
  EXPECT_EQ(MenuItemImage::create("none.png", "none.png"), nullptr);
}

TEST_F(MenuTest, ProgressBarShowsThePartGivenByMidpointRateAndPercentage) {
  ProgressBar* bar = ProgressBar::create(Sprite::create("wide.png"));
  ASSERT_NE(bar, nullptr);
  // The visible part is in fractions of the sprite. On an axis with rate 1 its size is the
  // percentage and its origin is midpoint times the hidden rest: midpoint 1 at 25% gives 1 x 0.75
  // = 0.75. An axis with rate 0 stays whole.
  struct Case {
    Vec2 mid, rate;
    float pct;
    Rect visible;
  } cases[] = {
      {{0, 0}, {1, 0}, 50, {0, 0, 0.5f, 1}},        // the HUD bar: fills from the left edge
      {{0, 0}, {1, 0}, 150, {0, 0, 1, 1}},          // clamped to 100
      {{0, 0}, {1, 0}, -5, {0, 0, 0, 1}},           // clamped to 0
      {{1, 0}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},   // from the right edge
      {{0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.5f, 0.5f}},
      {{0, 0}, {0, 1}, 40, {0, 0, 1, 0.4f}},        // vertical
  };
  for (const auto& c : cases) {
    bar->setMidpoint(c.mid);
    bar->setBarChangeRate(c.rate);
    bar->setPercentage(c.pct);
    Rect v = bar->getVisibleFraction();
    EXPECT_NEAR(v.origin.x, c.visible.origin.x, 1e-6) << c.pct;
    EXPECT_NEAR(v.origin.y, c.visible.origin.y, 1e-6) << c.pct;
    EXPECT_NEAR(v.size.width, c.visible.size.width, 1e-6) << c.pct;
    EXPECT_NEAR(v.size.height, c.visible.size.height, 1e-6) << c.pct;
  }
  EXPECT_EQ(bar->getPercentage(), 40);

  // A progress action drives it through the percentage interface.
  bar->setMidpoint(Vec2(0, 0));
  bar->setBarChangeRate(Vec2(1, 0));
  scene()->addChild(bar);
  bar->runAction(ProgressFromTo::create(0.5f, 100, 0));
  step(15);  // a quarter second
  // Half of the 0.5 s run is 50; a frame changes it by about 3.3, so the tolerance allows for one
  // frame more or less.
  EXPECT_NEAR(bar->getPercentage(), 50, 4);
  // 45 frames make 0.75 s, past the action's end, so the value must be exactly 0.
  step(30);
  EXPECT_EQ(bar->getPercentage(), 0);
  EXPECT_EQ(ProgressBar::create(nullptr), nullptr);
}

}  // namespace
