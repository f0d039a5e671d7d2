// A session written down with --record plays again from the recording: the demo pilot's
// touches, replayed without the pilot, fly the same battle to the same last dump. The
// recording names the options a replay must give again, --invulnerable among them.
#include <gtest/gtest.h>

#include <fstream>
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
