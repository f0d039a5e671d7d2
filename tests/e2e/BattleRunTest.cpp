// Whole battles through the real host: the demo pilot flies a level from the first wave to
// its result screen, and a battle is a pure function of its seed and its input. The checks of
// the wave clock and the boss fly with --invulnerable, so that they do not hang on the pilot's
// luck: a craft that could die would turn them red with a message about the clock or the boss.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "HostRun.h"

using e2e::runHost;
using e2e::TempDir;

namespace {

const nlohmann::json* findType(const nlohmann::json& node, const std::string& type) {
  if (node.value("type", "") == type) return &node;
  if (node.contains("children"))
    for (const auto& c : node["children"])
      if (const auto* f = findType(c, type)) return f;
  return nullptr;
}

// Level 0: the boss comes on the thirteenth wave tick, 65 s in, and the battle ends on the
// victory screen laid over it. The craft takes no damage, so the pilot lives to meet the boss
// and to beat it (within 230 s on seeds 1 to 16) whatever its luck with the waves.
TEST(BattleRunTest, PilotMeetsTheBossAtSixtyFiveSecondsAndTheBattleEndsOnItsResultScreen) {
  TempDir dir;
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--autopilot", "--invulnerable", "--start",
                         "MainScen", "--seed", "3", "--frames", "18000", "--set", "disLeve=0", "--dump",
                         "every:30"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 600u);
  if (const std::string trouble = e2e::invulnerableCraftTrouble(r.dumps); !trouble.empty()) FAIL() << trouble;

  double bossAt = -1, overAt = -1, resultAt = -1;
  std::string title;
  std::set<int> enemyKinds, shotKinds;
  size_t mostEnemies = 0;
  for (const auto& d : r.dumps) {
    const double t = d["time"].get<double>();
    const auto& battle = d["state"]["battle"];
    if (bossAt < 0 && battle["bossSpawned"].get<bool>()) {
      bossAt = t;
      EXPECT_NE(findType(d["scene"], "Boss"), nullptr) << "at " << t;
    }
    if (overAt < 0 && battle["isDie"].get<bool>()) {
      overAt = t;
      ASSERT_GE(bossAt, 0) << "the battle ended at " << t << " s, before the boss came";
    }
    // The pilot keeps its finger off the pause button.
    EXPECT_FALSE(d["state"]["engine"]["paused"].get<bool>()) << "at " << t;
    EXPECT_EQ(findType(d["scene"], "PauseGameDialogLayer"), nullptr) << "at " << t;
    if (overAt < 0) {
      const auto& enemies = d["state"]["EnemyController"]["enemies"];
      mostEnemies = std::max(mostEnemies, enemies.size());
      for (const auto& e : enemies) enemyKinds.insert(e["type"].get<int>());
      for (const auto& b : d["state"]["BulletController"]["bullets"]) shotKinds.insert(b["type"].get<int>());
    }
    const auto* hud = e2e::findByTag(d["scene"], 100);
    ASSERT_NE(hud, nullptr) << "at " << t;
    EXPECT_NE(findType(*hud, "GameMap"), nullptr) << "at " << t;  // the ground, by its own class
    const auto* shown = e2e::findNode(*hud, "title");
    if (resultAt < 0 && shown) {
      resultAt = t;
      title = (*shown)["frame"].get<std::string>();
    }
  }
  // The wave ticks come every 5 s; the boss appears with the tick at 65 s.
  EXPECT_GE(bossAt, 65.0) << "the boss came before its tick";
  EXPECT_LT(bossAt, 65.5) << (bossAt < 0 ? "the boss never came" : "the boss came after its tick");
  // On the way there a battle is played: formations (fodder, leaders), pickups, hostile
  // and turret shots, the player's guns.
  for (int kind : {6, 7}) EXPECT_TRUE(enemyKinds.count(kind)) << "enemy type " << kind;
  EXPECT_TRUE(enemyKinds.count(11) || enemyKinds.count(12) || enemyKinds.count(13));
  for (int kind : {0, 2, 3}) EXPECT_TRUE(shotKinds.count(kind)) << "shot type " << kind;
  EXPECT_GE(mostEnemies, 5u);

  ASSERT_GT(overAt, bossAt) << "the battle did not end: the boss was not beaten by the last frame";
  ASSERT_GE(resultAt, 0) << "no result screen";
  EXPECT_LE(resultAt - overAt, 0.5);  // the screen answers the notification in the same frame
  const auto& last = r.dumps.back();
  // Won: the next level is unlocked and chosen.
  EXPECT_EQ(title, "guanka.png") << "the battle ended on another screen than the victory's, with a craft that "
                                    "takes no damage";
  EXPECT_EQ(last["settings"]["levelNum"], 1);
  EXPECT_EQ(last["settings"]["disLeve"], 1);
  // Exactly one result screen, however long the battle stays over.
  const auto* hud = e2e::findByTag(last["scene"], 100);
  ASSERT_NE(hud, nullptr);
  int screens = 0;
  for (const auto& c : (*hud)["children"]) screens += e2e::findNode(c, "title") != nullptr;
  EXPECT_EQ(screens, 1);
}

// Level 3 on seed 6: the boss's turns used to lift it 70 points each until the player's shots
// could no longer reach it (over 4000 points up by 1000 s), and the battle never ended. The
// craft takes no damage, so the pilot meets the boss (155 s in) and fights it until it is
// beaten (280 s in; within 430 s on seeds 1 to 16), or until the last frame if it drifted
// out of reach.
TEST(BattleRunTest, ABossFightOnSeedSixEndsWithTheBossInReach) {
#ifdef QARVO_SANITIZE
  // 1000 s of play take over three minutes there; the other battles cover its code.
  GTEST_SKIP() << "too long for the sanitizer build";
#endif
  TempDir dir;
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--autopilot", "--invulnerable", "--start",
                         "MainScen", "--set", "disLeve=3", "--seed", "6", "--frames", "60000", "--dump",
                         "every:600"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 100u);
  if (const std::string trouble = e2e::invulnerableCraftTrouble(r.dumps); !trouble.empty()) FAIL() << trouble;
  bool met = false;
  for (const auto& d : r.dumps) {
    if (const auto* boss = findType(d["scene"], "Boss")) {
      met = true;
      // Its highest is the top of a dash begun at the turns' ceiling (780 + 400).
      EXPECT_LT((*boss)["pos"][1].get<double>(), 1250) << "the boss is out of reach at frame " << d["frame"];
    }
  }
  EXPECT_TRUE(met) << "the boss never came";
  const auto& last = r.dumps.back();
  EXPECT_TRUE(last["state"]["battle"]["isDie"].get<bool>()) << "the battle did not end: the boss was not beaten";
  const auto* hud = e2e::findByTag(last["scene"], 100);
  ASSERT_NE(hud, nullptr);
  const auto* title = e2e::findNode(*hud, "title");
  ASSERT_NE(title, nullptr) << "no result screen";
  EXPECT_EQ((*title)["frame"], "guanka.png") << "the battle ended on another screen than the victory's";
}

// Same seed and same input, same battle: every dump of two runs is identical, for the demo
// pilot and for a scripted player alike; another seed gives another battle.
TEST(BattleRunTest, SameSeedAndInputGiveIdenticalDumps) {
  TempDir dir;
  const std::string script = dir.write("drag.txt",
                                       "200 touch-begin 320 200\n"
                                       "230 touch-move 200 260\n"
                                       "400 touch-move 480 300\n"
                                       "700 touch-move 320 150\n"
                                       "900 touch-end 320 150\n"
                                       "1000 touch-begin 300 300\n"
                                       "1300 touch-move 100 250\n"
                                       "1800 touch-end 100 250\n");
  auto run = [&](const std::string& name, const std::string& seed, bool pilot) {
    std::vector<std::string> args = {"--headless", "--renderer", "null", "--start", "MainScen", "--seed", seed,
                                     "--frames", "2400", "--dump", "every:120", "--data-dir", dir.file(name)};
    if (pilot) args.push_back("--autopilot");
    else {
      args.push_back("--script");
      args.push_back(script);
    }
    auto r = runHost(dir, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.dumps.size(), 20u);
    return r.out;
  };
  for (bool pilot : {true, false}) {
    SCOPED_TRACE(pilot ? "pilot" : "script");
    const std::string first = run(pilot ? "p1" : "s1", "5", pilot);
    const std::string second = run(pilot ? "p2" : "s2", "5", pilot);
    EXPECT_TRUE(first == second) << "two runs with seed 5 differ";
    const std::string other = run(pilot ? "p3" : "s3", "6", pilot);
    EXPECT_FALSE(first == other) << "seed 6 played the same battle as seed 5";
  }
}

// The wave clock under frame times that do not divide its 5 s ticks: every tick adds
// 5 - level index and lands on the first frame at or after its multiple of 5 s, so the boss
// comes on its tick, 65 s in on level index 0 and 155 s in on level index 3. The craft takes
// no damage: the battle goes on to the boss's tick whatever befalls the pilot.
TEST(BattleRunTest, WaveClockKeepsItsTicksAtAnyFrameTime) {
  struct Case { const char* dt; int level; int bossTick; } cases[] = {
      {"0.0166666667", 0, 13}, {"0.0167", 0, 13}, {"0.0333", 0, 13},
      {"0.0166666667", 3, 31}, {"0.0167", 3, 31}, {"0.0333", 3, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << " level index " << c.level);
    const double dt = std::stod(c.dt);
    // Frames around each tick: from two before the first frame at or after 5k s to one after.
    std::string frames;
    for (int k = 1; k <= c.bossTick; ++k) {
      const long due = static_cast<long>(std::ceil(5.0 * k / dt));
      for (long f = due - 2; f <= due + 1; ++f) frames.append(frames.empty() ? "" : ",").append(std::to_string(f));
    }
    TempDir dir;
    auto r = runHost(dir, {"--headless", "--renderer", "null", "--autopilot", "--invulnerable", "--start",
                           "MainScen", "--seed", "11", "--set", "disLeve=" + std::to_string(c.level), "--dt", c.dt,
                           "--dump", frames});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u * c.bossTick);
    if (const std::string trouble = e2e::invulnerableCraftTrouble(r.dumps); !trouble.empty()) FAIL() << trouble;
    for (int k = 1; k <= c.bossTick; ++k) {
      SCOPED_TRACE(testing::Message() << "tick " << k);
      int ticked = 0;
      double tickedAt = -1;
      for (int i = 0; i < 4; ++i) {
        const auto& d = r.dumps[4 * (k - 1) + i];
        const auto& battle = d["state"]["battle"];
        ASSERT_FALSE(battle["isDie"].get<bool>()) << "the battle was over by frame " << d["frame"];
        const int clock = battle["battleClock"].get<int>();
        const bool boss = battle["bossSpawned"].get<bool>();
        if (clock == k * (5 - c.level)) {
          if (!ticked++) tickedAt = d["time"].get<double>();
        } else {
          ASSERT_EQ(clock, (k - 1) * (5 - c.level)) << "the wave clock skipped or stood at frame " << d["frame"];
          ASSERT_EQ(ticked, 0) << "the wave clock went back at frame " << d["frame"];
        }
        EXPECT_EQ(boss, k == c.bossTick && clock == k * (5 - c.level))
            << "the boss " << (boss ? "came off" : "missed") << " its tick at frame " << d["frame"];
      }
      ASSERT_GT(ticked, 0) << "the tick did not come";
      EXPECT_GE(tickedAt, 5.0 * k - 1e-4) << "the tick came early";
      EXPECT_LT(tickedAt, 5.0 * k + dt + 1e-4) << "the tick came late";
    }
  }
}

}  // namespace
