// Values a hand-edited store or the command line can hold, at either end of an int: each
// reader bounds them to what the game can mean, so nothing overflows (the sanitizer build
// traps a signed overflow) and the battle still plays.
#include <climits>
#include <functional>

#include "EnemyStage.h"
#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "craft/BigDude.h"
#include "craft/Boss.h"
#include "craft/Fodder.h"
#include "craft/Player.h"

namespace {

class StoredValueBoundsTest : public EnemyStage {};

TEST_F(StoredValueBoundsTest, StoredValuesAreBoundedWhereTheyAreRead) {
  const float top = GameGlobal::kMaxStoredLevel;
  auto hp = [](AirCraft* c) {
    EXPECT_NE(c, nullptr);
    return c ? c->getHP() : -1.f;
  };
  // The boss's whole death, which ends by storing the next level.
  auto levelAfterAWin = [this] {
    qe::RefPtr<Boss> boss(Boss::create());
    boss->retain();  // the pool's reference, as a spawned boss carries; its death gives it up
    EnemyController::enemies.pushBack(boss.get());
    layer()->addChild(boss.get());
    boss->hurt(2000);
    advance(3.5f);
    return float(store()->getIntegerForKey("levelNum", -1));
  };
  struct Case {
    const char* key;
    int stored;
    const char* what;
    std::function<float()> read;
    float want;
  };
  const Case cases[] = {
      {"disLeve", INT_MAX, "fodder hit points", [&] { return hp(Fodder::create()); }, 3 * top + 5},
      {"disLeve", INT_MIN, "fodder hit points", [&] { return hp(Fodder::create()); }, 5},
      {"disLeve", INT_MAX, "leader hit points", [&] { return hp(FodderLeader::create()); }, 3 * top + 10},
      {"disLeve", INT_MAX, "gunship hit points", [&] { return hp(BigDude::create()); }, 3 * top + 15},
      {"LifeNum", INT_MAX, "player hit points", [&] { return hp(Player::create()); }, 140},
      {"LifeNum", INT_MIN, "player hit points", [&] { return hp(Player::create()); }, 100},
      {"Bulpower", 1 << 30, "bullet power", [] { return float(GameGlobal::getGlobalInstance()->getBulpower()); }, 4},
      {"Mispower", -9, "missile power", [] { return float(GameGlobal::getGlobalInstance()->getMispower()); }, 0},
      {"BulletSpeed", INT_MAX, "bullet speed", [] { return float(GameGlobal::getGlobalInstance()->getBullSpeed()); },
       3},
      {"levelNum", INT_MAX, "level after a won battle", levelAfterAWin, top + 1},
      {"levelNum", INT_MIN, "level after a won battle", levelAfterAWin, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored) + ": " + c.what);
    GameLayer::isDie = false;
    store()->setIntegerForKey(c.key, c.stored);
    GameGlobal::purgeGlobalInstance();
    EXPECT_FLOAT_EQ(c.read(), c.want);
    store()->deleteValueForKey(c.key);
  }
  GameGlobal::purgeGlobalInstance();
}

// Coins saturate at the int's ends instead of wrapping round to a debt or a fortune.
TEST_F(StoredValueBoundsTest, CoinCountSaturates) {
  struct Case {
    int stored, add, want;
  } cases[] = {{INT_MAX, 2, INT_MAX},         {INT_MAX - 1, 2, INT_MAX}, {INT_MAX, -2, INT_MAX - 2},
               {INT_MIN, -5, INT_MIN},        {INT_MIN + 3, -5, INT_MIN}, {100, -150, -50},
               {INT_MIN, INT_MAX, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.add));
    store()->setIntegerForKey("Ljinbi", c.stored);
    GameGlobal::purgeGlobalInstance();
    GameGlobal* g = GameGlobal::getGlobalInstance();
    g->setJinbi(c.add);
    EXPECT_EQ(g->getJinbi(), c.want);
  }
  GameGlobal::purgeGlobalInstance();
}

}  // namespace
