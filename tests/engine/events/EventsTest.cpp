/*
 * Drives EventDispatcher with touches, controller input and custom events on a live scene, then
 * checks NotificationCentre. Listeners append to shared records as they run, and comparing a whole
 * record checks order, delivery and silence together. A listener that claims a touch in its began
 * call-back also gets the moved and ended phases; one that declines is asked only once. Several
 * tests remove listeners, nodes or the centre itself from inside a call-back, where the code that
 * is still dispatching must survive the change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/CoreFixture.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCentre.h"
#include "engine/scene/Node.h"

using namespace qe;

class EventsTest : public CoreTest {
 protected:
  void SetUp() override {
    // The base has to be set up first, since the stage and the dispatcher are both reached through
    // it.
    CoreTest::SetUp();
    scene = stage();
    d = sm->getEventDispatcher();
  }
  // A node on stage with a one-by-one listener that logs "<name>.<phase>".
  Node* touchable(const std::string& name, bool claims, bool swallows, int z = 0, Node* parent = nullptr) {
    Node* n = Node::create();
    (parent ? parent : scene)->addChild(n, z);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallows);
    // Captures by copy, because name and claims are gone once this function returns while the
    // listener lives on.
    l->onTouchBegan = [=, this](Touch*, Event*) { calls.push_back(name + ".began"); return claims; };
    l->onTouchMoved = [=, this](Touch* t, Event*) { calls.push_back(name + ".moved"); lastDelta = t->getDelta(); };
    l->onTouchEnded = [=, this](Touch*, Event*) { calls.push_back(name + ".ended"); };
    d->addEventListenerWithSceneGraphPriority(l, n);
    return n;
  }
  // One complete touch with id 0. It ends where it moved to, so the only movement is (3, -4).
  void tap(Vec2 p = Vec2(10, 10)) {
    d->dispatchTouchBegan(0, p);
    d->dispatchTouchMoved(0, p + Vec2(3, -4));
    d->dispatchTouchEnded(0, p + Vec2(3, -4));
  }
  Scene* scene = nullptr;
  EventDispatcher* d = nullptr;
  std::vector<std::string> calls;
  Vec2 lastDelta;
};

TEST_F(EventsTest, TopmostIsAskedFirstAndASwallowingClaimHidesTheTouch) {
  touchable("bottom", true, false);
  touchable("middle", true, false, 1);
  touchable("top", false, true, 2);  // asked, does not claim: the touch goes on
  tap();
  EXPECT_EQ(calls, (std::vector<std::string>{"top.began", "middle.began", "bottom.began", "middle.moved", "bottom.moved",
                                             "middle.ended", "bottom.ended"}));
  EXPECT_EQ(lastDelta, Vec2(3, -4));

  calls.clear();
  // Claims and swallows, so the three listeners below it are not even asked. Earlier "top"
  // swallowed too, but without a claim that had no effect.
  touchable("cover", true, true, 3);
  tap();
  EXPECT_EQ(calls, (std::vector<std::string>{"cover.began", "cover.moved", "cover.ended"}));
}

TEST_F(EventsTest, GlobalZOrderAndFixedPrioritiesComeBeforeDrawOrder) {
  Node* low = touchable("low", false, false, 5);
  touchable("high", false, false, 0);
  // Child 0 is "high" although it was added second, because the children stand in local z order, 0
  // before 5. Its global z then outranks the local z of "low".
  scene->getChildren().at(0)->setGlobalZOrder(10);  // "high" is drawn last of all
  (void)low;
  for (int prio : {-2, 3, -7}) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, prio](Touch*, Event*) { calls.push_back("fixed" + std::to_string(prio)); return false; };
    d->addEventListenerWithFixedPriority(l, prio);
  }
  // No listener claims, so all five are asked. Negative fixed priorities run before the node
  // listeners and positive ones after them, each group in ascending order: -7, -2, the nodes, 3.
  d->dispatchTouchBegan(0, Vec2());
  EXPECT_EQ(calls, (std::vector<std::string>{"fixed-7", "fixed-2", "high.began", "low.began", "fixed3"}));
}

TEST_F(EventsTest, NodesOffStageOrPausedGetNothing) {
  Node* off = touchable("off", true, false);
  Node* paused = touchable("paused", true, false);
  Node* parent = Node::create();  // never added to the scene
  // Nothing else holds this node, as it never joins the scene; the release at the end balances
  // this.
  parent->retain();
  touchable("detached", true, false, 0, parent);
  off->retain();
  // Without cleanup the node keeps its listener, which the later addChild relies on. The retain
  // above keeps the node alive while it is off stage.
  off->removeFromParentAndCleanup(false);
  paused->pause();
  tap();
  EXPECT_TRUE(calls.empty());
  scene->addChild(off);  // back on stage: its listener works again
  paused->resume();
  d->dispatchTouchBegan(0, Vec2());
  // The two are "off" and "paused"; "detached" still has no way up to the running scene.
  EXPECT_EQ(calls.size(), 2u);
  off->release();
  parent->release();
}

TEST_F(EventsTest, ListenersMayRemoveThemselvesAndTheirNodeDuringDispatch) {
  Node* n = Node::create();
  scene->addChild(n);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) { return true; };
  // The pointer l is copied because it is a variable of this test that the call-back needs for
  // naming its own listener. The call-back then removes the listener it is running in, so the
  // dispatcher must keep that listener alive until it returns.
  l->onTouchEnded = [&, l](Touch*, Event*) {
    calls.push_back("ended");
    d->removeEventListener(l);
    n->removeFromParent();  // last reference to the node goes here
  };
  d->addEventListenerWithSceneGraphPriority(l, n);
  tap();
  // Finds no listener any more, so the record keeps its single entry.
  tap();
  EXPECT_EQ(calls, (std::vector<std::string>{"ended"}));
  EXPECT_EQ(d->getListenerCount(), 0u);
  EXPECT_EQ(scene->getChildrenCount(), 0u);

  // Taken off and put back from inside its own call-back: still one listener, asked once.
  calls.clear();
  auto* again = EventListenerTouchOneByOne::create();
  again->onTouchBegan = [&, again](Touch*, Event*) {
    calls.push_back("began");
    // Removal and re-adding both happen while this listener is being dispatched. Were the removal
    // applied late, it would cancel the re-adding; were the listener entered twice, the second tap
    // would log twice.
    d->removeEventListener(again);
    d->addEventListenerWithFixedPriority(again, 5);
    return false;
  };
  d->addEventListenerWithFixedPriority(again, 5);
  tap();
  tap();
  EXPECT_EQ(calls, (std::vector<std::string>{"began", "began"}));
  EXPECT_EQ(d->getListenerCount(), 1u);
  d->removeEventListener(again);
  EXPECT_EQ(d->getListenerCount(), 0u);  // and gone for good (ASan/LSan watch the reference)
}

TEST_F(EventsTest, ControllerKeysAndAxesCarryTheirValuesAndKeyStatus) {
  Node* n = Node::create();
  scene->addChild(n);
  auto* l = EventListenerController::create();
  std::vector<std::pair<int, float>> seen;
  l->onKeyDown = [&](Controller* c, int code, Event*) { seen.push_back({code, c->getKeyStatus(code).value}); };
  // Key-up is stored under the negated code, so a press and a release of one key stay
  // distinguishable. The value is read from the controller, so the key status must be updated
  // before the listener runs.
  l->onKeyUp = [&](Controller* c, int code, Event*) { seen.push_back({-code, c->getKeyStatus(code).value}); };
  l->onAxisEvent = [&](Controller* c, int code, Event*) { seen.push_back({code, c->getKeyStatus(code).value}); };
  int connected = 0;
  l->onConnected = [&](Controller*, Event*) { ++connected; };
  d->addEventListenerWithSceneGraphPriority(l, n);
  bool discovered = false;
  // The handler reports the pad from inside startControllerDiscovery, so it has to be set, and the
  // listener registered, before discovery starts.
  d->setControllerDiscoveryHandler([&] { discovered = true; d->dispatchControllerConnected(0, "pad"); });
  d->startControllerDiscovery();
  d->dispatchControllerKey(0, ControllerKey::BUTTON_DPAD_UP, true, 1.0f);
  d->dispatchControllerKey(0, ControllerKey::BUTTON_DPAD_UP, false, 0.f);
  d->dispatchControllerAxis(0, ControllerKey::JOYSTICK_RIGHT_Y, -0.5f);
  EXPECT_TRUE(discovered);
  EXPECT_EQ(connected, 1);
  // The literal 1010 also pins the numeric value of BUTTON_DPAD_UP.
  EXPECT_EQ(seen, (std::vector<std::pair<int, float>>{{1010, 1.f}, {-1010, 0.f}, {ControllerKey::JOYSTICK_RIGHT_Y, -0.5f}}));
  EXPECT_EQ(d->getController(0)->getDeviceName(), "pad");
}

TEST_F(EventsTest, CustomEventsReachListenersOfThatName) {
  int hits = 0;
  void* got = nullptr;
  d->addCustomEventListener("boom", [&](EventCustom* e) { ++hits; got = e->getUserData(); });
  // Adds 100 so that a delivery to the wrong name would show up in the count.
  d->addCustomEventListener("other", [&](EventCustom*) { hits += 100; });
  int payload = 5;
  d->dispatchCustomEvent("boom", &payload);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(got, &payload);
  d->removeCustomEventListeners("boom");
  d->dispatchCustomEvent("boom");
  EXPECT_EQ(hits, 1);
}

namespace {
struct Hud : Node {
  std::vector<std::string> got;
  // Records only whether the post carried an object.
  void onOver(Ref* obj) { got.push_back(obj ? "obj" : "null"); }
};
}  // namespace

TEST_F(EventsTest, NotificationCentreCallsObserversAndCanBeDiscardedWhole) {
  auto* nc = NotificationCentre::getInstance();
  auto* oldHud = createWithInit<Hud>();
  oldHud->retain();
  nc->addObserver(oldHud, &Hud::onOver, "ShowGameOver");
  nc->postNotification("ShowGameOver");
  nc->postNotification("ShowGameWin");
  EXPECT_EQ(oldHud->got, (std::vector<std::string>{"null"}));

  // A new battle scene throws every old observer away and registers its own.
  NotificationCentre::destroyInstance();
  nc = NotificationCentre::getInstance();
  EXPECT_EQ(nc->getObserverCount(), 0u);
  auto* hud = createWithInit<Hud>();
  hud->retain();
  nc->addObserver(hud, &Hud::onOver, "ShowGameOver");
  nc->postNotification("ShowGameOver", hud);
  EXPECT_EQ(oldHud->got.size(), 1u);
  EXPECT_EQ(hud->got, (std::vector<std::string>{"obj"}));
  EXPECT_EQ(nc->getObserverCount("ShowGameOver"), 1u);

  // Gives up the test's own reference. The centre holds none, so the drain that follows destroys
  // the node.
  hud->release();
  AutoreleasePool::current().drain();  // destroyed: forgotten, never called again
  EXPECT_EQ(nc->getObserverCount(), 0u);
  nc->postNotification("ShowGameOver");
  oldHud->release();
}

TEST_F(EventsTest, DiscardingTheCentreFromInsideAPostIsSafe) {
  auto* nc = NotificationCentre::getInstance();
  int later = 0;
  nc->addObserver(scene, [](Ref*) { NotificationCentre::destroyInstance(); }, "x");
  // Matches the post below as well, so only the destruction of the centre by the first observer
  // keeps it from running.
  nc->addObserver(scene, [&](Ref*) { ++later; }, "x", scene);
  nc->postNotification("x", scene);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(NotificationCentre::getInstance()->getObserverCount(), 0u);

  // Discarded inside a post of a centre that replaced one discarded inside its own post.
  nc = NotificationCentre::getInstance();
  nc->addObserver(scene, [&](Ref*) {
    NotificationCentre::destroyInstance();
    auto* fresh = NotificationCentre::getInstance();
    // Runs inside two posts at once: the outer one of the first centre and the inner one of its
    // replacement. It adds 1 to later and the outer observer adds 1 after the inner post returns,
    // giving 2.
    fresh->addObserver(scene, [&](Ref*) { NotificationCentre::destroyInstance(); ++later; }, "y");
    fresh->postNotification("y", nullptr);
    ++later;
  }, "x");
  nc->postNotification("x", nullptr);
  EXPECT_EQ(later, 2);  // ASan watches both centres go
}
