// A whole run as a player makes it, through the real host: from the main menu to the
// records and back, a purchase in the shop, the craft choice, a swipe through the level
// pages and back, the level choice, the loading screen, a battle flown by the demo pilot,
// its result screen and back to the menu, where the exit button ends the program. Every
// screen is checked in the dump and photographed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "HostRun.h"
#include "engine/render/Image.h"

using e2e::findNode;
using e2e::runHost;
using e2e::TempDir;

namespace {

// The frames of the menu part, where the script acts and looks.
struct Step {
  int frame;           // dump and screenshot
  const char* screen;  // the class that must be on show then
};
const Step kMenuSteps[] = {
    {30, "HelloWorld"}, {130, "Cj"},     {230, "HelloWorld"}, {330, "SUpgrade"},      {360, "SUpgrade"},
    {460, "HelloWorld"}, {560, "Lselct"}, {640, "Lselct"},     {700, "LevelScene"}, {735, "LevelScene"},
    {778, "LevelScene"}, {788, "LoadingScene"},
};
const char* const kMenuScript =
    "40 press btn_cj\n"
    "140 press btn_back\n"
    "240 press btn_boss\n"
    "340 press up_1\n"
    "370 press btn_return\n"
    "470 press btn_lse\n"
    "570 press Button_Right\n"
    "650 press Button_Enter\n"
    // A finger swipes the cards to the second page and back, below the cards.
    "702 touch-begin 320 230\n"
    "703 touch-move 280 230\n"
    "704 touch-move 240 230\n"
    "705 touch-end 240 230\n"
    "745 touch-begin 320 230\n"
    "746 touch-move 360 230\n"
    "747 touch-move 400 230\n"
    "748 touch-end 400 230\n"
    "785 press card_0\n";

// The battle's end is the pilot's and the waves' affair, so the result screen's buttons are
// pressed at regular frames from early on; a press where no such button shows does nothing.
// The pilot may lose early or outlive the boss, which takes close to three minutes; the
// exit button ends the run as soon as the menu is back, so a late last press costs nothing
// when the battle ends sooner.
// Well after the loading screen's flip: its background loads take real time.
constexpr int kBattleFrame = 1100;
constexpr int kFirstPress = 1200, kPressEvery = 480, kLastPress = 15600;
constexpr int kExitAfterPress = 120;
constexpr int kFrames = kLastPress + kExitAfterPress + 30;

void collectTypes(const nlohmann::json& node, std::multiset<std::string>& out) {
  out.insert(node.value("type", ""));
  if (node.contains("children"))
    for (const auto& c : node["children"]) collectTypes(c, out);
}

bool shows(const nlohmann::json& dump, const std::string& type) {
  std::multiset<std::string> types;
  collectTypes(dump["scene"], types);
  return types.count(type) != 0;
}

// Depth first, the first node of `type` with a field `key` equal to `value`.
const nlohmann::json* findWith(const nlohmann::json& node, const std::string& key, const nlohmann::json& value) {
  if (node.contains(key) && node[key] == value) return &node;
  if (node.contains("children"))
    for (const auto& c : node["children"])
      if (const auto* f = findWith(c, key, value)) return f;
  return nullptr;
}

int setting(const nlohmann::json& dump, const char* key) {
  const auto& s = dump["settings"];
  return s.contains(key) && s[key].is_number_integer() ? s[key].get<int>() : 0;
}

// A screenshot a player could read: the right size and more than one colour.
void expectPicture(const std::string& path) {
  qe::Image image;
  std::string error;
  ASSERT_TRUE(image.initWithFile(path, error)) << path << ": " << error;
  ASSERT_EQ(image.width(), 640);
  ASSERT_EQ(image.height(), 960);
  const std::vector<uint8_t>& px = image.rgba();
  std::set<uint32_t> colours;
  for (size_t i = 0; i < 640 * 960 && colours.size() < 64; i += 97) {
    colours.insert(uint32_t(px[i * 4]) << 16 | uint32_t(px[i * 4 + 1]) << 8 | px[i * 4 + 2]);
  }
  EXPECT_GE(colours.size(), 64u) << path << " is nearly blank";
}

TEST(FrontEndFlowTest, MenuToBattleAndBack) {
#ifdef QARVO_EMULATED
  // Every frame drawn by a software renderer that is itself emulated: over ten minutes. The
  // menu and battle tests before it cover its screens there.
  GTEST_SKIP() << "too long under an emulator (GL over 15750 frames)";
#endif
  TempDir dir;
  std::ostringstream script;
  script << kMenuScript;
  std::vector<int> shots, looks;
  for (const Step& s : kMenuSteps) shots.push_back(s.frame);
  shots.push_back(kBattleFrame);  // the battle under way
  for (int p = kFirstPress; p <= kLastPress; p += kPressEvery) {
    script << p << " press backtomenu\n" << p + kExitAfterPress << " press btn_ext\n";
    // During the bounce the screen is still up; later, the menu it led to. Pictures are
    // dear, so only those two; the dump also looks just before the press.
    shots.push_back(p + 10);
    shots.push_back(p + kExitAfterPress - 10);
    looks.push_back(p - 10);
  }
  std::string dumpList, shotsDir = dir.file("shots");
  std::filesystem::create_directory(shotsDir);
  std::vector<std::string> args = {"--headless", "--autopilot", "--seed", "3", "--frames", std::to_string(kFrames),
                                   "--set", "Ljinbi=500", "--script", dir.write("run.txt", script.str())};
  for (int f : shots) {
    args.push_back("--screenshot");
    args.push_back(std::to_string(f) + ":" + shotsDir + "/" + std::to_string(f) + ".png");
  }
  looks.insert(looks.end(), shots.begin(), shots.end());
  std::sort(looks.begin(), looks.end());
  for (int f : looks) dumpList.append(dumpList.empty() ? "" : ",").append(std::to_string(f));
  args.push_back("--dump");
  args.push_back(dumpList);
  auto r = runHost(dir, args);
  ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  std::map<int, nlohmann::json> dumps;
  for (auto& d : r.dumps) dumps[d["frame"].get<int>()] = d;

  // The menu part, screen by screen.
  for (const Step& s : kMenuSteps) {
    SCOPED_TRACE(testing::Message() << "frame " << s.frame);
    ASSERT_TRUE(dumps.count(s.frame));
    EXPECT_TRUE(shows(dumps[s.frame], s.screen)) << "expected " << s.screen;
    expectPicture(shotsDir + "/" + std::to_string(s.frame) + ".png");
  }
  // The records show the stored coins; the shop sold one extra-life level at its price.
  EXPECT_NE(findWith(dumps[130]["scene"], "text", "500"), nullptr);
  const int lifeBefore = setting(dumps[330], "LifeNum");
  EXPECT_EQ(setting(dumps[330], "Ljinbi"), 500);
  EXPECT_EQ(setting(dumps[360], "LifeNum"), lifeBefore + 1);
  EXPECT_EQ(setting(dumps[360], "Ljinbi"), 500 - 100 * (lifeBefore + 1));
  // The second craft page, chosen and stored; the first card stored as the level.
  EXPECT_NE(findWith(dumps[640]["scene"], "text", "2/3"), nullptr);
  EXPECT_EQ(setting(dumps[700], "Psel"), 1);
  // The swipes turned the page and slid the strip there, then came back.
  for (auto [frame, page] : {std::pair{700, 0}, std::pair{735, 1}, std::pair{778, 0}}) {
    SCOPED_TRACE(testing::Message() << "level pages at frame " << frame);
    const nlohmann::json* strip = findWith(dumps[frame]["scene"], "type", "LevelLayer");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ((*strip)["curPage"], page);
    EXPECT_FLOAT_EQ((*strip)["pos"][0].get<float>(), -640.f * page);
  }
  EXPECT_EQ(setting(dumps[788], "disLeve"), 0);

  // The battle, with the chosen craft.
  ASSERT_TRUE(shows(dumps[kBattleFrame], "MainScen"));
  EXPECT_FALSE(shows(dumps[kBattleFrame], "LoadingScene"));
  const nlohmann::json* player = findWith(dumps[kBattleFrame]["scene"], "type", "Player");
  ASSERT_NE(player, nullptr);
  EXPECT_NE(findWith(*player, "model", "11.c3b"), nullptr);
  EXPECT_EQ(dumps[kBattleFrame]["state"]["battle"]["isDie"], false);

  // Its result screen, and the main menu it led back to.
  int result = 0, menu = 0;
  for (const auto& [frame, d] : dumps) {
    if (frame <= kBattleFrame) continue;
    if (!result && (shows(d, "GameOverLayer") || shows(d, "GameWin"))) result = frame;
    if (result && !menu && shows(d, "HelloWorld")) menu = frame;
  }
  ASSERT_NE(result, 0) << "the battle had not ended by frame " << kLastPress;
  ASSERT_NE(menu, 0) << "no main menu after the result screen of frame " << result;
  for (int f : shots)
    if (f > kBattleFrame) {
      const std::string shot = shotsDir + "/" + std::to_string(f) + ".png";
      if (std::filesystem::exists(shot)) expectPicture(shot);
    }
  EXPECT_TRUE(std::filesystem::exists(shotsDir + "/" + std::to_string(menu) + ".png"));
  bool resultPictured = false;
  for (int f : shots)
    resultPictured = resultPictured || (dumps.count(f) && (shows(dumps[f], "GameOverLayer") || shows(dumps[f], "GameWin")));
  EXPECT_TRUE(resultPictured);
  // For looking at them: QARVO_E2E_SHOTS=DIR keeps the pictures.
  if (const char* keep = std::getenv("QARVO_E2E_SHOTS")) {
    std::filesystem::create_directories(keep);
    std::filesystem::copy(shotsDir, keep, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  }
  const auto& end = dumps[result];
  EXPECT_EQ(end["state"]["battle"]["isDie"], true);
  EXPECT_NE(findNode(end["scene"], "backtomenu"), nullptr);
  EXPECT_NE(findNode(end["scene"], "playagain"), nullptr);
  EXPECT_GE(setting(end, "Ljinbi"), setting(dumps[kBattleFrame], "Ljinbi"));  // the coins were stored
  const auto& back = dumps[menu];
  EXPECT_FALSE(shows(back, "MainScen"));
  EXPECT_TRUE(back["state"]["EnemyController"]["enemies"].empty());
  EXPECT_TRUE(back["state"]["EnemyController"]["showCaseEnemies"].empty());
  EXPECT_TRUE(back["state"]["BulletController"]["bullets"].empty());
  // The exit button ended the run before its last frame.
  EXPECT_LT(dumps.rbegin()->first, kFrames - 30);
}

// Every screen a player can be on, opened by its class name; the three laid over a battle
// come with the battle under them.
TEST(FrontEndFlowTest, StartOpensEveryScreenByItsClassName) {
  struct Case {
    const char* name;
    const char* under;  // the battle's HUD below it, or null
    bool paused;
  };
  const Case cases[] = {
      {"HelloWorld", nullptr, false}, {"Setting", nullptr, false},       {"Cj", nullptr, false},
      {"LicenseLayer", nullptr, false}, {"SUpgrade", nullptr, false},    {"Lselct", nullptr, false},
      {"LevelScene", nullptr, false}, {"LoadingScene", nullptr, false},  {"MainScen", nullptr, false},
      {"PauseGameDialogLayer", "MainScen", true}, {"GameOverLayer", "MainScen", false},
      {"GameWin", "MainScen", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto r = runHost(dir, {"--headless", "--renderer", "null", "--start", c.name, "--frames", "3", "--dump", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    const auto& d = r.dumps[0];
    EXPECT_TRUE(shows(d, c.name));
    if (c.under) {
      EXPECT_TRUE(shows(d, c.under));
    }
    EXPECT_EQ(d["state"]["engine"]["paused"], c.paused);
    // Only a result screen asks the Java side for something (an interstitial), and only
    // then does the JVM start: the other screens come up without it.
    bool result = c.name == std::string("GameOverLayer") || c.name == std::string("GameWin");
#ifdef QARVO_NO_JAVA_SIDE
    result = false;  // no JVM for this processor in this build: nothing starts one
#endif
    EXPECT_EQ(r.err.find("JVM started") != std::string::npos, result) << r.err;
    EXPECT_EQ(r.err.find("MOGOAd: jni:showInterstitialStatic true") != std::string::npos, result);
    EXPECT_EQ(r.err.find("showInterstitial requested") != std::string::npos, result);
    // The first screen comes up at once, without a transition in front of it.
    EXPECT_EQ(d["scene"]["type"].get<std::string>().rfind("Transition", 0), std::string::npos);
  }
  // And a plain launch opens the main menu as the only child of a plain scene.
  TempDir dir;
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--frames", "3", "--dump", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0]["scene"]["type"], "Scene");
  ASSERT_EQ(r.dumps[0]["scene"]["children"].size(), 1u);
  EXPECT_EQ(r.dumps[0]["scene"]["children"][0]["type"], "HelloWorld");
}

}  // namespace
