// A session written down with --record plays again from the recording: the demo pilot's
// touches, replayed without the pilot, fly the same battle to the same last dump. The
// recording names the options a replay must give again, --invulnerable among them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "HostRun.h"

using e2e::runHost;
using e2e::TempDir;

namespace {
// No Java side: a lost battle's result screen asks it for an ad, which is not what is looked
// at here, and a JVM under the leak checker of the sanitizer build brings its tracer down.
const char* const kNoJava[] = {"--java-classpath", ""};
}  // namespace

TEST(RecordTest, ASessionPlaysAgainFromItsRecordingAndADamagedOneNamesTheLine) {
  TempDir dir;
  const std::string rec = dir.file("session.txt");
  auto session = runHost(dir, {"--headless", "--renderer", "null", "--autopilot", "--start", "MainScen", "--seed",
                               "7", "--set", "LifeNum=2", "--invulnerable", "--frames", "1500", "--dump", "500,1500",
                               "--record", rec, "--data-dir", dir.file("a"), kNoJava[0], kNoJava[1]});
  ASSERT_EQ(session.exitCode, 0) << session.err;
  const std::string text = e2e::readFile(rec);
  EXPECT_NE(text.find("# seed 7\n"), std::string::npos) << text.substr(0, 300);
  EXPECT_NE(text.find("# start MainScen\n"), std::string::npos);
  EXPECT_NE(text.find("# set LifeNum=2\n"), std::string::npos);
  EXPECT_NE(text.find("# invulnerable\n"), std::string::npos);
  EXPECT_NE(text.find(" touch-move "), std::string::npos) << "the pilot's drags were not recorded";

  auto replay = runHost(dir, {"--headless", "--renderer", "null", "--start", "MainScen", "--seed", "7", "--set",
                              "LifeNum=2", "--invulnerable", "--frames", "1500", "--dump", "500,1500", "--script", rec,
                              "--data-dir", dir.file("b"), kNoJava[0], kNoJava[1]});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  ASSERT_EQ(replay.dumps.size(), 2u);
  EXPECT_TRUE(replay.out == session.out) << "the replay flew another battle";
  // The touches are what made that battle: without them the same seed flies another.
  auto untouched = runHost(dir, {"--headless", "--renderer", "null", "--start", "MainScen", "--seed", "7", "--set",
                                 "LifeNum=2", "--invulnerable", "--frames", "1500", "--dump", "500,1500", "--data-dir",
                                 dir.file("d"), kNoJava[0], kNoJava[1]});
  ASSERT_EQ(untouched.exitCode, 0) << untouched.err;
  EXPECT_FALSE(untouched.out == session.out);

  // A line of the recording damaged: the replay refuses it and says where.
  std::istringstream lines(text);
  std::ostringstream damaged;
  int n = 0, bad = 0;
  for (std::string line; std::getline(lines, line);) {
    ++n;
    if (!bad && line.find(" touch-move ") != std::string::npos) {
      bad = n;
      line = line.substr(0, line.rfind(' ')) + " 12x";
    }
    damaged << line << "\n";
  }
  ASSERT_GT(bad, 0);
  auto refused = runHost(dir, {"--headless", "--renderer", "null", "--start", "MainScen", "--seed", "7", "--script",
                               dir.write("damaged.txt", damaged.str()), "--data-dir", dir.file("c"),
                               kNoJava[0], kNoJava[1]});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("damaged.txt:" + std::to_string(bad) + ":"), std::string::npos) << refused.err;
}

namespace {
// The loading screen's label and each dump's frame.
std::vector<std::pair<int, std::string>> loadingLabels(const e2e::HostResult& r) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& d : r.dumps)
    if (const nlohmann::json* label = e2e::findNode(d["scene"], "percent"))
      out.emplace_back(d["frame"].get<int>(), (*label)["text"].get<std::string>());
  return out;
}
}  // namespace

// Background loads complete on the frames a recording names, and on no other: the loading
// screen counts up on them as it did in the session, however fast the replay decodes.
TEST(RecordTest_Loads, TheLoadingScreenCountsUpOnTheRecordedFramesAndAStrayLineIsNamed) {
  TempDir dir;
  const std::string rec = dir.file("session.txt");
  const std::vector<std::string> base = {"--headless", "--renderer", "null", "--start", "LoadingScene", "--seed", "3",
                                         "--frames", "80", "--dump", "every:1", kNoJava[0], kNoJava[1]};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  auto session = runHost(dir, with({"--record", rec, "--data-dir", dir.file("a")}));
  ASSERT_EQ(session.exitCode, 0) << session.err;
  const std::string text = e2e::readFile(rec);
  // Headless, every load asked for at the launch completes on the first frame.
  ASSERT_NE(text.find("\n1 loads recorded\n1 loaded boss.png\n1 loaded 11hao.jpg\n"), std::string::npos) << text;
  EXPECT_EQ(loadingLabels(session).front(), (std::pair<int, std::string>{1, "100%"}));

  // The same loads spread out: the i-th of the 16 on frame 2 + 3i, the last on 50.
  std::istringstream lines(text);
  std::ostringstream spread;
  std::vector<std::string> files;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("1 loaded ", 0) == 0) {
      files.push_back(line.substr(9));
      spread << 2 + 3 * files.size() << " loaded " << files.back() << "\n";
    } else {
      spread << line << "\n";
    }
  }
  ASSERT_EQ(files.size(), 16u) << "two of the 18 are in the cache before the screen asks";
  auto spreadRun = runHost(dir, with({"--script", dir.write("spread.txt", spread.str()), "--data-dir", dir.file("b")}));
  ASSERT_EQ(spreadRun.exitCode, 0) << spreadRun.err;
  std::map<int, std::string> label;
  for (const auto& [frame, text] : loadingLabels(spreadRun)) label[frame] = text;
  EXPECT_EQ(label[4], "11%");  // the two cached ones
  EXPECT_EQ(label[5], "16%");
  EXPECT_EQ(label[7], "16%");
  EXPECT_EQ(label[8], "22%");
  EXPECT_EQ(label[28], "55%");
  EXPECT_EQ(label[29], "61%");
  EXPECT_EQ(label[49], "94%");
  EXPECT_EQ(label[50], "100%");
  EXPECT_EQ(spreadRun.err.find("script line"), std::string::npos) << spreadRun.err;
  // Replayed as recorded, the session's dumps come again.
  auto replay = runHost(dir, with({"--script", rec, "--data-dir", dir.file("c")}));
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_TRUE(replay.out == session.out) << "the replay's loads completed elsewhere";

  // A line that names another file than the one waiting, or comes when none is, says so.
  const std::string stray = "1 loads recorded\n3 loaded 11hao.jpg\n"
                            + [&] { std::string s; for (size_t i = 1; i < files.size(); ++i) s += "4 loaded " + files[i] + "\n"; return s; }()
                            + "9 loaded boss.png\n";
  auto strayRun = runHost(dir, with({"--script", dir.write("stray.txt", stray), "--data-dir", dir.file("d")}));
  ASSERT_EQ(strayRun.exitCode, 0) << strayRun.err;
  EXPECT_NE(strayRun.err.find("script line 2: loaded 11hao.jpg: the load waiting on frame 3 is boss.png"),
            std::string::npos) << strayRun.err;
  EXPECT_NE(strayRun.err.find("script line 18: loaded boss.png: no background load is waiting on frame 9"),
            std::string::npos) << strayRun.err;
}
