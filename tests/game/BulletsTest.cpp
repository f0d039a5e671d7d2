// Projectiles as built, and the missile's homing step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "craft/Bullets.h"
#include "battle/GameControllers.h"
#include "app/GameResources.h"
#include "app/GameGlobal.h"
#include "effects/EffectSprite3D.h"
#include "GameTestEnv.h"
#include "effects/ParticleManager.h"
#include "effects/Pickups.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

// Gives each test its own layer under the scene and registers it with EnemyController, so the
// enemies a test spawns are there for its missiles to find.
class BulletsTest : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    layer_ = qe::Layer::create();
    scene()->addChild(layer_);
    ASSERT_TRUE(EnemyController::init(layer_));
  }
  void TearDown() override {
    // The enemy list is static and outlives the fixture, so it is emptied here, before the base
    // class tears down. Erasing the last index each time keeps the index valid while the list
    // shrinks.
    auto& enemies = EnemyController::enemies;
    while (!enemies.empty()) EnemyController::erase(static_cast<int>(enemies.size()) - 1);
    GameTestEnv::TearDown();
  }
  // A fresh missile as its launcher leaves it: placed, turned and given its drift.
  Missile* launch(qe::Vec2 at, float rotation, qe::Vec2 drift) {
    Missile* m = Missile::create();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so can't
    // be used in a function that returns a pointer; the null is handed back by hand.
    EXPECT_NE(m, nullptr);
    if (!m) return nullptr;
    layer_->addChild(m);
    m->setPosition(at);
    m->setRotation(rotation);
    m->setVector(drift);
    return m;
  }
  qe::Layer* layer_ = nullptr;
};

TEST_F(BulletsTest, DamageOfEachKindAndTheBulletPowerUpgrade) {
  // The stored power goes in before the global instance is dropped, so an instance built
  // afterwards can't be left over from an earlier test.
  store()->setIntegerForKey("Bulpower", 2);
  GameGlobal::purgeGlobalInstance();
  // The makers are lambdas without captures, which turn into plain function pointers. Each spells
  // out Bullet* as its return type, since a lambda returning the derived pointer would not
  // convert.
  struct Case { Bullet* (*make)(); int type; int owner; float damage; };
  const Case cases[] = {
      {[]() -> Bullet* { return PlayerBullet::create(); }, kPlayerBullet, kOwnerPlayer, 5},
      {[]() -> Bullet* { return Missile::create(); }, kMissile, kOwnerPlayer, 20},
      {[]() -> Bullet* { return Bullet::create(); }, kBullet, kOwnerEnemy, 16},
      {[]() -> Bullet* { return TKBullet::create(); }, kTKBullet, kOwnerEnemy, 16},
  };
  for (const Case& c : cases) {
    Bullet* b = c.make();
    ASSERT_NE(b, nullptr) << c.type;
    EXPECT_EQ(b->getType(), c.type);
    EXPECT_EQ(b->getOwner(), c.owner);
    EXPECT_FLOAT_EQ(b->getDamage(), c.damage) << c.type;
    EXPECT_FLOAT_EQ(b->getRadius(), 10);
    EXPECT_NE(b->getModel(), nullptr);
  }
}

TEST_F(BulletsTest, ParticlesComeFromTheRegistryAndSitWhereEachKindWearsThem) {
  // What a battle has ready before it builds its first projectile.
  loadBattleAtlases();
  registerBattleParticles();
  struct System {
    bool onModel;  // a child of the model sprite, else of the projectile node
    const char* key;
    const char* frame;
    int z;
    qe::Vec2 pos;  // (-1, -1): the centre of the model sprite
    float scale;
    int total;  // -1: as the definition says
  };
  struct Case {
    const char* name;
    Bullet* (*make)();
    float nodeScale;
    std::vector<System> systems;
  };
  // A marker, not an offset: the position check below swaps it for half the model's content size,
  // so the table holds whatever size the model has.
  const qe::Vec2 centre(-1, -1);
  // Shared by both enemy shots. Its total of 2 is checked as a fixed number, not taken from the
  // definition.
  const System flareBehindSprite{true, "missileFlare", "toonFlare.png", -2, centre, 2.5f, 2};
  const Case cases[] = {
      {"PlayerBullet", []() -> Bullet* { return PlayerBullet::create(); }, 1, {}},
      {"Bullet", []() -> Bullet* { return Bullet::create(); }, 1.5f, {flareBehindSprite}},
      {"TKBullet", []() -> Bullet* { return TKBullet::create(); }, 1.5f, {flareBehindSprite}},
      {"Missile", []() -> Bullet* { return Missile::create(); }, 1,
       {{false, "emission", "toonSmoke.png", 1, {0, -60}, 1, -1},
        {false, "missileFlare", "toonFlare.png", 2, {0, -45}, 2.5f, -1}}},
  };
  auto* frames = qe::SpriteFrameCache::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bullet* b = c.make();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->getScale(), c.nodeScale);
    // Direct children of both the projectile and its model are gathered, since a system may hang
    // on either. Comparing the count first makes an unlisted extra system fail too, and is the
    // whole check for PlayerBullet, whose list is empty.
    std::vector<qe::ParticleSystem*> found;
    for (qe::Node* parent : {static_cast<qe::Node*>(b), b->getModel()})
      for (qe::Node* n : parent->getChildren())
        if (auto* ps = dynamic_cast<qe::ParticleSystem*>(n)) found.push_back(ps);
    ASSERT_EQ(found.size(), c.systems.size());
    for (const System& want : c.systems) {
      SCOPED_TRACE(want.key);
      qe::ParticleSystem* ps = nullptr;
      // Matched by definition and z-order only; the parent is left out so that a system on the
      // wrong node fails on its own line below.
      for (qe::ParticleSystem* f : found)
        if (f->getDefinitionName() == want.key && f->getLocalZOrder() == want.z) ps = f;
      ASSERT_NE(ps, nullptr);
      EXPECT_EQ(ps->getParent(), want.onModel ? b->getModel() : static_cast<qe::Node*>(b));
      const qe::Size model = b->getModel()->getContentSize();
      EXPECT_EQ(ps->getPosition(), want.pos == centre ? qe::Vec2(model.width / 2, model.height / 2) : want.pos);
      EXPECT_FLOAT_EQ(ps->getScale(), want.scale);
      // Grouped: what it emitted travels with the projectile.
      EXPECT_EQ(ps->getPositionType(), qe::ParticleSystem::PositionType::GROUPED);
      // The definition is parsed afresh from the registry, so a total of -1 is compared with what
      // the data says now, not with a number copied here.
      qe::ParticleConfig defined;
      std::string error;
      ASSERT_TRUE(qe::ParticleConfig::fromValueMap(ParticleManager::getInstance()->GetPlistData(want.key), defined, error));
      EXPECT_EQ(ps->getTotalParticles(), want.total < 0 ? defined.maxParticles : want.total);
      ASSERT_NE(frames->getSpriteFrameByName(want.frame), nullptr);
      EXPECT_EQ(ps->getTexture(), frames->getSpriteFrameByName(want.frame)->getTexture());
    }
  }
  // The missile's model: small, drawn above the shots and outlined in black.
  Missile* m = Missile::create();
  ASSERT_NE(m, nullptr);
  auto* model = dynamic_cast<EffectSprite3D*>(m->getModel());
  ASSERT_NE(model, nullptr);
  EXPECT_FLOAT_EQ(model->getScale(), 0.13f);
  EXPECT_FLOAT_EQ(model->getGlobalZOrder(), 2);
  // The count must be certain before index 0 is read.
  ASSERT_EQ(model->getEffectCount(), 1u);
  auto* outline = dynamic_cast<Effect3DOutline*>(model->getEffect(0));
  ASSERT_NE(outline, nullptr);
  EXPECT_FLOAT_EQ(outline->getOutlineWidth(), 0.01f);
  EXPECT_EQ(outline->getOutlineColor(), qe::Vec3(0, 0, 0));
}

TEST_F(BulletsTest, WithNothingToChaseAMissileFliesOnItsHeadingAndItsDriftFades) {
  Missile* m = launch({300, 300}, 45, {200, -200});
  // At 45 degrees sine and cosine are equal, so this one factor serves both x and y.
  const float s = std::sin(45 * 0.017453292f);
  m->update(0.1f);
  EXPECT_FLOAT_EQ(m->getRotation(), 45);
  EXPECT_NEAR(m->getPositionX(), 320, 1e-3);  // speed was 0: drift only
  EXPECT_NEAR(m->getPositionY(), 280, 1e-3);
  EXPECT_NEAR(m->getVector().x, 190, 1e-3);   // x (1 - 0.5 dt)
  EXPECT_NEAR(m->getSpeed(), 1.5f, 1e-5);
  m->update(0.1f);
  // The step uses the speed and drift left by the update before, then changes them. Speed is a
  // distance per update, not multiplied by dt: 1.5 along the heading gives about 1.06 on each
  // axis, and the drift adds 190 * 0.1 = 19, so x ends near 340.06.
  EXPECT_NEAR(m->getPositionX(), 320 + s * 1.5f + 19, 1e-3);
  EXPECT_NEAR(m->getPositionY(), 280 + s * 1.5f - 19, 1e-3);
  EXPECT_NEAR(m->getVector().x, 180.5f, 1e-3);
  EXPECT_NEAR(m->getSpeed(), 3.0f, 1e-5);
  EXPECT_EQ(m->getTarget(), nullptr);
}

TEST_F(BulletsTest, AMissileTurnsTowardsATargetAboveAtItsCappedRate) {
  AirCraft* target = EnemyController::spawnEnemy(kCoiln);
  ASSERT_NE(target, nullptr);
  target->setPosition(qe::Vec2(300, 1e6));  // so far up that the missile's own drift does not matter
  Missile* m = launch({300, 300}, 45, {200, -200});
  // Each update may turn 180 * 0.1 = 18 degrees: 45, 27, 9. The 9 left is less than a full step,
  // so the missile lands on 0 and stays. Its drift carries it some 70 points sideways, about 0.004
  // degrees at this distance, within the tolerance.
  const float expected[] = {27, 9, 0, 0};  // 180 degrees a second at dt 0.1
  for (float r : expected) {
    m->update(0.1f);
    EXPECT_NEAR(m->getRotation(), r, 1e-2);
    EXPECT_EQ(m->getTarget(), target);
  }
  // Four updates leave 200 * 0.6561 = 131.22.
  EXPECT_NEAR(m->getVector().x, 200 * std::pow(0.9f, 4), 1e-2);  // x (1 - dt) while chasing
  // Taken out of play, the target is still chased where it was.
  EnemyController::erase(0);
  m->update(0.1f);
  EXPECT_EQ(m->getTarget(), target);
}

TEST_F(BulletsTest, ATargetOffToTheSideIsDroppedAtOnceButTurnedTowardsThisFrame) {
  struct Case { qe::Vec2 target; float rotationAfter; };
  // All three wanted angles lie more than 18 degrees below the heading of 45, so each turn is cut
  // to one full step down, to 27.
  const Case cases[] = {
      {{600, 300}, 45 - 18},  // right and level: wanted -270, clamped
      {{0, 300}, 45 - 18},    // left and level: wanted -90
      {{300, 0}, 45 - 18},    // straight below: wanted -180
  };
  // Each case ends by emptying the enemy list, so the next missile can find only its own target.
  for (const Case& c : cases) {
    AirCraft* target = EnemyController::spawnEnemy(kCoiln);
    target->setPosition(c.target);
    Missile* m = launch({300, 300}, 45, {0, 0});
    m->update(0.1f);
    EXPECT_NEAR(m->getRotation(), c.rotationAfter, 1e-3) << c.target.x << "," << c.target.y;
    EXPECT_EQ(m->getTarget(), nullptr);
    while (!EnemyController::enemies.empty()) EnemyController::erase(0);
  }
}

TEST_F(BulletsTest, TheMissileModelSpinsAboutItsLongAxis) {
  Missile* m = launch({300, 300}, 0, {});
  // The spin may go either way, so only its size is fixed; the checks below take the sign from the
  // missile.
  EXPECT_EQ(std::fabs(m->getSpinRate()), 1400);
  m->update(0.1f);
  m->update(0.1f);
  EXPECT_NEAR(m->getModel()->getRotation3D().y, m->getSpinRate() * 0.2f, 1e-2);
  // Two updates have turned the model by 280 degrees and raised the speed; reset clears the speed
  // but not the angle.
  m->reset();
  EXPECT_NEAR(m->getSpinAngle(), m->getSpinRate() * 0.2f, 1e-2);  // kept for the next launch
  EXPECT_FLOAT_EQ(m->getSpeed(), 0);
}

}  // namespace
