/*
 * Checks scene graph nodes both alone and on a running scene: child order, conversion between
 * spaces, suspension off stage, colour cascade and the JSON dump. Tests that need time put a scene
 * up with stage() and advance it with step(), whose frames last 1/60 s, so 60 of them make one
 * second. New nodes belong to the autorelease pool, so a node that must outlive a frame needs a
 * parent or a retain. The fixture resets the scene manager, the notification centre and the pool
 * around each test, which keeps state from crossing over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreFixture.h"
#include "engine/actions/Actions.h"
#include "engine/base/JsonWriter.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

using namespace qe;

using NodeTest = CoreTest;

namespace {
// Lists the tags in the order the children are stored, which is the order under test.
std::vector<int> tagsOf(const Node* n) {
  std::vector<int> t;
  for (Node* c : n->getChildren()) t.push_back(c->getTag());
  return t;
}
Node* tagged(int tag) {
  Node* n = Node::create();
  n->setTag(tag);
  return n;
}
void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}
}  // namespace

// Children sort by z, and those with equal z by arrival. Adding 1 to 5 with z 2, -1, 2, 0, -1
// gives 2 and 5, then 4, then 1 and 3.
TEST_F(NodeTest, ChildrenAreOrderedByZThenArrivalAndFoundByTagOrName) {
  Node* root = Node::create();
  root->addChild(tagged(1), 2);
  root->addChild(tagged(2), -1);
  root->addChild(tagged(3), 2);
  root->addChild(tagged(4), 0, "four");
  root->addChild(tagged(5), -1);
  EXPECT_EQ(tagsOf(root), (std::vector<int>{2, 5, 4, 1, 3}));
  root->getChildByTag(2)->setLocalZOrder(2);  // arrives again: last among z 2
  EXPECT_EQ(tagsOf(root), (std::vector<int>{5, 4, 1, 3, 2}));
  EXPECT_EQ(root->getChildByName("four")->getTag(), 4);
  // A tag that no child has gives null, not a failure.
  EXPECT_EQ(root->getChildByTag(99), nullptr);
  root->removeChildByTag(1);
  EXPECT_EQ(tagsOf(root), (std::vector<int>{5, 4, 3, 2}));
  root->removeAllChildren();
  EXPECT_EQ(root->getChildrenCount(), 0u);
}

// One row of the transform table: the parent's placement first, then the node's own. The parent
// scales evenly, while the node has separate factors for x and y.
struct TransformCase {
  Vec2 parentPos;
  float parentRot, parentScale;
  Vec2 pos, anchor;
  Size size;
  float rot, sx, sy;
};

class NodeTest_Transform : public CoreTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(NodeTest_Transform, WorldAndNodeSpaceRoundTrip) {
  const TransformCase& c = GetParam();
  Node* parent = Node::create();
  parent->setPosition(c.parentPos);
  parent->setRotation(c.parentRot);
  parent->setScale(c.parentScale);
  Node* n = Node::create();
  n->setContentSize(c.size);
  n->setAnchorPoint(c.anchor);
  n->setPosition(c.pos);
  n->setRotation(c.rot);
  n->setScale(c.sx, c.sy);
  parent->addChild(n);
  // Points in the node's own space; the last two lie outside its content box, since conversion is
  // not limited to the box.
  for (Vec2 p : {Vec2(0, 0), Vec2(13, -7), Vec2(-250, 400)}) {
    // Both directions are tried, as each conversion must undo the other. The tolerance is double
    // the usual one because rounding builds up over two matrices with coordinates in the hundreds.
    expectNear(n->convertToNodeSpace(n->convertToWorldSpace(p)), p, 2e-3f);
    expectNear(n->convertToWorldSpace(n->convertToNodeSpace(p)), p, 2e-3f);
  }
  // The anchor point of the content box lands on the position, in the parent's space.
  expectNear(parent->convertToNodeSpace(n->convertToWorldSpaceAR(Vec2())), c.pos, 2e-3f);
}

// The rows go from a plain offset with an empty content size to negative angles, uneven scales and
// a mirrored x axis. No scale may be 0, since such a transform has no inverse and could not make
// the round trip.
INSTANTIATE_TEST_SUITE_P(Table, NodeTest_Transform,
                         ::testing::Values(TransformCase{{0, 0}, 0, 1, {10, 20}, {0, 0}, {0, 0}, 0, 1, 1},
                                           TransformCase{{320, 480}, 30, 2, {-40, 15}, {0.5f, 0.5f}, {100, 60}, 45, 1, 1},
                                           TransformCase{{5, 5}, -90, 0.5f, {100, 0}, {1, 0}, {64, 32}, 170, 3, 0.25f},
                                           TransformCase{{0, 960}, 180, 1.5f, {7, 7}, {0.2f, 0.9f}, {10, 300}, -33, -1, 2}));

TEST_F(NodeTest, RotationIsClockwiseInDegreesWithScaleAboutTheAnchor) {
  Node* n = Node::create();
  n->setContentSize(Size(20, 10));
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  n->setPosition(100, 100);
  n->setRotation(90);
  n->setScale(2);
  // Local (20, 5) is 10 right of the anchor (10, 5): scaled to 20, turned clockwise to point down.
  expectNear(n->convertToWorldSpace(Vec2(20, 5)), Vec2(100, 80));
  expectNear(n->convertToWorldSpace(Vec2(10, 10)), Vec2(110, 100));  // 5 up -> 10 right
  // The 20 by 10 box doubles to 40 by 20, and the quarter turn swaps the sides to 20 by 40.
  Rect box = n->getBoundingBox();
  EXPECT_NEAR(box.size.width, 20, 1e-3);
  EXPECT_NEAR(box.size.height, 40, 1e-3);
}

// Both setters write the same z angle. Setting the 3D rotation replaces the 40 with 0, and setting
// the 2D one leaves x and y as they were.
TEST_F(NodeTest, TheThreeDRotationsZIsTheTwoDRotation) {
  Node* n = Node::create();
  n->setRotation(40);
  n->setRotation3D(Vec3(12, 30, 0));
  EXPECT_EQ(n->getRotation(), 0.f);
  n->setRotation(-15);
  EXPECT_EQ(n->getRotation3D(), Vec3(12, 30, -15));
}

// Follows one node on stage, off without cleanup, on again, and off with cleanup. The callback
// count and the position show whether time passed for it.
TEST_F(NodeTest, OffStageSuspendsCallbacksAndActionsAndCleanupEndsThem) {
  Scene* s = stage();
  Node* n = Node::create();
  n->retain();  // held by the test, as a pool would hold it
  int runs = 0;
  n->schedule([&](float) { ++runs; }, 0.f, "t");
  // 60 units in one second is one unit per frame, so the position can be compared directly with
  // the number of frames stepped on stage.
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  step(10);  // not on stage yet: both wait
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(n->getPositionX(), 0.f);

  s->addChild(n);
  step(30);
  EXPECT_EQ(runs, 30);
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);

  // Passing false keeps the callback and the half-finished move. The test's retain keeps the node
  // alive while it has no parent.
  n->removeFromParentAndCleanup(false);  // a pool takes it back
  step(30);
  EXPECT_EQ(runs, 30);
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);

  s->addChild(n);  // spawned again: resumes exactly
  step(30);
  EXPECT_EQ(runs, 60);
  // The finished action lands on its end value exactly, so no tolerance is needed here, unlike at
  // the halfway point.
  EXPECT_EQ(n->getPositionX(), 60.f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

  n->runAction(MoveBy::create(1.0f, Vec2(0, 60)));
  // Passing true drops the callback and the new move before a frame has run, so adding the node
  // again below brings nothing back and y stays 0.
  n->removeFromParentAndCleanup(true);
  EXPECT_FALSE(n->isScheduled(ScheduleKey("t")));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  s->addChild(n);
  step(30);
  EXPECT_EQ(runs, 60);
  EXPECT_EQ(n->getPositionY(), 0.f);
  // Balances the retain at the top; the scene still holds the node.
  n->release();
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  child->setOpacity(128);
  parent->setOpacity(128);
  // The parent's cascade is still off, so its 128 has no effect on the child.
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  parent->setCascadeOpacityEnabled(true);
  // Switching the cascade on updates children at once: 128 * 128 / 255 is 64.25, shown as 64.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  parent->setColor(Color3B(255, 0, 128));
  parent->setCascadeColorEnabled(true);
  child->setColor(Color3B(255, 255, 255));
  // White multiplied by the parent's colour gives the parent's colour. The child's own colour
  // stays white, as the cascade affects just the displayed value.
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
  EXPECT_EQ(child->getColor(), Color3B::WHITE);
}

// Adds a field of its own through dumpFields(), which the dump places after the common fields and
// before the children.
struct DumpedCraft : Node {
  int hp = 7;
  void dumpFields(JsonWriter& w) const override { w.field("hp", hp); }
};

TEST_F(NodeTest, DumpWritesTheTreeWithClassFields) {
  Node* root = Node::create();
  root->setTag(100);
  auto* c = createWithInit<DumpedCraft>();
  c->setPosition(1.5f, -2);
  c->setName("player");
  root->addChild(c, 3);
  // Added second but with z -1, so it is dumped first. The alpha of 40 in its colour becomes the
  // node's opacity.
  root->addChild(LayerColor::create(Color4B(255, 0, 0, 40), 10, 20), -1, 456);
  JsonWriter w;
  root->dump(w);
  // Compares the whole text, so field order, number format (1.5 and -2, with no trailing zeros)
  // and defaults such as tag -1 are all fixed here. A new common field means changing this string.
  EXPECT_EQ(w.str(),
            "{\"type\":\"Node\",\"tag\":100,\"name\":\"\",\"z\":0,\"pos\":[0,0],\"rot\":0,\"rot3d\":[0,0,0],"
            "\"scale\":[1,1],\"anchor\":[0,0],\"size\":[0,0],\"visible\":true,\"opacity\":255,\"children\":["
            "{\"type\":\"LayerColor\",\"tag\":456,\"name\":\"\",\"z\":-1,\"pos\":[0,0],\"rot\":0,\"rot3d\":[0,0,0],"
            "\"scale\":[1,1],\"anchor\":[0.5,0.5],\"size\":[10,20],\"visible\":true,\"opacity\":40,"
            "\"color\":[255,0,0],\"children\":[]},"
            "{\"type\":\"DumpedCraft\",\"tag\":-1,\"name\":\"player\",\"z\":3,\"pos\":[1.5,-2],"
            "\"rot\":0,\"rot3d\":[0,0,0],\"scale\":[1,1],\"anchor\":[0,0],\"size\":[0,0],\"visible\":true,"
            "\"opacity\":255,\"hp\":7,\"children\":[]}]}");
}

namespace ground {
// Empty subclasses: they define no name themselves, yet must be reported as GroundMap and Warning,
// without the namespace.
struct GroundMap : Layer {};
struct Warning : LayerColor {};
}  // namespace ground

// Every node reports its own class, however deep under the engine's classes and whatever
// namespace it lives in.
TEST_F(NodeTest, EveryNodeReportsItsOwnClassName) {
  struct Case { RefPtr<Node> node; const char* type; } cases[] = {
      {RefPtr<Node>(Layer::create()), "Layer"},
      {RefPtr<Node>(createWithInit<ground::GroundMap>()), "GroundMap"},
      {RefPtr<Node>(LayerColor::create()), "LayerColor"},
      {RefPtr<Node>(createWithInit<ground::Warning>()), "Warning"},
      {RefPtr<Node>(Scene::create()), "Scene"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->getTypeName(), c.type);
    JsonWriter w;
    c.node->dump(w);
    // rfind with position 0 can match just at the start of the text, so this checks that the dump
    // opens with the type.
    EXPECT_EQ(w.str().rfind(std::string("{\"type\":\"") + c.type + "\"", 0), 0u) << w.str();
  }
}
