// The window's largest size: within the driver's limits a side and the pixel budget, of the
// shape asked for, never empty.
#include <gtest/gtest.h>

#include "WindowSize.h"

namespace {

using namespace qarvo_host;

TEST(WindowSizeTest, ASizeTheRendererCannotTakeShrinksToTheLargestOfItsShapeThatFits) {
  // Mesa's software driver: 16384 a side; the budget of 4096 x 4096 pixels.
  const WindowLimits mesa = windowLimits(16384, 16384, 16384);
  EXPECT_EQ(mesa.maxWidth, 16384);
  EXPECT_EQ(mesa.maxPixels, kWindowPixelBudget);
  struct Case {
    WindowLimits limits;
    PixelSize want, got;
  } cases[] = {
      {mesa, {506, 760}, {506, 760}},          // the game's own window
      {mesa, {2160, 3840}, {2160, 3840}},      // a 4K screen on its side
      {mesa, {4096, 4096}, {4096, 4096}},      // the budget exactly
      {mesa, {32767, 32767}, {4096, 4096}},    // the size that crashed the rasteriser
      {mesa, {16000, 16000}, {4096, 4096}},    // the one that took 2.1 GB
      {mesa, {32767, 100}, {16384, 50}},       // a side over the driver's limit, shape kept
      {mesa, {20000, 2000}, {12952, 1295}},    // the side and the budget, shape kept
      {mesa, {0, -5}, {1, 1}},                 // never empty
      {windowLimits(0, 0, 0, 1000), {100, 100}, {31, 31}},  // driver silent: the budget alone
      {windowLimits(8192, 4096, 2048), {3000, 3000}, {2048, 2048}},  // each limit its own side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.want.width) + " x " + std::to_string(c.want.height));
    const PixelSize got = fitWindowSize(c.want, c.limits);
    EXPECT_EQ(got.width, c.got.width);
    EXPECT_EQ(got.height, c.got.height);
    EXPECT_TRUE(fitsWindowLimits(got, c.limits));
  }
}

}  // namespace
