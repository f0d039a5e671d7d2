// Missing pictures, from the outside: over a copy of the asset set, each picture a screen or
// a battle object loads is in turn missing. A screen still opens and its buttons still work;
// a battle still plays, its objects fly, hit and score as with the picture, and it ends on
// its result screen with the same dumps apart from the fields that name the picture. The
// file is named by an error line, once: a picture asked for at every shot is not reported at
// every shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostRun.h"

using e2e::findByType;
using e2e::findNode;
using e2e::runHost;
using e2e::TempDir;
using nlohmann::json;

namespace fs = std::filesystem;

namespace {

// Empty when some error line names `file` and no line naming it comes twice; else what is
// wrong.
std::string reportTrouble(const std::string& err, const std::string& file) {
  std::map<std::string, int> lines;
  bool error = false;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.find(file) == std::string::npos) continue;
    ++lines[line];
    error = error || line.rfind("E/", 0) == 0;
  }
  if (!error) return "no error line names " + file;
  for (const auto& [line, n] : lines)
    if (n > 1) return "'" + line + "' came " + std::to_string(n) + " times";
  return "";
}

using e2e::showsType;
bool shows(const json& dump, const std::string& type) { return showsType(dump["scene"], type); }

// Depth first, the first node of `type` whose `key` is `value`.
const json* findWith(const json& node, const std::string& type, const std::string& key, const json& value) {
  if (node.is_object() && node.value("type", "") == type && node.contains(key) && node[key] == value) return &node;
  if (node.is_object() && node.contains("children"))
    for (const auto& c : node["children"])
      if (const json* f = findWith(c, type, key, value)) return f;
  return nullptr;
}

class MissingPicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    assets_ = new TempDir;
    fs::copy(QARVO_ASSET_DIR, assets_->file("assets"), fs::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    delete assets_;
    assets_ = nullptr;
  }
  static std::string assetDir() { return assets_->file("assets"); }

  // Runs the host over the asset copy with `file` missing (none when empty), then puts it back.
  static e2e::HostResult runWithout(const std::string& file, std::vector<std::string> args,
                                    const std::string& script = "") {
    const fs::path path = assets_->path / "assets" / file;
    const fs::path aside = assets_->path / "aside";
    if (!file.empty()) fs::rename(path, aside);
    TempDir dir;
    args.insert(args.begin(), {"--headless", "--renderer", "null", "--assets", assetDir()});
    if (!script.empty()) {
      args.push_back("--script");
      args.push_back(dir.write("script.txt", script));
    }
    auto r = runHost(dir, args);
    if (!file.empty()) fs::rename(aside, path);
    return r;
  }

  static TempDir* assets_;
};
TempDir* MissingPicturesTest::assets_ = nullptr;

// A player's way through one screen: what to do, when to look, and what must be seen.
struct Walk {
  const char* name;
  std::vector<std::string> options;
  const char* script;
  std::string dumps;
  std::function<void(const std::vector<json>&)> check;  // one dump per frame of `dumps`
  std::vector<const char*> pictures;                   // every picture the screen loads
};

const std::vector<const char*> kLevelPictures = {
    "Particle.png", "btn_back.png",       "btn_back_press.png", "card_1.png",        "card_2.png", "card_3.png",
    "gameBackground.jpg", "page_mark1.png", "page_mark2.png",     "selectLevelBg.png", "snow.png"};

const std::vector<Walk>& walks() {
  static const std::vector<Walk> kWalks = {
      {"settings: the music switch flips the stored setting, the button leads back", {},
       "30 press btn_set\n140 press sound\n160 press btn_set\n", "130,150,270",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "Setting"));
         EXPECT_NE(findNode(d[0]["scene"], "sound"), nullptr);
         EXPECT_EQ(d[1]["settings"].value("isMusic", false), true);
         EXPECT_TRUE(shows(d[2], "HelloWorld"));
       },
       {"soundon1_cover.png", "soundon2_cover.png", "ui/panel.png", "ui/screen_bg.jpg", "ui_text.png"}},
      {"help: a tap leaves it for the main menu", {}, "30 press btn_help\n140 touch-begin 320 480\n141 touch-end 320 480\n",
       "130,300",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "LicenseLayer"));
         EXPECT_TRUE(shows(d[1], "HelloWorld"));
       },
       {"res/back_peek1.png", "ui/panel.png", "ui/screen_bg.jpg", "ui_text.png"}},
      {"shop: an extra life is bought, the coin label follows, the button leads back", {"--set", "Ljinbi=1000"},
       "30 press btn_boss\n140 press up_1\n160 press btn_return\n", "130,150,270",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "SUpgrade"));
         EXPECT_NE(findWith(d[0]["scene"], "LabelAtlas", "text", "1000"), nullptr);
         EXPECT_EQ(d[1]["settings"].value("LifeNum", 0), 1);
         EXPECT_EQ(d[1]["settings"].value("Ljinbi", 0), 900);
         EXPECT_NE(findWith(d[1]["scene"], "LabelAtlas", "text", "900"), nullptr);
         EXPECT_TRUE(shows(d[2], "HelloWorld"));
       },
       {"score_right_top.png", "ui/row.png", "ui/screen_bg.jpg", "ui_text.png"}},
      {"records: the button leads back", {}, "30 press btn_cj\n140 press btn_back\n", "130,250",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "Cj"));
         EXPECT_TRUE(shows(d[1], "HelloWorld"));
       },
       {"gameover_score_num.png", "ui/row.png", "ui/screen_bg.jpg"}},
      {"crafts: the second craft is chosen and the level cards follow", {},
       "30 press btn_lse\n140 press Button_Right\n160 press Button_Enter\n", "130,270",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "Lselct"));
         EXPECT_TRUE(shows(d[1], "LevelScene"));
         EXPECT_EQ(d[1]["settings"].value("Psel", 0), 1);
       },
       {"ui/arrow_left.png", "ui/arrow_right.png", "ui/craft_0.png", "ui/craft_1.png", "ui/craft_2.png",
        "ui/page_digits.png", "ui/screen_bg.jpg"}},
      // A damaged save's negative progress still opens the first card.
      {"levels: a swipe to the second page and back, the first card starts a battle", {"--set", "levelNum=-3"},
       "30 press btn_play\n"
       "132 touch-begin 320 230\n133 touch-move 280 230\n134 touch-move 240 230\n135 touch-end 240 230\n"
       "182 touch-begin 320 230\n183 touch-move 360 230\n184 touch-move 400 230\n185 touch-end 400 230\n"
       "232 press card_0\n",
       "130,180,230,340",
       [](const std::vector<json>& d) {
         for (int i : {0, 1, 2}) {
           const json* strip = findByType(d[size_t(i)]["scene"], "LevelLayer");
           ASSERT_NE(strip, nullptr) << "dump " << i;
           EXPECT_EQ((*strip)["curPage"], i == 1 ? 1 : 0) << "dump " << i;
         }
         EXPECT_TRUE(shows(d[3], "LoadingScene") || shows(d[3], "MainScen"));
       },
       kLevelPictures},
      {"levels: the back button leads to the main menu", {}, "30 press btn_play\n140 press btn_back\n", "130,240",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "LevelScene"));
         EXPECT_TRUE(shows(d[1], "HelloWorld"));
       },
       kLevelPictures},
      // The title and both buttons are frames of the atlas page LPlist.png: without it they
      // stay, unseen, where they are tapped.
      {"result: the score and title come, the button leads to the main menu", {"--start", "GameWin"},
       "120 press backtomenu\n", "100,300",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "GameWin"));
         for (const char* node : {"score", "title", "backtomenu", "playagain"})
           EXPECT_NE(findNode(d[0]["scene"], node), nullptr) << node;
         EXPECT_TRUE(shows(d[1], "HelloWorld"));
       },
       {"res/bgmuohu_menu.jpg", "LPlist.png"}},
      {"result: the other button leads to the level cards", {"--start", "GameWin"}, "120 press playagain\n", "300",
       [](const std::vector<json>& d) { EXPECT_TRUE(shows(d[0], "LevelScene")); },
       {"LPlist.png"}},
      {"battle: the pause button pauses it, the dialog's resumes it", {"--start", "MainScen"},
       "60 press pause\n80 press resume\n", "70,200",
       [](const std::vector<json>& d) {
         EXPECT_TRUE(shows(d[0], "PauseGameDialogLayer"));
         EXPECT_EQ(d[0]["state"]["engine"]["paused"], true);
         EXPECT_FALSE(shows(d[1], "PauseGameDialogLayer"));
         EXPECT_EQ(d[1]["state"]["engine"]["paused"], false);
       },
       {"pause/pause_button.png", "score_right_top.png", "Particle.png", "LPlist.png"}},
  };
  return kWalks;
}

TEST_F(MissingPicturesTest, EveryScreenOpensAndItsButtonsWorkWithoutAnyOneOfItsPictures) {
  for (const Walk& w : walks()) {
    // The walk itself first, with every picture there.
    std::vector<std::string> pictures(w.pictures.begin(), w.pictures.end());
    pictures.insert(pictures.begin(), "");
    for (const std::string& file : pictures) {
      SCOPED_TRACE(std::string(w.name) + (file.empty() ? ", every picture there" : ", without " + file));
      std::vector<std::string> args = w.options;
      const int last = std::stoi(w.dumps.substr(w.dumps.rfind(',') + 1));
      args.insert(args.end(), {"--frames", std::to_string(last), "--dump", w.dumps});
      auto r = runWithout(file, args, w.script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      ASSERT_EQ(r.dumps.size(), size_t(std::count(w.dumps.begin(), w.dumps.end(), ',') + 1)) << r.err;
      w.check(r.dumps);
      if (!file.empty())
        if (const std::string trouble = reportTrouble(r.err, file); !trouble.empty()) ADD_FAILURE() << trouble;
    }
  }
}

// --- A battle ----------------------------------------------------------------------------

// The fields that say which picture a node shows, dropped where they name the missing file
// or nothing, and the cloud layers' "folded" (whether their picture is laid over the ground's
// pass, which takes a picture): all a missing picture may change.
void maskPicture(json& j, const std::string& file) {
  if (j.is_array()) {
    for (auto& e : j) maskPicture(e, file);
    return;
  }
  if (!j.is_object()) return;
  for (auto it = j.begin(); it != j.end();) {
    const bool picture = it.key() == "file" || it.key() == "frame" || it.key() == "charMap" ||
                         it.key() == "texture" || it.key() == "normal";
    if (it.key() == "folded" && it->is_boolean()) {
      it = j.erase(it);
    } else if (picture && it->is_string() && (it->get<std::string>().empty() || it->get<std::string>().find(file) != std::string::npos)) {
      it = j.erase(it);
    } else {
      maskPicture(*it, file);
      ++it;
    }
  }
}

// Where two dumps first part, as a path ("" when they agree).
std::string firstDifference(const json& a, const json& b, const std::string& at = "") {
  if (a.type() != b.type()) return at + ": " + a.dump().substr(0, 80) + " against " + b.dump().substr(0, 80);
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!b.contains(it.key())) return at + "/" + it.key() + " only with the picture";
      if (std::string d = firstDifference(*it, b[it.key()], at + "/" + it.key()); !d.empty()) return d;
    }
    for (auto it = b.begin(); it != b.end(); ++it)
      if (!a.contains(it.key())) return at + "/" + it.key() + " only without the picture";
    return "";
  }
  if (a.is_array()) {
    if (a.size() != b.size())
      return at + ": " + std::to_string(a.size()) + " entries against " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
      if (std::string d = firstDifference(a[i], b[i], at + "[" + std::to_string(i) + "]"); !d.empty()) return d;
    return "";
  }
  return a == b ? "" : at + ": " + a.dump() + " against " + b.dump();
}

// Level 0 on seed 3, flown by the demo pilot in a craft that takes no damage: the boss comes
// at 65 s and is beaten before 300 s, on the victory screen.
constexpr int kBattleFrames = 18000;
const std::vector<std::string> kBattle = {"--autopilot", "--invulnerable", "--start", "MainScen", "--seed", "3",
                                          "--set", "disLeve=0", "--dump", "every:300"};

class MissingPicturesTest_Battle : public MissingPicturesTest {
 protected:
  static e2e::HostResult battleWithout(const std::string& file, int frames) {
    std::vector<std::string> args = kBattle;
    args.insert(args.end(), {"--frames", std::to_string(frames)});
    return runWithout(file, args);
  }
  // The whole battle with every picture there, played once for the suite.
  static const std::vector<json>& fullBattle() {
    static const std::vector<json> dumps = [] {
      auto r = battleWithout("", kBattleFrames);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      return r.dumps;
    }();
    return dumps;
  }
  // Empty when the dumps match the full battle's first ones apart from the picture.
  static std::string sameBattle(std::vector<json> dumps, const std::string& file) {
    const std::vector<json>& with = fullBattle();
    if (dumps.empty() || dumps.size() > with.size())
      return std::to_string(dumps.size()) + " dumps against " + std::to_string(with.size());
    for (size_t i = 0; i < dumps.size(); ++i) {
      json a = with[i];
      maskPicture(a, file);
      maskPicture(dumps[i], file);
      if (std::string d = firstDifference(a, dumps[i]); !d.empty())
        return "at frame " + a["frame"].dump() + ", " + d;
    }
    return "";
  }
};

// The shots' picture; an atlas page, whose frames give the 2D turrets, the boss's flashes,
// the explosions, the pickups' bursts and the HUD; a tileset picture of the ground map (the
// turrets stand on it) or of the clouds (they scroll with it). Each costs only its look: the
// whole battle plays as with it and ends on its victory screen.
TEST_F(MissingPicturesTest_Battle, WithoutTheShotsPictureAnAtlasPageOrAMapsPictureTheBattleEndsAsWithIt) {
  std::vector<const char*> files = {"bullets.png",     "Particle.png", "LPlist.png",
                                    "groundLevel.jpg", "b01.png",      "level01_clouds.png"};
#ifdef QARVO_SANITIZE
  // One of each kind for the slow sanitizer build: the others take the same paths.
  files = {"bullets.png", "Particle.png", "groundLevel.jpg"};
#endif
  for (const char* file : files) {
    SCOPED_TRACE(file);
    auto r = battleWithout(file, kBattleFrames);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (const std::string trouble = e2e::invulnerableCraftTrouble(r.dumps); !trouble.empty()) FAIL() << trouble;
    // The player's shots (type 0) and the turrets' (type 3) exist and fly.
    std::set<int> kinds;
    for (const auto& d : r.dumps)
      for (const auto& b : d["state"]["BulletController"]["bullets"]) kinds.insert(b["type"].get<int>());
    EXPECT_TRUE(kinds.count(0)) << "no shot of the player's";
    EXPECT_TRUE(kinds.count(3)) << "no turret's shot";
    // Won, on the victory screen.
    ASSERT_FALSE(r.dumps.empty());
    const json& last = r.dumps.back();
    const json* title = findNode(last["scene"], "title");
    ASSERT_NE(title, nullptr) << "no result screen";
    EXPECT_EQ((*title)["frame"], "guanka.png");
    EXPECT_EQ(last["settings"]["levelNum"], 1);
    if (const std::string d = sameBattle(r.dumps, file); !d.empty()) ADD_FAILURE() << d;
    if (const std::string trouble = reportTrouble(r.err, file); !trouble.empty()) ADD_FAILURE() << trouble;
  }
}

// Every other picture a battle object is made of: the enemies' shots, the missiles, the
// pickups, the craft and the boss, the turrets' models, the HUD's numbers and the pause
// button, the engine trails. Two minutes of the battle each: the boss has come and fired.
TEST_F(MissingPicturesTest_Battle, WithoutAnyOtherPictureOfABattleObjectTheBattleIsTheSame) {
#ifdef QARVO_SANITIZE
  GTEST_SKIP() << "too long for the sanitizer build; the shots' picture above takes the same paths";
#endif
  const char* const pictures[] = {"Ebul.png",          "daodan0.png", "coin2.jpg",   "tortoise.png",
                                  "footbal.png",       "boss.png",    "BANDERA.JPG", "PolyShipPaint.JPG",
                                  "Fuse_B.jpg",        "Fusela1.jpg", "Fuselage.jpg", "pao.jpg",
                                  "paotop.jpg",        "streak.png",  "score_right_top.png",
                                  "pause/pause_button.png"};
  for (const char* file : pictures) {
    SCOPED_TRACE(file);
    auto r = battleWithout(file, 7200);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (const std::string d = sameBattle(r.dumps, file); !d.empty()) ADD_FAILURE() << d;
    if (const std::string trouble = reportTrouble(r.err, file); !trouble.empty()) ADD_FAILURE() << trouble;
  }
}

}  // namespace
