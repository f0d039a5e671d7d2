// A full disk under the saves while a battle is won, on a small tmpfs: the old save stays
// whole, the result screen tells the player the progress was not saved, and tries again;
// with the disk still full at the end the run fails with exit code 3 and says what is
// lost; when space comes back during the result screen, the progress reaches the disk and
// the screen says so. Needs to mount a tmpfs (root); skips with a message where it cannot.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HostRun.h"

extern char** environ;

using e2e::findByType;
using e2e::findNode;
using e2e::runHost;
using e2e::TempDir;

namespace fs = std::filesystem;

namespace {

// A 256 KiB tmpfs mounted for the test's life.
struct SmallDisk {
  TempDir dir;
  fs::path root = dir.path / "disk";
  std::string why;  // why it could not be mounted
  bool mounted = false;
  SmallDisk() {
    fs::create_directories(root);
    if (::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=256k") == 0)
      mounted = true;
    else
      why = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + "; needs root)";
  }
  ~SmallDisk() {
    if (mounted) ::umount2(root.c_str(), MNT_DETACH);
  }
  // Writes a file until the disk refuses more.
  void fill() const {
    int fd = ::open((root / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
  }
  void free() const { fs::remove(root / "filler"); }
};

// The battle's end: the victory screen and what its notice says ("" when it shows none).
struct ResultSeen {
  bool won = false;
  std::string notice;
};
ResultSeen resultIn(const nlohmann::json& dump) {
  ResultSeen r;
  const nlohmann::json* win = findByType(dump["scene"], "GameWin");
  r.won = win != nullptr;
  if (win)
    if (const nlohmann::json* n = findNode(*win, "saveNotice")) r.notice = n->value("text", "");
  return r;
}

const std::vector<std::string> kBattle = {"--headless", "--renderer", "null", "--java-classpath", "", "--autopilot",
                                          "--invulnerable", "--start", "MainScen", "--seed", "3"};

std::vector<std::string> battle(std::vector<std::string> extra) {
  std::vector<std::string> a = kBattle;
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

}  // namespace

TEST(FullDiskTest, WonBattleOnAFullDiskKeepsTheOldSaveTellsThePlayerAndExitsThree) {
  SmallDisk disk;
  if (!disk.mounted) GTEST_SKIP() << disk.why;
  const std::string data = (disk.root / "saves").string();
  const auto before = runHost(disk.dir, {"--headless", "--renderer", "null", "--frames", "1", "--set", "Ljinbi=5",
                                         "--data-dir", data});
  ASSERT_EQ(before.exitCode, 0) << before.err;
  const std::string oldSave = e2e::readFile(data + "/settings.txt");
  ASSERT_NE(oldSave.find("Ljinbi 5"), std::string::npos);
  disk.fill();

  const auto r = runHost(disk.dir, battle({"--frames", "15000", "--dump", "every:300", "--data-dir", data}));
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("qarvo: the saves could not be written to " + data), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  ASSERT_FALSE(r.dumps.empty()) << r.err;
  const ResultSeen last = resultIn(r.dumps.back());
  ASSERT_TRUE(last.won) << "no victory by frame 15000: the test's battle is not won any more";
  EXPECT_EQ(last.notice, "Progress not saved: disk full?");
  EXPECT_EQ(e2e::readFile(data + "/settings.txt"), oldSave) << "the old save was not kept whole";
}

TEST(FullDiskTest, SpaceComingBackDuringTheResultScreenSavesTheProgress) {
  SmallDisk disk;
  if (!disk.mounted) GTEST_SKIP() << disk.why;
  const std::string data = (disk.root / "saves").string();
  fs::create_directories(data);
  disk.fill();
  // The script is a pipe the test writes: the game waits for its second line at frame 15001,
  // so the test frees the disk while the result screen shows.
  const std::string pipe = disk.dir.file("script");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const std::string dumps = disk.dir.file("dumps.jsonl");
  std::string cmd = "EGL_PLATFORM=surfaceless SDL_AUDIODRIVER=dummy exec " + e2e::shellQuote(QARVO_HOST_BINARY);
  for (const auto& a : battle({"--frames", "18000", "--dump", "every:300", "--dump-file", dumps, "--data-dir", data,
                               "--script", pipe}))
    cmd += " " + e2e::shellQuote(a);
  cmd += " 2>" + e2e::shellQuote(disk.dir.file("err"));
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  {
    std::ofstream script(pipe);
    script << "15001 key-up 1010\n" << std::flush;
    // Until the dump of frame 15000 is written (the game then waits on the pipe).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < deadline) {
      reached = e2e::readFile(dumps).find("{\"frame\":15000,") != std::string::npos;
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!reached) ::kill(pid, SIGKILL);
    EXPECT_TRUE(reached) << "the run never reached frame 15000";
    disk.free();
    script << "15002 key-up 1010\n";
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string err = e2e::readFile(disk.dir.file("err"));
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;

  std::vector<nlohmann::json> seen;
  std::istringstream lines(e2e::readFile(dumps));
  for (std::string line; std::getline(lines, line);) seen.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(seen.size(), 60u) << err;
  const ResultSeen full = resultIn(seen[49]), freed = resultIn(seen.back());
  ASSERT_EQ(seen[49]["frame"], 15000);
  ASSERT_TRUE(full.won) << "no victory by frame 15000: the test's battle is not won any more";
  EXPECT_EQ(full.notice, "Progress not saved: disk full?");
  EXPECT_EQ(freed.notice, "Progress saved");
  const std::string save = e2e::readFile(data + "/settings.txt");
  EXPECT_NE(save.find("i levelNum 1"), std::string::npos) << save;
  EXPECT_NE(save.find("i Ljinbi "), std::string::npos) << save;
}
