// Where the saves go without a data dir on the command line, started from some folder the
// way a desktop, a cron job or `env -i` starts it: without HOME the password database names
// the home; a relative XDG_DATA_HOME is ignored (the XDG base-directory rules); and a user
// with no home at all plays with the announced one-run folder. Never a folder relative to
// wherever the game was started.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "HostRun.h"

using e2e::TempDir;

namespace fs = std::filesystem;

namespace {

struct Played {
  int exitCode = -1;
  std::string out, err;
};

// The game started in `cwd` with `env` before it (as `env` takes it), no --data-dir.
Played runIn(const TempDir& dir, const fs::path& cwd, const std::string& env, const std::string& args) {
  const std::string cmd = "cd " + e2e::shellQuote(cwd.string()) + " && " + env + " EGL_PLATFORM=surfaceless " +
                          "SDL_AUDIODRIVER=dummy " + e2e::shellQuote(QARVO_HOST_BINARY) +
                          " --headless --renderer null --java-classpath '' --frames 2 --set Ljinbi=4 --dump 2 " +
                          args + " >" + e2e::shellQuote(dir.file("out")) + " 2>" + e2e::shellQuote(dir.file("err"));
  Played r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = e2e::readFile(dir.file("out"));
  r.err = e2e::readFile(dir.file("err"));
  return r;
}

}  // namespace

TEST(SaveFolderTest, WithoutHomeThePasswordDatabaseNamesTheHome) {
  const struct passwd* pw = getpwuid(getuid());
  if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/') GTEST_SKIP() << "this user has no home in the password database";
  TempDir dir;
  const Played r = runIn(dir, dir.path, "env -u HOME -u XDG_DATA_HOME", "");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string home = pw->pw_dir;
  // The folder the game was started from holds nothing of it.
  EXPECT_FALSE(fs::exists(dir.path / "qarvo-data")) << r.err;
  EXPECT_NE(r.err.find("saves in " + (home == "/" ? "" : home) + "/.local/share/qarvo\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("for this run only"), std::string::npos) << r.err;
}

TEST(SaveFolderTest, RelativeXdgDataHomeIsIgnoredForTheHomesShare) {
  TempDir dir;
  fs::create_directories(dir.path / "home" / "player");
  fs::create_directories(dir.path / "started-here");
  const std::string home = (dir.path / "home" / "player").string();
  const Played r = runIn(dir, dir.path / "started-here", "env HOME=" + e2e::shellQuote(home) + " XDG_DATA_HOME=my-data", "");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir.path / "started-here" / "my-data")) << "a relative XDG_DATA_HOME was used";
  const fs::path saves = fs::path(home) / ".local/share/qarvo";
  EXPECT_NE(r.err.find("saves in " + saves.string() + "\n"), std::string::npos) << r.err;
  EXPECT_NE(e2e::readFile(saves / "settings.txt").find("Ljinbi 4"), std::string::npos) << r.err;
  // An absolute one is the place.
  const Played abs = runIn(dir, dir.path / "started-here",
                        "env HOME=" + e2e::shellQuote(home) + " XDG_DATA_HOME=" + e2e::shellQuote(dir.file("xdg")), "");
  ASSERT_EQ(abs.exitCode, 0) << abs.err;
  EXPECT_NE(e2e::readFile(dir.path / "xdg/qarvo/settings.txt").find("Ljinbi 4"), std::string::npos) << abs.err;
}

// A user the password database does not know, without HOME: nowhere to keep saves.
TEST(SaveFolderTest, NoHomeAnywherePlaysWithTheAnnouncedOneRunFolder) {
  const uid_t stranger = 54321;
  if (getuid() != 0) GTEST_SKIP() << "needs root to run the game as a user without a home (setpriv)";
  if (getpwuid(stranger)) GTEST_SKIP() << "uid " << stranger << " is in the password database here";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv (util-linux)";
  TempDir dir;
  chmod(dir.path.c_str(), 0755);  // the stranger starts the game from here
  const Played r = runIn(dir, dir.path, "setpriv --reuid 54321 --regid 54321 --clear-groups env -u HOME -u XDG_DATA_HOME",
                      "");
  if (r.exitCode == 3 && r.err.find("assets were not found") != std::string::npos)
    GTEST_SKIP() << "the build is not readable by another user: " << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("qarvo: no home folder"), std::string::npos) << r.err;
  const std::string says = "saving to ";
  const size_t at = r.err.find(says);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("for this run only"), std::string::npos) << r.err;
  const std::string standIn = r.err.substr(at + says.size(), r.err.find(' ', at + says.size()) - at - says.size());
  EXPECT_EQ(standIn.rfind(fs::temp_directory_path().string(), 0), 0u) << standIn;
  EXPECT_FALSE(fs::exists(standIn)) << standIn << " was left behind";
  EXPECT_FALSE(fs::exists(dir.path / "qarvo-data"));
  auto dump = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(dump.is_object()) << r.out.substr(0, 200) << r.err;
  EXPECT_EQ(dump["settings"]["Ljinbi"], 4) << "the one-run store works during the run";
}
