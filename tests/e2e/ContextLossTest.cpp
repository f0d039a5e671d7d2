// The GL context lost under a running game and made anew, as a phone may do while the app
// is in the background: the next frame must look as the last one did.
#include <gtest/gtest.h>

#include "HostRun.h"
#include "engine/render/Image.h"

using e2e::runHost;
using e2e::TempDir;

namespace {

qe::Image load(const std::string& path) {
  qe::Image img;
  std::string error;
  EXPECT_TRUE(img.initWithFile(path, error)) << error;
  return img;
}

}  // namespace

// A battle held by the pause dialog (the engine paused, the frame drawn each frame) loses
// its context between two frames: ground, models with their outlines, HUD, dialog and
// fonts come back the same to the pixel, and the battle then goes on.
TEST(ContextLossTest, ThePausedBattleLooksTheSameOnTheNewContext) {
  TempDir dir;
  std::string script = dir.write("s.txt", "300 press pause\n330 app context-lost\n360 press pause\n");
  std::vector<std::string> args = {"--headless", "--renderer", "gl", "--start", "MainScen", "--seed", "3",
                                   "--frames", "400", "--script", script, "--log-file", dir.file("log.txt"),
                                   "--screenshot", "329:" + dir.file("before.png"),
                                   "--screenshot", "330:" + dir.file("after.png")};
  auto r = runHost(dir, args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string log = e2e::readFile(dir.file("log.txt"));
  EXPECT_NE(log.find("I/host: context-lost: making the GL objects again"), std::string::npos) << log;
  const size_t made = log.find("I/render: new GL context: made ");
  ASSERT_NE(made, std::string::npos) << log;
  EXPECT_NE(log.find("; 0 could not be", made), std::string::npos) << log.substr(made, 200);

  qe::Image before = load(dir.file("before.png")), after = load(dir.file("after.png"));
  ASSERT_EQ(before.width(), 640);
  ASSERT_EQ(after.height(), 960);
  // Not a blank frame: the battle is there to compare.
  size_t distinct = 0;
  for (size_t i = 4; i < before.rgba().size(); i += 4 * 97)
    distinct += before.rgba()[i] != before.rgba()[0] || before.rgba()[i + 1] != before.rgba()[1];
  EXPECT_GT(distinct, 1000u);
  size_t differing = 0;
  for (size_t i = 0; i < before.rgba().size(); ++i) differing += before.rgba()[i] != after.rgba()[i];
  EXPECT_EQ(differing, 0u) << "bytes that differ after the context was made again";
}
