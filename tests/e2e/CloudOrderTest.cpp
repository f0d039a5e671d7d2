// The clouds folded into the ground's draws keep the order of their own passes: the
// turrets on the ground, the craft's trails and whatever else came before a cloud map
// (the outlines of craft and coins) stay under them. The real game against a
// copy of its assets whose cloud map has one more (empty) layer, which cannot fold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostRun.h"
#include "engine/render/Image.h"

using e2e::runHost;
using e2e::TempDir;

namespace {

namespace fs = std::filesystem;

// The asset set with an empty second layer in the cloud map; every other file a link.
std::string unfoldedAssets(const TempDir& dir) {
  const fs::path out = dir.file("assets");
  fs::create_directories(out);
  for (const auto& e : fs::directory_iterator(QARVO_ASSET_DIR))
    if (e.path().filename() != "level01.tmx") fs::create_symlink(e.path(), out / e.path().filename());
  std::string map = e2e::readFile(fs::path(QARVO_ASSET_DIR) / "level01.tmx");
  std::ostringstream empty;
  empty << " <layer id=\"2\" name=\"empty\" width=\"10\" height=\"30\">\n  <data encoding=\"csv\">\n";
  for (int i = 0; i < 300; ++i) empty << (i ? "," : "") << (i && i % 10 == 0 ? "\n" : "") << 0;
  empty << "\n  </data>\n </layer>\n</map>";
  const size_t end = map.rfind("</map>");
  EXPECT_NE(end, std::string::npos);
  map.replace(end, std::string::npos, empty.str());
  std::ofstream(out / "level01.tmx") << map;
  return out.string();
}

// The craft moved aside (its shots would destroy the patrolling turret) and swaying, so
// that its trails are drawn.
std::string swayScript(const TempDir& dir) {
  std::ostringstream s;
  s << "200 touch-begin 300 300\n";
  int x = 300, step = 40;
  for (int f = 201; f < 208; ++f) s << f << " touch-move " << (x += step) << " 300\n";
  step = 3;
  for (int f = 208; f < 1100; ++f) {
    x += step;
    if (x >= 620 || x <= 500) step = -step;
    s << f << " touch-move " << x << " 300\n";
  }
  return dir.write("sway.txt", s.str());
}

struct Played {
  e2e::HostResult result;
  qe::Image shot[2];
};

constexpr int kFrames[2] = {600, 1020};

Played play(const TempDir& dir, const std::string& assets, const std::string& script, const std::string& tag) {
  Played run;
  std::vector<std::string> args = {"--headless", "--renderer", "gl", "--assets", assets, "--start", "MainScen",
                                   "--set", "disLeve=0", "--invulnerable", "--script", script, "--frames", "1020",
                                   "--data-dir", dir.file("data-" + tag), "--dump", "600,1020"};
  for (int i = 0; i < 2; ++i) {
    args.push_back("--screenshot");
    args.push_back(std::to_string(kFrames[i]) + ":" + dir.file(tag + std::to_string(i) + ".png"));
  }
  run.result = runHost(dir, args);
  for (int i = 0; i < 2; ++i) {
    std::string error;
    EXPECT_TRUE(run.shot[i].initWithFile(dir.file(tag + std::to_string(i) + ".png"), error)) << error;
  }
  return run;
}

// How many of the frame's cloud layers were folded, and where the first 2D turret stands
// on the screen.
struct Seen {
  int folded = 0, clouds = 0;
  bool turret = false;
  double tx = 0, ty = 0;
};

void look(const nlohmann::json& node, double ox, double oy, Seen& seen) {
  const double x = ox + node["pos"][0].get<double>(), y = oy + node["pos"][1].get<double>();
  if (node.value("layer", "") == "clouds") {
    ++seen.clouds;
    seen.folded += node.value("folded", false);
  }
  if (node["type"] == "Tank_H" && !seen.turret && y > 0 && y < 960) {
    seen.turret = true;
    seen.tx = x;
    seen.ty = y;
  }
  for (const auto& c : node["children"]) look(c, x, y, seen);
}

}  // namespace

TEST(CloudOrderTest, TurretsAndTrailsStayUnderTheFoldedClouds) {
  TempDir dir;
  const std::string script = swayScript(dir);
  Played folded = play(dir, QARVO_ASSET_DIR, script, "folded");
  Played own = play(dir, unfoldedAssets(dir), script, "own");
  ASSERT_EQ(folded.result.exitCode, 0) << folded.result.err;
  ASSERT_EQ(own.result.exitCode, 0) << own.result.err;
  ASSERT_EQ(folded.result.dumps.size(), 2u);
  ASSERT_EQ(own.result.dumps.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kFrames[i]);
    Seen f, o;
    look(folded.result.dumps[size_t(i)]["scene"], 0, 0, f);
    look(own.result.dumps[size_t(i)]["scene"], 0, 0, o);
    // Every cloud map folds with the real assets, even over the outlines of the craft and
    // coins added before the newest one (at 1020: under it, as they are in its own pass).
    EXPECT_GT(f.folded, 0);
    EXPECT_EQ(f.folded, f.clouds);
    EXPECT_EQ(o.folded, 0);
    EXPECT_GT(o.clouds, 0);
    if (i == 0) {
      EXPECT_TRUE(f.turret) << "a turret on the screen";
    }
    const qe::Image& a = folded.shot[i];
    const qe::Image& b = own.shot[i];
    ASSERT_EQ(a.rgba().size(), b.rgba().size());
    ASSERT_EQ(a.width(), 640);
    // Near the turret every pixel within rounding; elsewhere the one difference is where
    // an additive trail saturates under a cloud: clamped before the clouds in their own
    // pass, after them folded, which is at most the clouds' own darkening (a tenth).
    int nearTurret = 0, anywhere = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const size_t p = (size_t(y) * size_t(a.width()) + size_t(x)) * 4;
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgba()[p + c]) - int(b.rgba()[p + c])));
        const double dx = x - f.tx, dy = (a.height() - 1 - y) - f.ty;
        if (f.turret && dx * dx + dy * dy < 130.0 * 130.0) nearTurret = std::max(nearTurret, d);
        anywhere = std::max(anywhere, d);
      }
    EXPECT_LE(nearTurret, 3);
    EXPECT_LE(anywhere, 26);
  }
}
