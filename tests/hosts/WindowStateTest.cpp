// The host's memory of its window: the file survives a round trip, and a damaged one is no
// state at all (the default size, windowed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "WindowState.h"

namespace {

using namespace qarvo_host;

TEST(WindowStateTest, RoundTripAndDamagedFiles) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qarvo-window-state-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = windowStatePath(dir.string());

  EXPECT_FALSE(loadWindowState(path).hasSize());  // no file yet
  ASSERT_TRUE(saveWindowState(path, {640, 960, true}));
  WindowState back = loadWindowState(path);
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 960);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  const char* damaged[] = {
      "",                                        // empty
      "width 640\nheight 960\n",                 // cut short
      "width 640\nheight x\nfullscreen 0\n",     // not a number
      "width -5\nheight 960\nfullscreen 0\n",    // no such size
      "width 99999999\nheight 960\nfullscreen 0\n",
      "width 640\nheight 960\nfullscreen 2\n",
      "width 640 7\nheight 960\nfullscreen 0\n",  // extra words
      "\x89PNG\r\n\x1a\n",                        // some other file
  };
  for (const char* text : damaged) {
    std::ofstream(path, std::ios::trunc) << text;
    WindowState s = loadWindowState(path);
    EXPECT_FALSE(s.hasSize()) << text;
    EXPECT_FALSE(s.fullscreen) << text;
  }
  fs::remove_all(dir);
}

}  // namespace
