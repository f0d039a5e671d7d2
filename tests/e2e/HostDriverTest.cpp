// The headless driver as a player's hands and eyes: scripted touches, presses and
// lifecycle events go in; dumps and screenshots come out. These use the host's own
// diagnostic screen so that they check the host alone.
#include <gtest/gtest.h>

#include "HostRun.h"
#include "engine/render/Image.h"

using e2e::findNode;
using e2e::runHost;
using e2e::TempDir;

namespace {

const nlohmann::json& dumpOf(const e2e::HostResult& r, int frame) {
  for (const auto& d : r.dumps)
    if (d["frame"] == frame) return d;
  static const nlohmann::json none;
  ADD_FAILURE() << "no dump of frame " << frame;
  return none;
}

TEST(HostDriverTest, DumpHasTheAgreedKeys) {
  TempDir dir;
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--start", "_diag", "--frames", "4",
                         "--dt", "0.05", "--dump", "1,3", "--set", "Ljinbi=250", "--set",
                         "isMusic=true"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u) << r.out;
  const auto& d = r.dumps[1];
  for (const char* k : {"frame", "time", "scene", "settings", "state"}) EXPECT_TRUE(d.contains(k)) << k;
  EXPECT_EQ(d.size(), 5u);
  EXPECT_EQ(d["frame"], 3);
  EXPECT_NEAR(d["time"].get<double>(), 0.15, 1e-6);
  EXPECT_EQ(d["settings"]["Ljinbi"], 250);
  EXPECT_EQ(d["settings"]["isMusic"], true);
  EXPECT_TRUE(d["state"].contains("diag"));
  const auto& scene = d["scene"];
  for (const char* k : {"type", "tag", "name", "z", "pos", "rot", "rot3d", "scale", "anchor", "size",
                        "visible", "opacity", "children"})
    EXPECT_TRUE(scene.contains(k)) << k;
  EXPECT_EQ(scene["pos"].size(), 2u);
  EXPECT_EQ(scene["rot3d"].size(), 3u);
  ASSERT_NE(findNode(scene, "diag_button"), nullptr);
  // The game's start-up hook ran exactly once.
  size_t hooks = 0;
  for (size_t at = r.err.find("D/main: qarvoNativeInit"); at != std::string::npos;
       at = r.err.find("D/main: qarvoNativeInit", at + 1))
    ++hooks;
  EXPECT_EQ(hooks, 1u) << r.err;
}

TEST(HostDriverTest, TouchScriptDragsAndPressActivatesTheNamedButton) {
  TempDir dir;
  // The drag starts away from the button; press finds the button by name.
  std::string script = dir.write("s.txt",
                                 "2 touch-begin 320 600\n"
                                 "3 touch-move 350 620\n"
                                 "4 touch-move 420 660\n"
                                 "5 touch-end 420 660\n"
                                 "7 press diag_button   # a comment after an event\n"
                                 "9 press diag_button\n"
                                 "9 press no_such_node\n");
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--start", "_diag", "--frames", "10",
                         "--script", script, "--dump", "1,6,8,10"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto drag = [&](int f) { return dumpOf(r, f)["state"]["diag"]["drag"]; };
  EXPECT_EQ(drag(1), nlohmann::json({280, 440}));
  EXPECT_EQ(drag(6), nlohmann::json({380, 500}));  // moved by the touch's (100, 60)
  EXPECT_EQ(dumpOf(r, 6)["state"]["diag"]["presses"], 0);
  EXPECT_EQ(dumpOf(r, 8)["state"]["diag"]["presses"], 1);
  EXPECT_EQ(dumpOf(r, 10)["state"]["diag"]["presses"], 2);
  EXPECT_EQ(drag(10), drag(6)) << "a press is not a drag";
  EXPECT_NE(r.err.find("press no_such_node: no visible node"), std::string::npos) << r.err;
}

// Key and axis lines arrive as controller events with their codes and values; dumps can go
// to a file of their own, and the log has a copy on disk.
TEST(HostDriverTest, KeyAndAxisLinesReachTheGameDumpsGoToTheirFileAndTheLogIsCopied) {
  TempDir dir;
  std::string script = dir.write("s.txt", "2 key-down 1013\n3 axis 1003 -0.5\n4 key-up 1013\n5 press diag_button\n");
  std::string dumps = dir.file("dumps.jsonl"), log = dir.file("log.txt");
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--start", "_diag", "--frames", "6", "--script",
                         script, "--dump", "2,3,6", "--dump-file", dumps, "--log-file", log});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.dumps.empty()) << "dumps went to standard output";
  std::vector<nlohmann::json> lines;
  std::istringstream in(e2e::readFile(dumps));
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l, nullptr, false));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["frame"], 2);
  EXPECT_EQ(lines[0]["state"]["diag"]["lastKey"], 1013);
  EXPECT_EQ(lines[1]["state"]["diag"]["lastAxis"], 1003);
  EXPECT_FLOAT_EQ(lines[1]["state"]["diag"]["lastAxisValue"].get<float>(), -0.5f);
  EXPECT_EQ(lines[2]["state"]["diag"]["presses"], 1);
  std::string copy = e2e::readFile(log);
  for (const char* line : {"D/main: qarvoNativeInit", "I/host: script line 4: press diag_button"}) {
    EXPECT_NE(copy.find(line), std::string::npos) << line << "\n" << copy;
    EXPECT_NE(r.err.find(line), std::string::npos) << line;
  }
}

TEST(HostDriverTest, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
  TempDir dir;
  std::string script = dir.write("s.txt", "5 background\n15 foreground\n");
  auto r = runHost(dir, {"--headless", "--renderer", "null", "--start", "_diag", "--frames", "20",
                         "--dt", "0.1", "--script", script, "--dump", "every:1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 20u);
  auto updates = [&](int f) { return dumpOf(r, f)["state"]["diag"]["updates"].get<int>(); };
  auto time = [&](int f) { return dumpOf(r, f)["time"].get<double>(); };
  EXPECT_NEAR(time(4), 0.4, 1e-5);
  EXPECT_EQ(updates(4), 4);
  for (int f = 5; f <= 14; ++f) {
    SCOPED_TRACE(f);
    EXPECT_NEAR(time(f), 0.4, 1e-5);
    EXPECT_EQ(updates(f), 4);
    EXPECT_FALSE(dumpOf(r, f)["state"]["engine"]["animating"].get<bool>());
    // Nothing else changes: the whole scene is as it was.
    EXPECT_EQ(dumpOf(r, f)["scene"], dumpOf(r, 4)["scene"]);
    EXPECT_EQ(dumpOf(r, f)["settings"], dumpOf(r, 4)["settings"]);
  }
  EXPECT_NEAR(time(15), 0.5, 1e-5);
  EXPECT_EQ(updates(20), 10);
  EXPECT_TRUE(dumpOf(r, 20)["state"]["engine"]["animating"].get<bool>());
}

const nlohmann::json* findType(const nlohmann::json& node, const std::string& type) {
  if (!node.is_object()) return nullptr;
  if (node.value("type", "") == type) return &node;
  if (node.contains("children"))
    for (const auto& c : node["children"])
      if (const auto* f = findType(c, type)) return f;
  return nullptr;
}

// The same through the game itself: a drag moves the craft by what the finger moved, and a
// battle sent to the background and brought back goes on exactly where it was, as if the
// stopped frames had never been, with its waves, timers and actions intact.
TEST(HostDriverTest, InABattleADragMovesTheCraftAndTheBackgroundLosesNothing) {
  TempDir dir;
  const std::string drag =
      "400 touch-begin 300 300\n405 touch-move 350 330\n410 touch-move 400 360\n415 touch-end 400 360\n";
  std::string plain = dir.write("plain.txt", drag);
  std::string paused = dir.write("paused.txt", drag + "450 background\n510 foreground\n");
  const std::vector<std::string> battle = {"--headless", "--renderer", "null", "--start", "MainScen",
                                           "--seed", "3"};
  auto args = [&](std::vector<std::string> more) {
    std::vector<std::string> a = battle;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  auto a = runHost(dir, args({"--frames", "900", "--script", plain, "--dump", "399,416,449,900",
                              "--data-dir", dir.file("a")}));
  auto b = runHost(dir, args({"--frames", "960", "--script", paused, "--dump", "450,509,960",
                              "--data-dir", dir.file("b")}));
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  auto craft = [](const nlohmann::json& d) {
    const auto* p = findType(d["scene"], "Player");
    return p ? (*p)["pos"] : nlohmann::json();
  };
  EXPECT_EQ(craft(dumpOf(a, 399)), nlohmann::json({240, 200}));
  EXPECT_EQ(craft(dumpOf(a, 416)), nlohmann::json({340, 260})) << "moved by the drag's (100, 60)";

  // Frames 450 to 509 run in the background: nothing moves; afterwards the battle is the
  // uninterrupted one.
  EXPECT_EQ(dumpOf(b, 450)["scene"], dumpOf(a, 449)["scene"]);
  EXPECT_EQ(dumpOf(b, 509)["scene"], dumpOf(a, 449)["scene"]);
  const auto& last = dumpOf(a, 900);
  const auto& resumed = dumpOf(b, 960);
  EXPECT_NE(last["scene"], dumpOf(a, 449)["scene"]) << "the battle went on between the two";
  EXPECT_EQ(resumed["time"], last["time"]);
  EXPECT_EQ(resumed["scene"], last["scene"]);
  EXPECT_EQ(resumed["settings"], last["settings"]);
  EXPECT_EQ(resumed["state"], last["state"]);
}

TEST(HostDriverTest, ScreenshotIsA640x960PngOfTheScene) {
  TempDir dir;
  std::string shot = dir.file("shot.png");
  std::string script = dir.write("s.txt", "2 touch-begin 320 600\n3 touch-move 420 660\n");
  auto r = runHost(dir, {"--headless", "--renderer", "gl", "--start", "_diag", "--frames", "4",
                         "--script", script, "--screenshot", "4:" + shot});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  qe::Image img;
  std::string error;
  ASSERT_TRUE(img.initWithFile(shot, error)) << error;
  EXPECT_EQ(img.width(), 640);
  EXPECT_EQ(img.height(), 960);
  auto px = [&](int x, int yUp) {
    const uint8_t* p = &img.rgba()[(static_cast<size_t>(959 - yUp) * 640 + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The dragged square now covers (380..460, 500..580); the button (240..400, 100..180).
  EXPECT_EQ(px(420, 540), (std::array<int, 3>{240, 200, 40}));
  EXPECT_EQ(px(320, 140), (std::array<int, 3>{60, 160, 240}));
  EXPECT_EQ(px(320, 480), (std::array<int, 3>{20, 24, 40}));  // where the square was
}

// The defeat screen asks the Java side for an interstitial: through the build's jar by
// default, and with a class path that lacks the class or the method, or none at all, the
// call fails, is logged, and the screen runs on.
TEST(HostDriverTest, JavaClassPathChoosesTheJavaSideAndAMissingOneFailsCleanly) {
#ifdef QARVO_NO_JAVA_SIDE
  GTEST_SKIP() << "no JVM for this processor in this build (cross build: the Java side is absent)";
#endif
  const std::string partial = std::string(QARVO_BINARY_DIR) + "/java/qarvo-partial.jar";
  struct Case {
    std::vector<std::string> classPath;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {{}, {"JVM started with class path", "jni:showInterstitialStatic true", "showInterstitial requested"}},
      {{"--java-classpath", "/nowhere/qarvo.jar"},
       {"class com/dremo/qarvo/qarvo not found", "jni:showInterstitialStatic false"}},
      {{"--java-classpath", partial},
       {"qarvo.showInterstitialStatic()V not found", "jni:showInterstitialStatic false"}},
      {{"--java-classpath", ""}, {"no Java class path set", "jni:showInterstitialStatic false"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classPath.empty() ? "default" : "'" + c.classPath[1] + "'");
    TempDir dir;
    std::vector<std::string> args = {"--headless", "--renderer", "null", "--start", "GameOverLayer",
                                     "--frames", "30", "--dump", "30"};
    args.insert(args.end(), c.classPath.begin(), c.classPath.end());
    auto r = runHost(dir, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& line : c.says) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_NE(findType(r.dumps[0]["scene"], "GameOverLayer"), nullptr);
  }
}

}  // namespace

TEST(HostDriverTest, ABattleReachedThroughTheLoadingScreenRepeatsFrameForFrame) {
  // The loading screen's textures load in the background; a run of one seed must not
  // depend on how fast they decode.
  TempDir dir;
  std::string script = dir.write("card.txt", "10 press card_0\n");
  auto run = [&](const char* data) {
    return runHost(dir, {"--headless", "--renderer", "null", "--start", "LevelScene", "--seed", "3",
                         "--frames", "420", "--script", script, "--dump", "every:20", "--data-dir",
                         dir.file(data)});
  };
  auto a = run("a");
  auto b = run("b");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  ASSERT_EQ(a.dumps.size(), b.dumps.size());
  EXPECT_NE(findType(a.dumps.back()["scene"], "Player"), nullptr) << "the battle had begun by the last dump";
  for (size_t i = 0; i < a.dumps.size(); ++i) {
    SCOPED_TRACE("frame " + a.dumps[i]["frame"].dump());
    EXPECT_EQ(a.dumps[i]["scene"], b.dumps[i]["scene"]);
    EXPECT_EQ(a.dumps[i]["state"], b.dumps[i]["state"]);
  }
}
