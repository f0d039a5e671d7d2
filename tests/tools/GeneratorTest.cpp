// The generators are reproducible, and the contact sheet (the whole set as the engine
// draws it) shows every model, frame and font.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = QARVO_ASSET_DIR;

int run(const std::string& cmd) {
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/qarvo-gen-test-XXXXXX";
    path = mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

// A second run of both generators writes the same files, byte for byte, as the build's run.
TEST(GeneratorTest, SecondRunIsByteIdentical) {
  TempDir out;
  ASSERT_FALSE(out.path.empty());
  std::string stamp = out.path + "/stamp.txt";
  ASSERT_EQ(run("'" QARVO_ASSET_GEN "' '" + out.path + "/set' '" + stamp + "'"), 0);
  ASSERT_EQ(run("'" QARVO_SOUND_GEN "' '" + out.path + "/set' > /dev/null"), 0);

  std::set<std::string> listed;
  std::ifstream list(stamp);
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) listed.insert(line);
  EXPECT_GT(listed.size(), 50u);

  size_t compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(out.path + "/set")) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), out.path + "/set").string();
    SCOPED_TRACE(rel);
    fs::path built = fs::path(kAssets) / rel;
    ASSERT_TRUE(fs::exists(built));
    EXPECT_TRUE(slurp(e.path()) == slurp(built)) << "differs from the build's copy";
    ++compared;
  }
  // The sounds are not in the stamp; everything asset_gen lists was written.
  EXPECT_GE(compared, listed.size() + 13);
}

TEST(GeneratorTest_ContactSheet, EveryModelFrameAndFontShowsOnTheSheet) {
  std::string sheet = std::string(QARVO_BINARY_DIR) + "/contact_sheet.png";
  fs::remove(sheet);
  ASSERT_EQ(run("EGL_PLATFORM=surfaceless '" QARVO_CONTACT_SHEET "' '" + kAssets + "' '" + sheet + "'"), 0)
      << "a cell stayed empty (named above) or GL was missing";
  qe::Image img;
  std::string error;
  ASSERT_TRUE(img.initWithFile(sheet, error)) << error;
  EXPECT_EQ(img.width(), 4 * 640);
  EXPECT_EQ(img.height(), 960);
}

}  // namespace
