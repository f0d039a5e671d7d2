// Particle systems and motion streaks: emission, life, physics, position types,
// determinism, restarts, fading, drawing; definitions that are not ones.
#include "ContentTestUtil.h"
#include "engine/2d/MotionStreak.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/formats/Particle.h"
#include "engine/render/Texture2D.h"

using namespace qe;
namespace pk = qe::particle;

namespace {

class ParticleTest : public ct::NullContentTest {
 protected:
  void SetUp() override {
    ct::NullContentTest::SetUp();
    ct::Canvas spark(4, 4, {255, 255, 255, 128});  // see-through, so premultiplied
    spark.save(dir.file("spark.png"));
    tex = TextureCache::getInstance()->addImage("spark.png");
    ASSERT_NE(tex, nullptr);
  }
  // One particle at a time, nothing random: the physics can be predicted.
  static ValueMap exact() {
    return {{pk::kMaxParticles, Value(1)}, {pk::kEmissionRate, Value(1000.f)}, {pk::kLifespan, Value(2.f)},
            {pk::kDuration, Value(-1)},    {pk::kAngle, Value(0.f)},             {pk::kSpeed, Value(100.f)},
            {pk::kGravityX, Value(0.f)},   {pk::kGravityY, Value(-50.f)},        {pk::kStartSize, Value(8.f)},
            {pk::kFinishSize, Value(4.f)}, {pk::kPositionType, Value(pk::kPositionGrouped)}};
  }
  static ValueMap noisy() {
    ValueMap m = exact();
    m[pk::kMaxParticles] = Value(20);
    m[pk::kAngleVariance] = Value(180.f);
    m[pk::kSpeedVariance] = Value(40.f);
    m[pk::kLifespanVariance] = Value(0.5f);
    return m;
  }
  ParticleSystem* add(const ValueMap& def) {
    ParticleSystem* ps = ParticleSystem::create(def);
    EXPECT_NE(ps, nullptr);
    if (!ps) return nullptr;
    ps->setTextureWithRect(tex, Rect(0, 0, 4, 4));
    scene()->addChild(ps);
    return ps;
  }
  Texture2D* tex = nullptr;
};

TEST_F(ParticleTest, GravityModeFollowsItsLaunchSpeedAndGravityAndGrowsOverLife) {
  ParticleSystem* ps = add(exact());
  step(1);
  ASSERT_EQ(ps->getParticleCount(), 1);
  step(59);  // a particle moves in the frame it is born in: one second of flight
  const float t = 1;
  Vec2 p = ps->getParticlePosition(0);
  EXPECT_NEAR(p.x, 100 * t, 0.5);
  EXPECT_NEAR(p.y, -25 * t * t, 0.5);  // semi-implicit steps land within half a pixel
  EXPECT_NEAR(ps->getParticleSize(0), 8 - 2 * t, 0.05);  // 8 to 4 over its 2 s life
}

TEST_F(ParticleTest, BurstsEmitTheWholeTotalAtOnceAndRestartWhenTheTotalChanges) {
  ValueMap def = noisy();
  def[pk::kDuration] = Value(0.1f);
  ParticleSystem* ps = add(def);
  ps->setTotalParticles(8);
  ps->setEmissionRate(1e10f);
  step(1);
  EXPECT_EQ(ps->getParticleCount(), 8);
  step(30);
  EXPECT_FALSE(ps->isActive());  // the duration ran out; particles live on
  ps->setTotalParticles(5);      // replays the puff
  EXPECT_TRUE(ps->isActive());
  EXPECT_EQ(ps->getParticleCount(), 0);
  step(1);
  EXPECT_EQ(ps->getParticleCount(), 5);
  // The new storage still maps each particle onto the whole texture.
  ASSERT_EQ(null->draws().size(), 1u);
  const auto* vb = null->buffer(null->draws()[0].arrayBuffer);
  ASSERT_TRUE(vb && vb->data.size() >= 4 * sizeof(V3F_C4B_T2F));
  const auto* v = reinterpret_cast<const V3F_C4B_T2F*>(vb->data.data());
  EXPECT_FLOAT_EQ(v[0].texCoords.u, 0);  // top-left corner
  EXPECT_FLOAT_EQ(v[0].texCoords.v, 0);
  EXPECT_FLOAT_EQ(v[3].texCoords.u, 1);  // bottom-right
  EXPECT_FLOAT_EQ(v[3].texCoords.v, 1);

  // Finished and auto-removing: gone from the scene once the last particle died.
  ps->setAutoRemoveOnFinish(true);
  RefPtr<ParticleSystem> keep(ps);
  step(200);
  EXPECT_EQ(ps->getParticleCount(), 0);
  EXPECT_EQ(ps->getParent(), nullptr);
}

TEST_F(ParticleTest, SameSeedSameParticlesAndTheStorageNeverMoves) {
  auto run = [&](uint64_t seed) {
    Random::seed(seed);
    ParticleSystem* ps = add(noisy());
    step(40);
    std::vector<float> xs;
    for (int i = 0; i < ps->getParticleCount(); ++i) xs.push_back(ps->getParticlePosition(i).x);
    ps->removeFromParent();
    return xs;
  };
  auto a = run(11), b = run(11), c = run(12);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.size(), 20u);
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereBornGroupedOnesMoveWithTheEmitter) {
  ParticleSystem* grouped = add(exact());
  ValueMap freeDef = exact();
  freeDef[pk::kPositionType] = Value(pk::kPositionFree);
  ParticleSystem* free = add(freeDef);
  ValueMap relDef = exact();
  relDef[pk::kPositionType] = Value(pk::kPositionRelative);
  ParticleSystem* rel = add(relDef);
  for (auto* ps : {grouped, free, rel}) {
    ps->setSpeed(0);
    ps->setGravity(Vec2());
  }
  step(1);
  for (auto* ps : {grouped, free, rel}) ps->setPosition(Vec2(30, 40));
  step(1);
  EXPECT_EQ(grouped->getParticlePosition(0), Vec2(0, 0));
  EXPECT_EQ(free->getParticlePosition(0), Vec2(-30, -40));  // in the emitter's space
  EXPECT_EQ(rel->getParticlePosition(0), Vec2(-30, -40));
  // Moving the parent: relative particles follow it, free ones do not.
  scene()->setPosition(Vec2(5, 0));
  step(1);
  EXPECT_EQ(rel->getParticlePosition(0), Vec2(-30, -40));
  EXPECT_EQ(free->getParticlePosition(0), Vec2(-35, -40));
}

TEST_F(ParticleTest, DrawsItsLiveParticlesAsOneBatchWithPremultipliedAdditiveBlending) {
  ValueMap def = noisy();
  def[pk::kBlendFuncSource] = Value(pk::kGlSrcAlpha);
  def[pk::kBlendFuncDestination] = Value(pk::kGlOne);
  ParticleSystem* a = add(def);
  ParticleSystem* b = add(def);
  EXPECT_TRUE(a->isBlendAdditive());
  step(20);
  ASSERT_GT(a->getParticleCount(), 0);
  // Two systems of one texture and blend in a row: one draw.
  ASSERT_EQ(null->draws().size(), 1u);
  const auto& d = null->draws()[0];
  EXPECT_EQ(d.count, (a->getParticleCount() + b->getParticleCount()) * 6);
  // The texture has alpha, so it is premultiplied: the source factor becomes One.
  EXPECT_EQ(d.blendFunc, (BlendFunc{BlendFactor::One, BlendFactor::One}));
}

TEST_F(ParticleTest, BatchNodeGivesItsSystemsItsTextureAndDrawsThemTogether) {
  ct::Canvas(4, 4, {255, 0, 0, 128}).save(dir.file("other.png"));
  ParticleBatchNode* batch = ParticleBatchNode::create("spark.png", 500);
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->getCapacity(), 500);
  scene()->addChild(batch);
  ValueMap def = noisy();
  def[pk::kTextureFileName] = Value(std::string("other.png"));
  ParticleSystem* a = ParticleSystem::create(def);
  ParticleSystem* b = ParticleSystem::create(def);
  ASSERT_TRUE(a && b);
  ASSERT_NE(a->getTexture(), tex);
  batch->addChild(a);
  batch->addChild(b, 2, "b");
  EXPECT_EQ(a->getTexture(), tex);
  EXPECT_EQ(b->getTexture(), tex);
  // Side by side in the batch, with one texture, the systems share one draw.
  step(20);
  ASSERT_GT(a->getParticleCount(), 0);
  ASSERT_EQ(null->draws().size(), 1u);
  EXPECT_EQ(null->draws()[0].count, (a->getParticleCount() + b->getParticleCount()) * 6);
  EXPECT_EQ(null->draws()[0].texture, tex->getName());

  EXPECT_EQ(ParticleBatchNode::create("absent.png"), nullptr);
  EXPECT_TRUE(log.contains("absent.png")) << log.all();
}

TEST_F(ParticleTest, DefinitionsThatAreNotOnesAreRefused) {
  auto with = [](const char* key, Value v) {
    ValueMap m = exact();
    m[key] = std::move(v);
    return m;
  };
  const std::pair<ValueMap, const char*> cases[] = {
      {with(pk::kMaxParticles, Value(0)), "maxParticles"},
      {with(pk::kMaxParticles, Value(1e9f)), "maxParticles"},
      {with(pk::kLifespan, Value(-1.f)), "particleLifespan"},
      {with(pk::kBlendFuncSource, Value(12345)), "blend factor 12345"},
      {with(pk::kEmitterType, Value(7)), "emitterType"},
      {with(pk::kPositionType, Value(3)), "positionType"},
      {ValueMap{}, "maxParticles"},
  };
  for (const auto& [def, reason] : cases) {
    log.lines.clear();
    EXPECT_EQ(ParticleSystem::create(def), nullptr) << reason;
    EXPECT_TRUE(log.contains("not a particle definition", reason)) << log.all();
  }
  EXPECT_EQ(ParticleSystem::create(std::string("absent.plist")), nullptr);
  EXPECT_TRUE(log.contains("absent.plist"));
}

TEST_F(ParticleTest, MotionStreakAddsPointsByMinimumSegmentFadesThemAndKeepsItsStorage) {
  ct::Canvas(4, 4, {255, 255, 255, 200}).save(dir.file("streak.png"));
  MotionStreak* s = MotionStreak::create(0.4f, 1, 15, Color3B::WHITE, "streak.png");
  ASSERT_NE(s, nullptr);
  s->setBlendAdditive(true);
  scene()->addChild(s);
  const size_t capacity = s->getCapacity();
  for (int i = 0; i < 10; ++i) {
    s->setPosition(Vec2(100, 100 + 5 * i));
    step(1);
  }
  EXPECT_EQ(s->getPointCount(), 10u);
  EXPECT_EQ(s->getPoint(9), Vec2(100, 145));
  // Half a pixel is below the minimum segment: no new point.
  s->setPosition(Vec2(100, 145.5f));
  step(1);
  EXPECT_EQ(s->getPointCount(), 10u);
  ASSERT_FALSE(null->draws().empty());
  EXPECT_EQ(null->draws().back().count, 9 * 6);  // two triangles a segment
  EXPECT_EQ(null->draws().back().blendFunc, (BlendFunc{BlendFactor::One, BlendFactor::One}));

  // Standing still, the old points fade out; only the head remains.
  step(30);
  EXPECT_EQ(s->getPointCount(), 1u);
  // Fast frames never outgrow the storage.
  for (int i = 0; i < 200; ++i) {
    s->setPosition(Vec2(100, 200 + 3 * i));
    step(1, 1 / 240.f);
  }
  EXPECT_EQ(s->getCapacity(), capacity);
  EXPECT_EQ(s->getPointCount(), capacity);
  s->reset();
  EXPECT_EQ(s->getPointCount(), 0u);

  EXPECT_EQ(MotionStreak::create(0, 1, 15, Color3B::WHITE, "streak.png"), nullptr);
  // Without its picture a streak still follows and fades, and draws nothing.
  MotionStreak* unseen = MotionStreak::create(0.4f, 1, 15, Color3B::WHITE, "nope.png");
  ASSERT_NE(unseen, nullptr);
  EXPECT_TRUE(log.contains("nope.png"));
  s->removeFromParent();
  scene()->addChild(unseen);
  null->clearRecords();
  for (int i = 0; i < 10; ++i) {
    unseen->setPosition(Vec2(100, 100 + 5 * i));
    step(1);
  }
  EXPECT_EQ(unseen->getPointCount(), 10u);
  EXPECT_TRUE(null->draws().empty());
  step(30);
  EXPECT_EQ(unseen->getPointCount(), 1u);
}

}  // namespace
