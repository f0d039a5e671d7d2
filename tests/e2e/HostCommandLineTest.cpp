// The host's command line and scripts: bad input is a clear message and exit code 2,
// environment trouble a message and exit code 3, never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "HostRun.h"

using e2e::runHost;
using e2e::TempDir;

namespace {

TEST(HostCommandLineTest, BadInputIsAClearMessageAndExitCode) {
  TempDir dir;
  std::string badScript = dir.write("bad.txt", "# comment\n\n2 touch-begin 10 10\n3 touch-move ten 20\n");
  std::string unknownVerb = dir.write("verb.txt", "1 jump\n");
  std::string frameZero = dir.write("zero.txt", "0 background\n");
  std::string loadsWhat = dir.write("loads.txt", "1 loads as-finished\n");
  std::string loadedWhat = dir.write("loaded.txt", "1 loads recorded\n4 loaded\n");
  // A script is read as it is played, so it cannot go back in time; a damaged one quotes
  // its bytes escaped, never raw to the terminal.
  std::string backwards = dir.write("back.txt", "5 background\n6 foreground\n3 background\n");
  std::string longLine = dir.write("long.txt", "1 background\n2 press " + std::string(5000, 'x') + "\n");
  std::string binary = dir.write("bin.txt", std::string("1 touch-begin \x1b[2J\x07 5\xff\n", 23));
  std::filesystem::create_directory(dir.file("scripts"));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {{"--headless", "--bogus"}, 2, "unknown option --bogus"},
      {{"--headless", "--data-dir", dir.file("data"), "--frames"}, 2, "--frames needs a value"},
      {{"--headless", "--frames", "ten"}, 2, "--frames ten"},
      {{"--headless", "--dt", "0"}, 2, "--dt 0"},
      {{"--headless", "--dt", "1e-300"}, 2, "--dt 1e-300: expected seconds from 0.001 to 1"},
      {{"--headless", "--dt", "5"}, 2, "--dt 5: expected seconds from 0.001 to 1"},
      {{"--headless", "--dt", "nan"}, 2, "--dt nan"},
      {{"--headless", "--renderer", "vulkan"}, 2, "--renderer vulkan"},
      {{"--headless", "--set", "Ljinbi"}, 2, "KEY=VALUE"},
      {{"--headless", "--set", "Ljinbi=lots"}, 2, "integer or true/false"},
      {{"--headless", "--dump", "every:0"}, 2, "every:0"},
      {{"--headless", "--dump", "3,x"}, 2, "'x'"},
      {{"--headless", "--screenshot", "nopath"}, 2, "FRAME:PATH"},
      {{"--headless", "--renderer", "null", "--screenshot", "1:/tmp/x.png"}, 2, "null renderer"},
      {{"--headless", "--script", badScript}, 2, "bad.txt:4: coordinates must be numbers"},
      {{"--headless", "--script", unknownVerb}, 2, "verb.txt:1: unknown event 'jump'"},
      {{"--headless", "--script", frameZero}, 2, "zero.txt:1:"},
      {{"--headless", "--script", loadsWhat}, 2, "loads.txt:1: expected 'FRAME loads recorded'"},
      {{"--headless", "--script", loadedWhat}, 2, "loaded.txt:2: expected 'FRAME loaded FILE'"},
      {{"--headless", "--script", dir.file("missing.txt")}, 2, "cannot open the script"},
      {{"--headless", "--script", dir.file("scripts")}, 2, "scripts: a directory, not a script"},
      {{"--headless", "--script", backwards}, 2, "back.txt:3: frame 3 comes after frame 6"},
      {{"--headless", "--script", longLine}, 2, "long.txt:2: a line longer than 4096 characters"},
      {{"--headless", "--script", binary}, 2, "bin.txt:1: coordinates must be numbers in '1 touch-begin \\x1b[2J\\x07 5\\xff'"},
      {{"--headless", "--assets", dir.file("nowhere")}, 2, "no such directory"},
      {{"--headless", "--frames", "2", "--start", "NoSuchScreen"}, 2, "unknown screen; known:"},
      {{"--headless", "--frames", "2", "--data-dir", "/proc/qarvo"}, 3, "--data-dir /proc/qarvo"},
      {{"--headless", "--frames", "2", "--log-file", "/proc/qarvo.log"}, 3, "--log-file /proc/qarvo.log: cannot write"},
      {{"--headless", "--frames", "2", "--dump-file", "/proc/qarvo.jsonl"}, 3, "--dump-file /proc/qarvo.jsonl: cannot write"},
      {{"--headless", "--renderer", "null", "--frames", "5", "--dump", "2", "--dump-file", "/dev/full"}, 3,
       "--dump-file /dev/full: cannot write the dump of frame 2: No space left on device"},
      {{"--headless", "--renderer", "gl", "--frames", "1", "--screenshot", "1:/proc/qarvo.png"}, 3,
       "screenshot of frame 1 to /proc/qarvo.png failed"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    auto r = runHost(dir, c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    for (char ch : r.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.err;
  }
}

// The README's option table, --help and the parser know the same options: a player who
// reads one finds the others agree.
TEST(HostCommandLineTest, ReadmeHelpAndParserKnowTheSameOptions) {
  TempDir dir;
  auto options = [](const std::string& text, const std::regex& row) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it)
      found.insert((*it)[1]);
    return found;
  };
  const std::string readme = e2e::readFile(std::string(QARVO_SOURCE_DIR) + "/README.md");
  const size_t from = readme.find("## The `qarvo` binary");
  ASSERT_NE(from, std::string::npos);
  const auto inReadme =
      options(readme.substr(from, readme.find("\n## ", from + 1) - from), std::regex("\\n\\| `(--[a-z-]+)"));

  auto help = runHost(dir, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  const auto inHelp = options(help.out, std::regex("\\n  (--[a-z-]+)"));
  EXPECT_EQ(inReadme, inHelp);
  EXPECT_GE(inHelp.size(), 17u) << help.out;

  for (const std::string& opt : inHelp) {
    SCOPED_TRACE(opt);
    // A value option takes the first --bogus as its value (or refuses it); either way the
    // run stops at the command line, and never because the option itself is unknown.
    auto r = runHost(dir, {opt, "--bogus", "--bogus"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("\nusage: qarvo"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("unknown option " + opt + "\n"), std::string::npos) << r.err;
  }
}

// A machine without GL (here: no EGL vendor library to be found): headless runs draw with
// the null renderer and say so; what needs pixels or GL ends with exit code 3.
TEST(HostCommandLineTest, HeadlessWithoutGlFallsBackToTheNullRendererOrSaysWhatItNeeds) {
  TempDir dir;
  const std::string noGl = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {{"--dump", "2"}, 0, "no offscreen GL; drawing with the null renderer"},
      {{"--screenshot", "2:" + dir.file("shot.png")}, 3, "--screenshot needs GL"},
      {{"--renderer", "gl"}, 3, "--renderer gl: no offscreen GL context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args = {"--headless", "--frames", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = runHost(dir, args, noGl);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.dumps.size(), c.code == 0 ? 1u : 0u);
  }
}

// Asset files missing (an empty --assets directory): every screen that can be built runs on,
// with what is missing in the log; a screen that cannot be built at all, the main menu at
// launch among them, is exit code 3 with the reason.
TEST(HostCommandLineTest, MissingAssetFilesAreLoggedAndTheGameGoesOn) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("empty"));
  struct Case {
    std::vector<std::string> start;
    int code;
  };
  const Case cases[] = {
      {{}, 3}, {{"--start", "MainScen"}, 0}, {{"--start", "GameOverLayer"}, 0}, {{"--start", "LevelScene"}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.empty() ? "main menu" : c.start[1]);
    std::vector<std::string> args = {"--headless", "--renderer", "null", "--frames", "120", "--dump", "120",
                                     "--assets", dir.file("empty")};
    args.insert(args.end(), c.start.begin(), c.start.end());
    auto r = runHost(dir, args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_NE(r.err.find("\nE/"), std::string::npos) << "nothing said about the missing files";
    if (c.code == 0)
      EXPECT_EQ(r.dumps.size(), 1u);
    else
      EXPECT_NE(r.err.find(c.start.empty() ? "qarvo: the main menu could not be built, so there is nothing to show "
                                             "(LayoutReader: cannot read layout: MainScene.csb: file not found)"
                                           : "qarvo: --start LevelScene: the screen could not be built"),
                std::string::npos)
          << r.err;
  }
}

TEST(HostCommandLineTest, WindowWithoutADisplaySaysSoInsteadOfHanging) {
  // No display at all, and a display variable that nobody serves (SDL would quietly fall
  // back to a driver without a screen, and the game would play unseen).
  for (const std::string display : {"-u DISPLAY", "DISPLAY=:4711"}) {
    SCOPED_TRACE(display);
    TempDir dir;
    std::string cmd = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + display + " timeout 60 " +
                      e2e::shellQuote(QARVO_HOST_BINARY) + " --data-dir " + e2e::shellQuote(dir.file("data")) +
                      " 2>" + e2e::shellQuote(dir.file("err"));
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::string err = e2e::readFile(dir.file("err"));
    EXPECT_NE(err.find("display"), std::string::npos) << err;
    EXPECT_NE(err.find("run with --headless"), std::string::npos) << err;
  }
}

// A save directory the player cannot fix from the game (a read-only home): the game plays
// with a stand-in directory for this run, which is gone afterwards.
TEST(HostCommandLineTest, UnwritableDefaultSaveDirectoryPlaysThisRunOnly) {
  TempDir dir;
  std::string cmd = "XDG_DATA_HOME=/proc/qarvo-saves EGL_PLATFORM=surfaceless " +
                    e2e::shellQuote(QARVO_HOST_BINARY) +
                    " --headless --renderer null --frames 3 --set Ljinbi=7 --dump 3 >" +
                    e2e::shellQuote(dir.file("out")) + " 2>" + e2e::shellQuote(dir.file("err"));
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string err = e2e::readFile(dir.file("err"));
  const std::string says = "saving to ";
  size_t at = err.find(says);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_NE(err.find("for this run only"), std::string::npos) << err;
  std::string standIn = err.substr(at + says.size(), err.find(' ', at + says.size()) - at - says.size());
  EXPECT_FALSE(std::filesystem::exists(standIn)) << standIn << " was left behind";
  auto dump = nlohmann::json::parse(e2e::readFile(dir.file("out")), nullptr, false);
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["settings"]["Ljinbi"], 7) << "the stand-in store works during the run";
}

}  // namespace
