#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "LogCapture.h"
#include "engine/platform/SettingsStore.h"

using qe::SettingsStore;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeAll(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << s;
}

// A fresh store over a temporary directory; reopen() forgets the instance and reads the
// directory again, as the next run of the game would.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qarvo-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    reopen();
  }
  void TearDown() override {
    SettingsStore::destroyInstance();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  SettingsStore* reopen() {
    SettingsStore::destroyInstance();
    store = SettingsStore::getInstance();
    store->setDirectory(dir);
    return store;
  }
  fs::path file() const { return fs::path(dir) / "settings.txt"; }
  std::vector<std::string> damagedCopies() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir;
  SettingsStore* store = nullptr;
};

}  // namespace

TEST_F(SettingsStoreTest, EveryTypeReadsBackInTheNextRunAndMissingKeysGiveTheDefault) {
  store->setIntegerForKey("Ljinbi", 1250);
  store->setIntegerForKey("min", INT_MIN);
  store->setIntegerForKey("max", INT_MAX);
  store->setBoolForKey("isMusic", false);
  store->setFloatForKey("volume", 0.1f);
  store->setStringForKey("odd key\twith\\ escapes", " two\nlines\r\\s end ");
  store->setIntegerForKey("Ljinbi", 1300);  // the second write replaces the first
  EXPECT_TRUE(store->lastWriteSucceeded());

  reopen();  // no flush or close call: each write was already on disk
  EXPECT_EQ(store->getIntegerForKey("Ljinbi"), 1300);
  EXPECT_EQ(store->getIntegerForKey("min"), INT_MIN);
  EXPECT_EQ(store->getIntegerForKey("max"), INT_MAX);
  EXPECT_FALSE(store->getBoolForKey("isMusic", true));
  EXPECT_EQ(store->getFloatForKey("volume"), 0.1f);
  EXPECT_EQ(store->getStringForKey("odd key\twith\\ escapes"), " two\nlines\r\\s end ");
  EXPECT_EQ(store->keys().size(), 6u);

  EXPECT_EQ(store->getIntegerForKey("LifeNum", 3), 3);
  EXPECT_TRUE(store->getBoolForKey("never", true));
  EXPECT_EQ(store->getStringForKey("never", "d"), "d");
  EXPECT_FALSE(store->hasKey("never"));

  store->deleteValueForKey("Ljinbi");
  reopen();
  EXPECT_EQ(store->getIntegerForKey("Ljinbi", -1), -1);
  EXPECT_TRUE(damagedCopies().empty());
}

TEST_F(SettingsStoreTest, ReadsOfAnotherTypeConvertOrFallBackToTheDefault) {
  LogCapture log;
  store->setBoolForKey("b", true);
  store->setIntegerForKey("i", 0);
  store->setFloatForKey("big", 3e9f);
  store->setFloatForKey("f", -2.75f);
  store->setStringForKey("word", "many");
  store->setStringForKey("num", "42");
  EXPECT_EQ(store->getIntegerForKey("b"), 1);
  EXPECT_FALSE(store->getBoolForKey("i", true));
  EXPECT_EQ(store->getIntegerForKey("big"), INT_MAX);  // clamped, not undefined
  EXPECT_EQ(store->getIntegerForKey("f"), -2);
  EXPECT_EQ(store->getIntegerForKey("num"), 42);
  EXPECT_EQ(store->getIntegerForKey("word", 9), 9);
  EXPECT_TRUE(store->getBoolForKey("word", true));
  EXPECT_EQ(store->getFloatForKey("word", 1.5f), 1.5f);
  EXPECT_TRUE(log.contains("\"word\" is not an integer"));
}

// Each damaged file is kept aside under a name of its own, reported with the file and the
// reason, and the store starts from defaults; the next write makes a good file again.
TEST_F(SettingsStoreTest, DamagedFilesAreKeptAsideReportedAndNeverOverwritten) {
  store->setIntegerForKey("Ljinbi", 500);
  store->setBoolForKey("isMusic", true);
  const std::string good = readAll(file());
  std::string flipped = good;
  flipped[flipped.find("500")] = '6';  // still a valid number: only the checksum tells
  const struct {
    const char* what;
    std::string contents;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty file"},
      {"garbage", "\x89PNG\r\n\x1a\n", "bad first line"},
      {"cut short", good.substr(0, good.size() / 2), "cut short"},
      {"one byte changed", flipped, "checksum mismatch"},
      {"bad value", "qarvo-settings 1\ni Ljinbi lots\nend 1 00000000\n", "bad value for \"Ljinbi\""},
      {"key twice", "qarvo-settings 1\ni a 1\ni a 2\nend 2 00000000\n", "appears twice"},
      {"trailing data", good + "x", "data after the end line"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeAll(file(), c.contents);
    LogCapture log;
    reopen();
    ++n;
    const std::string aside = file().string() + ".damaged-" + std::to_string(n);
    EXPECT_EQ(store->getLastDamagedPath(), aside);
    EXPECT_EQ(readAll(aside), c.contents);
    EXPECT_TRUE(log.contains("E/settings: " + file().string() + ": ")) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_TRUE(log.contains(c.reason)) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(store->getIntegerForKey("Ljinbi", 7), 7);
    EXPECT_TRUE(store->keys().empty());
    store->setIntegerForKey("Ljinbi", 501);
    EXPECT_EQ(reopen()->getIntegerForKey("Ljinbi"), 501);
  }
  EXPECT_EQ(damagedCopies().size(), std::size(cases));
}

TEST_F(SettingsStoreTest, AWriteThatCannotBeMadeDurableIsReportedAndKeptInMemory) {
  writeAll(fs::path(dir) / "plain-file", "x");
  LogCapture log;
  store->setDirectory(dir + "/plain-file/sub");
  store->setIntegerForKey("Ljinbi", 77);
  EXPECT_FALSE(store->lastWriteSucceeded());
  EXPECT_EQ(store->getIntegerForKey("Ljinbi"), 77);
  EXPECT_TRUE(log.contains("creating the directory failed")) << (log.lines.empty() ? "" : log.lines[0]);
  EXPECT_TRUE(log.contains("kept in memory only"));

  // Once the place can be written, a flush puts the kept value on disk.
  EXPECT_FALSE(store->flush());
  fs::remove(fs::path(dir) / "plain-file");
  ASSERT_TRUE(store->flush());
  EXPECT_TRUE(store->lastWriteSucceeded());
  SettingsStore::destroyInstance();
  store = SettingsStore::getInstance();
  store->setDirectory(dir + "/plain-file/sub");
  EXPECT_EQ(store->getIntegerForKey("Ljinbi"), 77);
}

// A writer killed at random moments, many times over: every run after it finds the value
// the writer last saw written, or the one it was writing when it died, and never a damaged
// file.
TEST_F(SettingsStoreTest, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewValue) {
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> pauseUs(0, 8000);
  int value = 0, killedMidWrite = 0;
  for (int round = 0; round < 150; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SettingsStore::destroyInstance();
      SettingsStore* s = SettingsStore::getInstance();
      s->setDirectory(dir);
      // A longer file makes the write take longer, so kills land inside it.
      for (int i = s->getIntegerForKey("n", 0) + 1;; ++i) {
        s->setStringForKey("pad", std::string(static_cast<size_t>(i % 3000), 'p'));
        s->setIntegerForKey("n", i);
        if (!s->lastWriteSucceeded() || write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
    }
    close(fds[1]);
    // Mostly within the first writes; now and then long enough for many.
    usleep(static_cast<useconds_t>(round % 10 == 9 ? 50000 : pauseUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    int acked = value, v;
    while (read(fds[0], &v, sizeof v) == sizeof v) acked = v;
    close(fds[0]);

    LogCapture log;
    const int got = reopen()->getIntegerForKey("n", 0);
    ASSERT_TRUE(got == acked || got == acked + 1) << "round " << round << ": read " << got << ", last acknowledged "
                                                  << acked;
    ASSERT_TRUE(store->getLastDamagedPath().empty()) << log.lines.front();
    ASSERT_TRUE(log.lines.empty()) << log.lines.front();
    if (got == acked + 1 || fs::exists(file().string() + ".tmp")) ++killedMidWrite;
    value = got;
  }
  std::printf("%d values written, %d writers killed inside a write\n", value, killedMidWrite);
  EXPECT_GT(value, 0);  // the writers got somewhere
  EXPECT_GT(killedMidWrite, 0);  // and some died inside a write
  EXPECT_TRUE(damagedCopies().empty());
}
