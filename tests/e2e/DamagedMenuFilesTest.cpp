// Damaged menu files, from the outside: over a copy of the asset set, each menu file is in
// turn missing, empty, overwritten with bytes that are no such file, or cut short at a line
// break. The main menu's layout is the one file without which there is nothing to show:
// the launch ends with exit code 3 and says why. Any other damaged file costs only its own
// picture or font: the player still goes from the main menu to the level cards and into a
// battle, and an error line names the file. Nothing raw from a damaged file reaches the
// terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostRun.h"

using e2e::findNode;
using e2e::runHost;
using e2e::TempDir;

namespace fs = std::filesystem;

namespace {

enum class Damage { Missing, Empty, Garbage, Cut };
const char* name(Damage d) {
  switch (d) {
    case Damage::Missing: return "missing";
    case Damage::Empty: return "empty";
    case Damage::Garbage: return "garbage";
    case Damage::Cut: return "cut";
  }
  return "";
}

// The file's first bytes (a format's signature survives) and then what no format reads,
// terminal controls among it.
std::string garbage(const std::string& original) {
  std::string g = original.substr(0, 16);
  g += std::string("\x1b[2J\x1b]0;owned\x07\x00\xff\xfe\x80\x9b" "31m\n", 23);
  for (int i = 0; i < 64; ++i) g += static_cast<char>((i * 37 + 11) & 0xff);
  return g;
}

// Cut at the line break nearest the middle (the middle itself for a file without lines).
std::string cut(const std::string& original) {
  size_t at = original.find('\n', original.size() / 2);
  return original.substr(0, at == std::string::npos ? original.size() / 2 : at + 1);
}

using e2e::showsType;

class DamagedMenuFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    assets_ = new TempDir;
    fs::copy(QARVO_ASSET_DIR, assets_->file("assets"), fs::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    delete assets_;
    assets_ = nullptr;
  }
  static std::string asset(const std::string& file) { return assets_->file("assets/" + file); }

  // Runs the player's way into a battle with `file` damaged, then puts the file back.
  e2e::HostResult runWith(const std::string& file, Damage d) {
    const std::string path = asset(file);
    const std::string original = e2e::readFile(path);
    EXPECT_FALSE(original.empty()) << file;
    if (d == Damage::Missing) {
      fs::remove(path);
    } else {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      if (d == Damage::Garbage) out << garbage(original);
      if (d == Damage::Cut) out << cut(original);
    }
    TempDir dir;
    const std::string script = dir.write("play.txt", "30 press btn_play\n130 press card_0\n");
    auto r = runHost(dir, {"--headless", "--renderer", "null", "--assets", assets_->file("assets"), "--frames",
                           "200", "--dump", "200", "--script", script});
    std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
    return r;
  }

  static TempDir* assets_;
};
TempDir* DamagedMenuFilesTest::assets_ = nullptr;

TEST_F(DamagedMenuFilesTest, WithoutTheMainMenusLayoutTheLaunchSaysSoWithExitCode3) {
  for (Damage d : {Damage::Missing, Damage::Empty, Damage::Garbage, Damage::Cut}) {
    SCOPED_TRACE(name(d));
    auto r = runWith("MainScene.csb", d);
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("qarvo: the main menu could not be built, so there is nothing to show (LayoutReader: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("MainScene.csb"), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty());
    for (char ch : r.err) ASSERT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.err;
  }
}

TEST_F(DamagedMenuFilesTest, AnyOtherMenuFileCostsOnlyItsPictureOrFont) {
  const std::vector<std::string> files = {"ui/btn_main.png", "ui/btn_main_press.png", "ui/btn_small.png",
                                          "ui/btn_small_press.png", "ui/btn_small_off.png", "ui/menu_bg.jpg",
                                          "ui_title.fnt", "card_1.png", "selectLevelBg.png"};
  for (const std::string& file : files) {
    for (Damage d : {Damage::Missing, Damage::Empty, Damage::Garbage, Damage::Cut}) {
      SCOPED_TRACE(file + " " + name(d));
      auto r = runWith(file, d);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      ASSERT_EQ(r.dumps.size(), 1u) << r.err;
      // Past the menu and the level cards: the loading screen or the battle itself.
      const auto& scene = r.dumps[0]["scene"];
      EXPECT_TRUE(showsType(scene, "LoadingScene") || showsType(scene, "MainScen")) << r.err;
      // A picture cut short may still decode (its lower part grey); every other damage is
      // an error line that names the file.
      const bool picture = file.find(".fnt") == std::string::npos;
      if (!(picture && d == Damage::Cut)) {
        bool named = false;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
          named = named || (line.rfind("E/", 0) == 0 && line.find(file) != std::string::npos);
        EXPECT_TRUE(named) << r.err;
      }
      for (char ch : r.err) ASSERT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.err;
    }
  }
}

}  // namespace
