// Recordings that cannot lie: a replay begins as its recording's header says (seed, start
// screen, sets, test aids) and refuses a command line that says otherwise; a recording
// never overwrites the script it plays, whatever path leads to it; a recording that cannot
// be written fails the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostRun.h"

using e2e::runHost;
using e2e::TempDir;

namespace fs = std::filesystem;

namespace {
// No Java side: a lost battle's result screen would start it, which is not looked at here.
const std::vector<std::string> kBase = {"--headless", "--renderer", "null", "--java-classpath", "", "--frames", "600",
                                        "--dump", "300,600"};

std::vector<std::string> with(std::vector<std::string> extra) {
  std::vector<std::string> args = kBase;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}
}  // namespace

TEST(RecordingTrustTest, ReplayBeginsAsTheHeaderSaysAndRefusesACommandLineThatContradictsIt) {
  TempDir dir;
  const std::string rec = dir.file("session.txt");
  const auto session = runHost(dir, with({"--autopilot", "--start", "MainScen", "--seed", "7", "--set", "LifeNum=2",
                                          "--invulnerable", "--record", rec, "--data-dir", dir.file("a")}));
  ASSERT_EQ(session.exitCode, 0) << session.err;
  ASSERT_EQ(session.dumps.size(), 2u);

  // The script alone: the rest comes from the header, and the log says so.
  const auto replay = runHost(dir, with({"--script", rec, "--data-dir", dir.file("b")}));
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_TRUE(replay.out == session.out) << "the replay flew another battle";
  EXPECT_NE(replay.err.find("replaying the recording " + rec +
                            " as it was recorded: seed 7, starting at MainScen, --set LifeNum=2, --invulnerable"),
            std::string::npos)
      << replay.err;
  // What agrees with the header is welcome.
  const auto agreeing = runHost(dir, with({"--script", rec, "--seed", "7", "--start", "MainScen", "--set",
                                           "LifeNum=2", "--invulnerable", "--data-dir", dir.file("c")}));
  EXPECT_EQ(agreeing.exitCode, 0) << agreeing.err;
  EXPECT_TRUE(agreeing.out == session.out);

  struct Contradiction {
    std::vector<std::string> args;
    std::string given, recorded;
  } cases[] = {
      {{"--seed", "8"}, "--seed 8", "with seed 7"},
      {{"--start", "HelloWorld"}, "--start HelloWorld", "began at MainScen"},
      {{"--set", "LifeNum=3"}, "--set LifeNum=3", "with --set LifeNum=2"},
      {{"--set", "Ljinbi=500"}, "--set Ljinbi=500", "without a --set of Ljinbi"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--script", rec, "--data-dir", dir.file("d")});
    const auto refused = runHost(dir, with(args));
    EXPECT_EQ(refused.exitCode, 2) << c.given << "\n" << refused.err;
    EXPECT_TRUE(refused.dumps.empty()) << c.given << ": played anyway";
    EXPECT_NE(refused.err.find(c.given + " contradicts the recording " + rec), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(c.recorded), std::string::npos) << refused.err;
  }
  // A recording begun at the main menu says so by naming no screen.
  const std::string menu = dir.file("menu.txt");
  ASSERT_EQ(runHost(dir, with({"--seed", "3", "--record", menu, "--data-dir", dir.file("e")})).exitCode, 0);
  const auto started = runHost(dir, with({"--start", "MainScen", "--script", menu, "--data-dir", dir.file("f")}));
  EXPECT_EQ(started.exitCode, 2);
  EXPECT_NE(started.err.find("began at the main menu"), std::string::npos) << started.err;
  const auto aided = runHost(dir, with({"--invulnerable", "--script", menu, "--data-dir", dir.file("g")}));
  EXPECT_EQ(aided.exitCode, 2);
  EXPECT_NE(aided.err.find("--invulnerable contradicts the recording " + menu + ", which was played without it"),
            std::string::npos)
      << aided.err;
}

TEST(RecordingTrustTest, RecordingOntoTheScriptItPlaysIsRefusedAndTheScriptStaysWhole) {
  TempDir dir;
  const std::string script = dir.write("script.txt", "# drags\n30 touch-begin 320 200\n60 touch-move 200 260\n"
                                                     "90 touch-end 200 260\n");
  const std::string original = e2e::readFile(script);
  fs::create_symlink(script, dir.file("through-a-link.txt"));
  ASSERT_EQ(link(script.c_str(), dir.file("hard-link.txt").c_str()), 0);
  fs::create_directories(dir.file("sub"));
  for (const std::string& record :
       {script, dir.file("through-a-link.txt"), dir.file("hard-link.txt"), dir.file("sub/../script.txt")}) {
    const auto r = runHost(dir, with({"--start", "MainScen", "--script", script, "--record", record}));
    EXPECT_EQ(r.exitCode, 2) << record << "\n" << r.err;
    EXPECT_NE(r.err.find("--record " + record + " and --script " + script + " are the same file"), std::string::npos)
        << r.err;
    EXPECT_EQ(e2e::readFile(script), original) << record << ": the script was touched";
  }
}

TEST(RecordingTrustTest, RecordingOntoADeviceThatFailsEndsWithExitThree) {
  for (const std::string device : {"/dev/full", "/proc/version"}) {
    TempDir dir;
    const auto r = runHost(dir, with({"--autopilot", "--start", "MainScen", "--record", device}));
    EXPECT_EQ(r.exitCode, 3) << device << "\n" << r.err;
    EXPECT_NE(r.err.find("--record " + device + ": cannot write"), std::string::npos) << r.err;
  }
}
