// What the game plays, heard from outside: the dumps' "audio" entry of the real host, which
// reports the music channel as the game left it, the music switch and the effects started
// since the previous dump.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "HostRun.h"

using e2e::runHost;
using e2e::TempDir;

namespace {

// Music as {file, looped, playing, paused}; file "" when none is loaded.
struct Music {
  const char* file;
  bool loop, playing, paused;
};

void expectMusic(const nlohmann::json& dump, const Music& want) {
  const auto& m = dump["state"]["audio"]["music"];
  EXPECT_EQ(m["file"], want.file) << "frame " << dump["frame"];
  EXPECT_EQ(m["loop"], want.loop) << "frame " << dump["frame"];
  EXPECT_EQ(m["playing"], want.playing) << "frame " << dump["frame"];
  EXPECT_EQ(m["paused"], want.paused) << "frame " << dump["frame"];
}

bool shows(const nlohmann::json& node, const std::set<std::string>& types) {
  if (types.count(node.value("type", ""))) return true;
  if (node.contains("children"))
    for (const auto& c : node["children"])
      if (shows(c, types)) return true;
  return false;
}

// Through the menus with the switch either way: the level cards start their music, going
// back to the menu keeps it, the settings screen's button pauses and resumes it and flips
// the stored switch, the first battle's loading screen starts its own, and the pause button
// stops and releases it for the rest of the battle. A purchase in the shop is silent, and so
// is every menu screen.
TEST(SoundTest, MenuMusicTheSwitchTheLoadingScreenAndThePauseButton) {
  const std::string script =
      "40 press btn_boss\n"  // the shop
      "130 press up_1\n"
      "140 press btn_return\n"
      "240 press btn_lse\n"  // craft, then level selection
      "340 press Button_Enter\n"
      "450 press btn_back\n"  // the main menu
      "570 press btn_set\n"   // the settings screen
      "670 press sound\n"
      "680 press sound\n"
      "690 press btn_ext\n"
      "790 press btn_lse\n"
      "890 press Button_Enter\n"
      "990 press card_0\n"  // the loading screen, then the battle
      "1400 press pause\n"
      "1410 press resume\n";
  const Music none{"", false, false, false};
  const Music cards{"Star_Chaser.mp3", true, true, false};
  const Music cardsPaused{"Star_Chaser.mp3", true, false, true};
  const Music loading{"Flux2.mp3", true, true, false};
  struct Checkpoint {
    int frame;
    const char* screen;
    Music musicOn, musicOff;  // with "isMusic" false, and true
    bool flipped;             // the stored switch is the other way round by now
  } checks[] = {
      {30, "HelloWorld", none, none, false},    {131, "SUpgrade", none, none, false},
      {440, "LevelScene", cards, none, false},  {560, "HelloWorld", cards, none, false},
      {671, "Setting", cardsPaused, none, true}, {681, "Setting", cards, none, false},
      {1000, "LoadingScene", loading, none, false}, {1390, "MainScen", loading, none, false},
      {1401, "MainScen", none, none, false},    {1420, "MainScen", none, none, false},
  };
  std::string frames;
  for (const Checkpoint& c : checks) frames.append(frames.empty() ? "" : ",").append(std::to_string(c.frame));

  for (bool isMusic : {false, true}) {
    SCOPED_TRACE(isMusic ? "isMusic true (music off)" : "isMusic false (music on)");
    TempDir dir;
    auto r = runHost(dir, {"--headless", "--renderer", "null", "--script", dir.write("menu.txt", script), "--set",
                           "Ljinbi=1000", "--set", std::string("isMusic=") + (isMusic ? "true" : "false"),
                           "--dump", frames});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), std::size(checks));
    for (size_t i = 0; i < std::size(checks); ++i) {
      const Checkpoint& c = checks[i];
      const auto& d = r.dumps[i];
      SCOPED_TRACE(testing::Message() << "frame " << c.frame);
      ASSERT_TRUE(shows(d["scene"], {c.screen})) << "not on " << c.screen;
      expectMusic(d, isMusic ? c.musicOff : c.musicOn);
      EXPECT_EQ(d["state"]["audio"]["isMusic"], c.flipped ? !isMusic : isMusic);
      // Nothing but the battle's own shots makes an effect.
      if (c.frame < 1390) {
        EXPECT_TRUE(d["state"]["audio"]["effects"].empty()) << d["state"]["audio"]["effects"];
      }
    }
    EXPECT_EQ(r.dumps[1]["settings"]["Ljinbi"], 900) << "the purchase did not happen";
  }
}

// A battle flown by the demo pilot with the music switched off: silent until the boss's
// tick, whose music starts looped whatever the switch says; every effect is one of the
// battle's own (hits of the player's shots, the enemies' shots, explosions) at pitch 1, pan
// 0 and gain 1 without loop, and collected coins, whose bursts show, make none. The craft
// takes no damage, so the battle lasts to the boss whatever befalls the pilot.
TEST(SoundTest, BattleEffectsAndTheBossMusicOnItsTick) {
  TempDir dir;
  std::string frames;  // every half second, and the frame before the boss's tick
  for (int f = 30; f <= 4800; f += 30)
    frames.append(frames.empty() ? "" : ",").append(std::to_string(f == 3900 ? 3899 : f)).append(f == 3900 ? ",3900" : "");
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--autopilot", "--invulnerable", "--start", "MainScen",
                         "--seed", "3", "--set", "isMusic=true", "--frames", "4800", "--dump", frames});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 161u);
  if (const std::string trouble = e2e::invulnerableCraftTrouble(r.dumps); !trouble.empty()) FAIL() << trouble;
  std::map<std::string, int> beforeBoss, afterBoss;
  int coinBursts = 0;
  for (const auto& d : r.dumps) {
    const int frame = d["frame"].get<int>();
    const auto& audio = d["state"]["audio"];
    ASSERT_FALSE(d["state"]["battle"]["isDie"].get<bool>()) << "the battle was over by frame " << frame;
    EXPECT_EQ(audio["isMusic"], true);
    EXPECT_EQ(audio["effectsDropped"], 0);
    // The boss comes on the 13th tick, 65 s (frame 3900) in.
    if (frame < 3900) {
      expectMusic(d, {"", false, false, false});
    } else {
      expectMusic(d, {"Orbital Colossus_0.mp3", true, true, false});
    }
    for (const auto& e : audio["effects"]) {
      ++(frame <= 3900 ? beforeBoss : afterBoss)[e["file"].get<std::string>()];
      EXPECT_EQ(e["loop"], false) << e;
      EXPECT_EQ(e["pitch"], 1.0) << e;
      EXPECT_EQ(e["pan"], 0.0) << e;
      EXPECT_EQ(e["gain"], 1.0) << e;
    }
    coinBursts += shows(d["scene"], {"CoilnExplosion", "Coiln1Explosion"});
  }
  const std::set<std::string> battleEffects = {"hit.mp3", "boom.mp3", "boom2.mp3", "explodeEffect.mp3"};
  for (const auto* played : {&beforeBoss, &afterBoss})
    for (const auto& [file, n] : *played) EXPECT_TRUE(battleEffects.count(file)) << file << " played " << n;
  EXPECT_GT(beforeBoss["hit.mp3"], 0);
  EXPECT_GT(beforeBoss["explodeEffect.mp3"], 0);
  EXPECT_GT(afterBoss["boom.mp3"], 0);  // the boss's bursts
  EXPECT_GT(coinBursts, 0) << "the pilot collected no coin";
}

}  // namespace
