#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "craft/Bullets.h"
#include "effects/EffectManager.h"
#include "EnemyStage.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "battle/GameMap.h"
#include "GameTestEnv.h"
#include "battle/MainScen.h"
#include "craft/Player.h"
#include "craft/Tank.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"

namespace {

// A 640 x 960 ground (20 x 30 tiles of 32) whose objects sit at tile corners: an object
// at TMX (x, y) stands at (x + 16, 960 - y - 16) in the map's space.
std::string groundMap(const std::string& groupName, const std::string& objects) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"20\" "
         "height=\"30\" tilewidth=\"32\" tileheight=\"32\">\n"
         " <objectgroup name=\"" + groupName + "\">\n" + objects + " </objectgroup>\n</map>\n";
}

std::string object(int id, const char* name, const char* type, int x, int y) {
  return "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\" type=\"" + type + "\" x=\"" +
         std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"><point/></object>\n";
}

const std::string kTurrets = object(1, "enemy", "tank", 100, 460) +    // Tank_1 at (116, 484)
                             object(2, "enemy", "htank", 300, 460) +   // Tank_H at (316, 484)
                             object(3, "enemy", "vtank", 500, 460) +   // Tank_H turned, at (516, 484)
                             object(4, "enemy", "boat", 200, 200) +    // unknown type: nothing
                             object(5, "decor", "tank", 250, 200) +    // not an enemy: nothing
                             object(6, "enemy", "tank", 400, 800) +    // Tank_1 at (416, 144) ...
                             object(7, "enemy", "htank", 400, 800);    // ... with a Tank_H on top

}  // namespace

class TankTest : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    // Our own ground maps come before the generated ones.
    qe::FileUtils::getInstance()->addSearchPath(dataDir(), true);
    for (int level : {0, 2, 3}) writeFile("tim" + std::to_string(level) + ".tmx", groundMap("enemy", kTurrets));
    writeFile("tim1.tmx", groundMap("scenery", kTurrets));
  }
  void TearDown() override {
    returnCraftToPools();  // the drops of destroyed turrets
    GameTestEnv::TearDown();
  }
  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(dataDir() + "/" + name) << text;
  }
  GameLayer* startBattle(int disLeve = 0) {
    store()->setIntegerForKey("disLeve", disLeve);
    runScene(MainScen::createScene());
    auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
    layer_ = hud ? hud->getChildByTag<GameLayer>(MainScen::kGameLayerTag) : nullptr;
    return layer_;
  }
  static qe::Vec2 world(qe::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
  // Puts the ground map where the turret's world y is `y`.
  void liftGroundSoThat(qe::Node* turret, float y) {
    GameMap* ground = layer_->getGameMap();
    ground->setPositionY(ground->getPositionY() + (y - world(turret).y));
  }
  Bullet* playerShotAt(qe::Vec2 p, float damage = 5) {
    Bullet* b = BulletController::spawnBullet(kPlayerBullet, p, qe::Vec2(0, 0));
    if (b) b->setDamage(damage);
    return b;
  }
  static int count(int type) {
    int n = 0;
    for (Bullet* b : BulletController::bullets) n += b->getType() == type;
    return n;
  }
  // Turret shots that left from `from` (each turret fires from where it stands).
  static int shotsFrom(qe::Vec2 from) {
    int n = 0;
    for (Bullet* b : BulletController::bullets) n += b->getType() == kTKBullet && b->getPosition() == from;
    return n;
  }
  GameLayer* layer_ = nullptr;
};

TEST_F(TankTest, TurretsArePlacedFromTheEnemyGroup) {
  GameLayer* gl = startBattle();
  ASSERT_NE(gl, nullptr);
  GameMap* ground = gl->getGameMap();
  ASSERT_EQ(gl->getTanks().size(), 2u);
  ASSERT_EQ(gl->getHTanks().size(), 3u);

  Tank_1* t = gl->getTanks().at(0);
  EXPECT_EQ(t->getParent(), ground);
  EXPECT_EQ(t->getPosition(), qe::Vec2(116, 484));
  EXPECT_EQ(t->getType(), kTank);
  EXPECT_FLOAT_EQ(t->getHP(), 40);
  EXPECT_FLOAT_EQ(t->getRadius(), 40);
  EXPECT_EQ(t->getScore(), 10);
  EXPECT_TRUE(t->alive());
  EXPECT_EQ(gl->getTanks().at(1)->getPosition(), qe::Vec2(416, 144));

  Tank_H* h = gl->getHTanks().at(0);
  Tank_H* v = gl->getHTanks().at(1);
  EXPECT_EQ(h->getParent(), ground);
  EXPECT_EQ(h->getPosition(), qe::Vec2(316, 484));
  EXPECT_FLOAT_EQ(h->getRotation(), 0);
  EXPECT_EQ(v->getPosition(), qe::Vec2(516, 484));
  EXPECT_FLOAT_EQ(v->getRotation(), 90);
  EXPECT_EQ(h->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(t->getNumberOfRunningActions(), 0u);

  // The patrols: up 550 over 12.8 s and back; right 300 over 13.8 s and back.
  step(128, 0.1f);
  EXPECT_NEAR(h->getPositionY(), 484 + 550, 0.5);
  EXPECT_NEAR(v->getPositionX(), 516 + 300 * 12.8f / 13.8f, 0.5);
  step(128, 0.1f);
  EXPECT_NEAR(h->getPositionY(), 484, 0.5);
}

TEST_F(TankTest, HitPointsFollowTheStoredLevel) {
  struct Case { int disLeve; float hp; };
  for (Case c : {Case{0, 40}, Case{2, 50}, Case{3, 55}}) {
    GameLayer* gl = startBattle(c.disLeve);
    for (Tank_1* t : gl->getTanks()) EXPECT_FLOAT_EQ(t->getHP(), c.hp) << "disLeve " << c.disLeve;
    for (Tank_H* t : gl->getHTanks()) EXPECT_FLOAT_EQ(t->getHP(), c.hp) << "disLeve " << c.disLeve;
  }
  // At 50 hit points, nine shots of 5 leave it standing and the tenth destroys it.
  GameLayer* gl = startBattle(2);
  qe::RefPtr<Tank_1> t(gl->getTanks().at(0));
  for (int i = 0; i < 9; ++i) playerShotAt(world(t));
  gl->checkCoiln();
  EXPECT_FLOAT_EQ(t->getHP(), 5);
  EXPECT_TRUE(t->alive());
  EXPECT_EQ(count(kPlayerBullet), 0) << "every shot is used up";
  playerShotAt(world(t));
  gl->checkCoiln();
  EXPECT_FALSE(t->alive());
  EXPECT_FALSE(gl->getTanks().contains(t));
}

TEST_F(TankTest, HitSquareEdges) {
  GameLayer* gl = startBattle();
  for (qe::Node* turret : {static_cast<qe::Node*>(gl->getTanks().at(0)), static_cast<qe::Node*>(gl->getHTanks().at(0))}) {
    const qe::Vec2 w = world(turret);
    struct Case { qe::Vec2 offset; bool hit; };
    const Case cases[] = {{{0, 0}, true},     {{50, 50}, true},     {{-50, -50}, true},
                          {{50, -50}, true},  {{50.1f, 0}, false},  {{0, -50.1f}, false},
                          {{-51, 20}, false}, {{20, 51}, false}};
    for (const Case& c : cases) {
      const bool hit = turret == gl->getTanks().at(0) ? gl->getTanks().at(0)->iscollsion(w + c.offset)
                                                      : gl->getHTanks().at(0)->iscollsion(w + c.offset);
      EXPECT_EQ(hit, c.hit) << "offset " << c.offset.x << "," << c.offset.y;
    }
  }
}

TEST_F(TankTest, DestroyedTurretDropsCoinAndWeaponAtItsWorldPosition) {
  GameLayer* gl = startBattle();
  auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
  step(40);  // the ground has crept down 20 pixels
  qe::RefPtr<Tank_1> t(gl->getTanks().at(0));
  const qe::Vec2 w = world(t);
  EXPECT_FLOAT_EQ(w.y, 484 - 20);
  const size_t enemiesBefore = EnemyController::enemies.size();
  const int scoreBefore = hud->getScore();

  // A second shot in the same pass, tested after the killing one, still finds the turret
  // that moved down a place in the list when the first one went.
  Tank_1* next = gl->getTanks().at(1);
  playerShotAt(world(next));
  playerShotAt(w + qe::Vec2(30, -30), 1000);
  gl->checkCoiln();
  EXPECT_FLOAT_EQ(next->getHP(), 35);
  EXPECT_FALSE(gl->getTanks().contains(t));
  EXPECT_EQ(t->getParent(), nullptr);
  EXPECT_EQ(hud->getScore(), scoreBefore + 10);
  ASSERT_EQ(EnemyController::enemies.size(), enemiesBefore + 2);
  AirCraft* coin = EnemyController::enemies.at(enemiesBefore);
  AirCraft* weapon = EnemyController::enemies.at(enemiesBefore + 1);
  EXPECT_EQ(coin->getType(), kCoiln1);
  EXPECT_EQ(coin->getPosition(), w);
  EXPECT_EQ(weapon->getType(), kWeapenChange);
  EXPECT_EQ(weapon->getPosition(), w + qe::Vec2(-40, 0));

  // The wreck explodes on the turret, not where the crept ground map had it at the start;
  // the same for a patrolling turret.
  auto bigExplosions = [&] {
    std::vector<qe::Vec2> at;
    for (qe::Node* n : gl->getChildren())
      if (dynamic_cast<BigExplosion*>(n)) at.push_back(n->getPosition());
    return at;
  };
  ASSERT_EQ(bigExplosions().size(), 1u);
  EXPECT_NEAR(bigExplosions()[0].x, w.x, 0.01);
  EXPECT_NEAR(bigExplosions()[0].y, w.y, 0.01);
  qe::RefPtr<Tank_H> h(gl->getHTanks().at(0));
  const qe::Vec2 hw = world(h);
  playerShotAt(hw, 1000);
  gl->checkCoiln();
  ASSERT_FALSE(gl->getHTanks().contains(h));
  ASSERT_EQ(bigExplosions().size(), 2u);
  EXPECT_NEAR(bigExplosions()[1].x, hw.x, 0.01);
  EXPECT_NEAR(bigExplosions()[1].y, hw.y, 0.01);
}

TEST_F(TankTest, TurretPassOnlyTakesPlayerShotsInsideTheField) {
  GameLayer* gl = startBattle();
  Tank_1* low = gl->getTanks().at(1);   // shares its place with a Tank_H
  Tank_H* over = gl->getHTanks().at(2);
  ASSERT_EQ(world(low), world(over));

  // One shot over both: the 3D turret takes it, the 2D one is not tested.
  playerShotAt(world(low));
  gl->checkCoiln();
  EXPECT_FLOAT_EQ(low->getHP(), 35);
  EXPECT_FLOAT_EQ(over->getHP(), 40);

  // A hostile shot over a turret is left alone, and so is a player shot above the field.
  Bullet* hostile = BulletController::spawnBullet(kBullet, world(over), qe::Vec2(0, 0));
  liftGroundSoThat(gl->getTanks().at(0), 1081);
  Bullet* high = playerShotAt(world(gl->getTanks().at(0)));
  gl->checkCoiln();
  EXPECT_TRUE(BulletController::bullets.contains(hostile));
  EXPECT_TRUE(BulletController::bullets.contains(high));
  EXPECT_FLOAT_EQ(gl->getTanks().at(0)->getHP(), 40);
  EXPECT_FLOAT_EQ(low->getHP(), 35);
}

TEST_F(TankTest, TurretsFireOnlyInsideTheHeightWindow) {
  GameLayer* gl = startBattle();
  ASSERT_NE(gl->getPlayer(), nullptr);
  struct Case { float y; bool fires; };
  const Case cases[] = {{0, false}, {1334, false}, {0.5f, true}, {1333.5f, true}};
  for (bool threeD : {true, false}) {
    qe::Node* turret = threeD ? static_cast<qe::Node*>(gl->getTanks().at(0)) : gl->getHTanks().at(0);
    qe::Node* barrel = threeD ? gl->getTanks().at(0)->getBarrel() : gl->getHTanks().at(0)->getBarrel();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(threeD ? "Tank_1" : "Tank_H") + " at y " + std::to_string(c.y));
      liftGroundSoThat(turret, c.y);
      barrel->stopAllActions();
      const qe::Vec2 w = world(turret);
      const int before = shotsFrom(w);
      for (int tick = 0; tick < 30; ++tick) threeD ? gl->tankShoot(1) : gl->htankShoot(1);
      EXPECT_EQ(barrel->getNumberOfRunningActions() > 0, c.fires);
      if (c.fires) {
        EXPECT_GT(shotsFrom(w), before);
      } else {
        EXPECT_EQ(shotsFrom(w), before);
      }
    }
  }
}

TEST_F(TankTest, ShotsAimAtThePlayerAtFiveHundredPixelsASecond) {
  GameLayer* gl = startBattle();
  Player* player = gl->getPlayer();
  player->setPosition(qe::Vec2(300, 100));
  Tank_1* t = gl->getTanks().at(0);
  liftGroundSoThat(t, 600);
  const qe::Vec2 w = world(t);
  const int ticks = 600;
  for (int i = 0; i < ticks; ++i) gl->tankShoot(1);
  int shots = 0;
  const qe::Vec2 toPlayer = (player->getPosition() - w).normalized();
  for (Bullet* b : BulletController::bullets) {
    if (b->getType() != kTKBullet || b->getPosition() != w) continue;
    ++shots;
    EXPECT_EQ(b->getPosition(), w);
    EXPECT_NEAR(b->getVector().length(), 500, 1e-2);
    EXPECT_NEAR(b->getVector().normalized().dot(toPlayer), 1, 1e-5);
  }
  // One shot in three ticks, give or take.
  EXPECT_NEAR(shots, ticks / 3, 40);
  const float theta = (w - player->getPosition()).angle();
  ASSERT_GT(shots, 0);
  for (Bullet* b : BulletController::bullets)
    if (b->getPosition() == w) {
      EXPECT_NEAR(b->getRotation(), -theta * 57.29578f - 90, 1e-3);
    }
}

TEST_F(TankTest, MissingMapOrGroupPlacesNoTurretsAndTheBattleGoesOn) {
  std::vector<std::string> lines;
  qe::setLogSink([&](qe::LogPriority, std::string_view, std::string_view msg) { lines.emplace_back(msg); });
  // Level 3's ground is damaged beyond reading; level 1's has no "enemy" group.
  writeFile("tim3.tmx", "<?xml version=\"1.0\"?>\n<map width=\"20\" height=");
  struct Case { int disLeve; const char* named; };
  for (Case c : {Case{3, "tim3.tmx"}, Case{1, "enemy"}}) {
    lines.clear();
    GameLayer* gl = startBattle(c.disLeve);
    ASSERT_NE(gl, nullptr);
    EXPECT_TRUE(gl->getTanks().empty());
    EXPECT_TRUE(gl->getHTanks().empty());
    bool logged = false;
    for (const auto& l : lines) logged |= l.find(c.named) != std::string::npos;
    EXPECT_TRUE(logged) << c.named;
    step(120);
    EXPECT_NE(gl->getPlayer(), nullptr);
  }
  qe::setLogSink({});
}
