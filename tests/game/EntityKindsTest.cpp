// The table of entity kinds (craft/EntityKinds.h) against what the game really does with
// each kind: its class and code, its pool, and its pool reference at a battle's end.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "BattleStage.h"
#include "GameTestEnv.h"
#include "battle/GameControllers.h"
#include "battle/GameControllersPools.h"
#include "battle/GameLayer.h"
#include "battle/MainScen.h"
#include "craft/Bullets.h"
#include "craft/EntityKinds.h"
#include "craft/Tank.h"
#include "engine/base/Ref.h"
#include "engine/events/NotificationCentre.h"
#include "engine/scene/Scene.h"
#include "screens/ResultScreen.h"

namespace {

// The row names the object's own class (not a base), as the compiler spells it.
bool isOfClass(const qe::Ref* object, const char* className) {
  const std::string mangled = std::to_string(std::strlen(className)) + className;
  return mangled == typeid(*object).name();
}

nlohmann::json poolSizes() {
  nlohmann::json out;
  craft_pools::describe(out);
  return out;
}

bool isShot(const EntityKind& row) {
  return row.role == KindRole::kPlayerShot || row.role == KindRole::kHostileShot;
}

class EntityKindsTest : public GameTestEnv {
 protected:
  void TearDown() override {
    if (bareStage_) {
      stage::closeBareStage();
    } else {
      stage::returnCraftToPools();
    }
    GameTestEnv::TearDown();
  }

  // The bare stage of the enemy tests (EnemyStage.h): registries with layers, no battle.
  bool openBareStage() {
    bareStage_ = stage::openBareStage(scene(), true) != nullptr;
    return bareStage_;
  }

  // A battle half a second in, ended by its notification; its defeat screen.
  ResultScreen* endBattle() {
    runScene(MainScen::createScene());
    auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
    if (!hud) return nullptr;
    advance(0.5f);
    GameLayer::isDie = true;
    qe::NotificationCentre::getInstance()->postNotification("ShowGameOver");
    for (qe::Node* n : hud->getChildren())
      if (auto* r = dynamic_cast<ResultScreen*>(n)) return r;
    return nullptr;
  }

 private:
  bool bareStage_ = false;
};

TEST_F(EntityKindsTest, EveryKindIsBuiltAsItsRowSaysAndARecycledOneComesBackFromItsPool) {
  ASSERT_TRUE(openBareStage());
  std::set<std::string> poolNames;
  for (const EntityKind& row : entity_kinds::kRows) {
    SCOPED_TRACE(std::string(row.className) + ", code " + std::to_string(row.code));
    EXPECT_EQ(&entityKind(row.code), &entity_kinds::kByCode[static_cast<size_t>(row.code)]);
    if (row.inEnemyRegistry) {
      EXPECT_TRUE(row.recycled);
      EXPECT_TRUE(row.role == KindRole::kEnemy || row.role == KindRole::kPickup);
      ASSERT_NE(row.poolName, nullptr);
      poolNames.insert(row.poolName);
      AirCraft* craft = EnemyController::spawnEnemy(row.code);
      ASSERT_NE(craft, nullptr);
      EXPECT_EQ(craft->getType(), row.code);
      EXPECT_TRUE(isOfClass(craft, row.className)) << typeid(*craft).name();
      const size_t pooled = poolSizes().at(row.poolName).get<size_t>();
      EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(craft)));
      EXPECT_EQ(poolSizes().at(row.poolName).get<size_t>(), pooled + 1) << "the dump's pool is not its pool";
      AirCraft* again = EnemyController::createOrGet(row.code);
      EXPECT_EQ(again, craft) << "not handed out again from its kind's pool";
      if (again) craft_pools::giveBack(again);
    } else if (isShot(row)) {
      Bullet* shot = BulletController::spawnBullet(row.code, qe::Vec2(300, 300), qe::Vec2(0, 1));
      ASSERT_NE(shot, nullptr);
      EXPECT_EQ(shot->getType(), row.code);
      EXPECT_TRUE(isOfClass(shot, row.className)) << typeid(*shot).name();
      EXPECT_EQ(shot->getOwner(), row.role == KindRole::kPlayerShot ? kOwnerPlayer : kOwnerEnemy);
      qe::RefPtr<Bullet> held(shot);
      BulletController::erase(shot);
      if (row.recycled) {
        Bullet* again = BulletController::spawnBullet(row.code, qe::Vec2(300, 300), qe::Vec2(0, 1));
        EXPECT_EQ(again, shot) << "not handed out again from its pool";
        BulletController::erase(again);
      } else {
        qe::AutoreleasePool::current().drain();  // its creation's own reference
        EXPECT_EQ(held->getReferenceCount(), 1u) << "an unpooled shot outlived its erase";
      }
    } else {
      ASSERT_EQ(row.role, KindRole::kTurret);
      EXPECT_FALSE(row.recycled);
      for (Turret* turret : {static_cast<Turret*>(Tank_1::create()), static_cast<Turret*>(Tank_H::create())}) {
        ASSERT_NE(turret, nullptr);
        EXPECT_EQ(turret->getType(), row.code);
      }
      EXPECT_EQ(EnemyController::createOrGet(row.code), nullptr);
    }
  }
  // The dump shows exactly the table's pools.
  std::set<std::string> dumped;
  const nlohmann::json sizes = poolSizes();
  for (const auto& [name, size] : sizes.items()) dumped.insert(name);
  EXPECT_EQ(dumped, poolNames);
  // The owner codes and the codes past the table are no kinds and build nothing.
  for (int code : {-1, static_cast<int>(kOwnerPlayer), static_cast<int>(kOwnerEnemy), kEntityTypeCount}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(entityKind(code).className, nullptr);
    EXPECT_EQ(entityKind(code).role, KindRole::kNone);
    EXPECT_EQ(EnemyController::createOrGet(code), nullptr);
    EXPECT_EQ(BulletController::spawnBullet(code, qe::Vec2(), qe::Vec2()), nullptr);
  }
}

// A battle ended on its result screen with one of every recycled kind in play (and the
// unpooled shots): through either button none keeps a pool reference that would hold it
// out of every list for the rest of the process.
TEST_F(EntityKindsTest, NoRecycledKindKeepsItsPoolReferenceAtABattlesEndThroughEitherButton) {
  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "second button" : "menu button");
    ResultScreen* screen = endBattle();
    ASSERT_NE(screen, nullptr);
    std::vector<std::pair<const EntityKind*, qe::RefPtr<qe::Node>>> inPlay;
    for (const EntityKind& row : entity_kinds::kRows) {
      qe::Node* made = nullptr;
      if (row.inEnemyRegistry) {
        AirCraft* craft = EnemyController::spawnEnemy(row.code);
        if (craft) craft->setPosition(qe::Vec2(320, 1000));
        made = craft;
      } else if (isShot(row)) {
        made = BulletController::spawnBullet(row.code, qe::Vec2(300, 300), qe::Vec2(0, 1));
      } else {
        continue;
      }
      ASSERT_NE(made, nullptr) << row.className;
      inPlay.emplace_back(&row, qe::RefPtr<qe::Node>(made));
    }
    const nlohmann::json pooled = poolSizes();
    const size_t missiles = BulletController::_missilePool.size();
    qe::RefPtr<qe::Scene> battleScene(scene());

    if (again) {
      screen->menu_playagain();
      // Back through the registries' own erase: every recycled one is in its pool again.
      for (const auto& [row, object] : inPlay) {
        SCOPED_TRACE(row->className);
        if (row->inEnemyRegistry) {
          EXPECT_EQ(poolSizes().at(row->poolName), pooled.at(row->poolName).get<size_t>() + 1);
        }
      }
      EXPECT_EQ(BulletController::_missilePool.size(), missiles + 1);
    } else {
      screen->menu_backtomenu();
    }
    EXPECT_TRUE(EnemyController::enemies.empty());
    EXPECT_TRUE(BulletController::bullets.empty());
    battleScene.reset();
    step();
    qe::AutoreleasePool::current().drain();
    // Once the old battle is gone nothing but this test holds any of them, except the pools
    // when they went back there.
    for (const auto& [row, object] : inPlay) {
      if (again && row->recycled) continue;
      EXPECT_EQ(object->getReferenceCount(), 1u) << row->className << " leaked its pool reference";
    }
    GameLayer::isDie = false;
  }
}

}  // namespace
