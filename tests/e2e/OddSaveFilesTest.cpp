// Odd things where the saves live, as a player's home folder can hold them: a FIFO, a link
// to /dev/zero or /dev/urandom, a file of megabytes, a directory, in place of the settings
// store's file and of the window's. The game starts at once (nothing waits on a writer,
// nothing is read without a bound), says what it found, and plays from the defaults; the
// store keeps the odd thing aside and writes a fresh file, the window writes its own anew.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HostRun.h"

using e2e::runHost;
using e2e::TempDir;

namespace fs = std::filesystem;

namespace {

enum class Odd { Fifo, DevZero, DevUrandom, Huge, Directory };

struct OddCase {
  Odd odd;
  const char* name;
  const char* settingsReason;  // what the store says of it
};
const OddCase kCases[] = {
    {Odd::Fifo, "FIFO", "not a regular file"},
    {Odd::DevZero, "link to /dev/zero", "not a regular file"},
    {Odd::DevUrandom, "link to /dev/urandom", "not a regular file"},
    {Odd::Huge, "file of 3 MiB", "larger than 1 MiB"},
    {Odd::Directory, "directory", "a directory"},
};

void place(Odd odd, const fs::path& at) {
  fs::create_directories(at.parent_path());
  switch (odd) {
    case Odd::Fifo: ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); break;
    case Odd::DevZero: fs::create_symlink("/dev/zero", at); break;
    case Odd::DevUrandom: fs::create_symlink("/dev/urandom", at); break;
    case Odd::Huge: {
      std::ofstream f(at, std::ios::binary);
      f << "qarvo-settings 1\nwidth 640\n";
      f.seekp(3 << 20);
      f << "end\n";
      break;
    }
    case Odd::Directory: fs::create_directories(at / "inside"); break;
  }
}

bool isRegular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

}  // namespace

TEST(OddSaveFilesTest, SettingsFileThatIsNoFileIsSetAsideAndTheStoreStartsAfresh) {
  for (const auto& c : kCases) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    place(c.odd, data / "settings.txt");
    const e2e::HostResult r = runHost(dir, {"--headless", "--renderer", "null", "--frames", "30", "--set", "Ljinbi=7",
                                            "--dump", "30"},
                                      "timeout 60");
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("settings.txt: " + std::string(c.settingsReason)), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("kept as " + (data / "settings.txt.damaged-1").string()), std::string::npos) << c.name << "\n"
                                                                                                      << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << c.name << "\n" << r.err;
    EXPECT_EQ(r.dumps[0]["settings"]["Ljinbi"], 7) << c.name;
    EXPECT_TRUE(isRegular(data / "settings.txt")) << c.name << ": no fresh settings file";
    EXPECT_NE(e2e::readFile(data / "settings.txt").find("Ljinbi 7"), std::string::npos) << c.name;
    std::error_code ec;
    EXPECT_TRUE(fs::exists(fs::symlink_status(data / "settings.txt.damaged-1", ec))) << c.name << ": not kept";
  }
}

// The window host reads window.txt; SDL's offscreen driver gives it a window without a screen.
TEST(OddSaveFilesTest, WindowFileThatIsNoFileIsIgnoredAndWrittenAnewAtExit) {
  for (const auto& c : kCases) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    place(c.odd, data / "window.txt");
    const e2e::HostResult r =
        runHost(dir, {"--frames", "30"}, "timeout 60 env DISPLAY=:qarvo-none SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("window.txt: "), std::string::npos) << c.name << ": not said\n" << r.err;
    EXPECT_NE(r.err.find("the window opens at its default size"), std::string::npos) << c.name << "\n" << r.err;
    if (c.odd == Odd::Directory) continue;  // nothing may replace a directory
    EXPECT_TRUE(isRegular(data / "window.txt")) << c.name << ": not written anew";
    EXPECT_NE(e2e::readFile(data / "window.txt").find("width 506\nheight 760\n"), std::string::npos) << c.name;
  }
}
