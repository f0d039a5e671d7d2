// The window's largest size: within the driver's limits a side and the pixel budget, of the
// shape asked for, never empty. Its least size, and the remembered sizes that may open.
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

// A remembered size opens only when it is at least the least size on the display now in
// use; a display smaller than that lowers the least size to what it has.
TEST(WindowSizeTest, ARememberedSizeBelowTheLeastSizeIsIgnored) {
  const PixelSize desktop{1920, 1050}, tiny{300, 400};
  struct Case {
    PixelSize remembered, usable;
    bool holds;
  } cases[] = {
      {{1, 1}, desktop, false},        // dragged to a dot
      {{2000, 1}, desktop, false},     // a line: one side alone below it is enough
      {{1, 2000}, desktop, false},
      {{319, 480}, desktop, false},    // a point short of the least width
      {{320, 479}, desktop, false},    // and of the least height
      {{480, 320}, desktop, false},    // the least size turned on its side
      {{320, 480}, desktop, true},     // the least size itself
      {{506, 760}, desktop, true},     // the game's own window
      {{1400, 2100}, desktop, true},   // too large is for the fit to the display, not this rule
      {{0, 0}, desktop, false},        // nothing remembered
      {{-5, 600}, desktop, false},
      {{300, 400}, tiny, true},        // all of a display smaller than the least size
      {{299, 400}, tiny, false},
      {{200, 100}, {0, 0}, true},      // a display that tells nothing: at least a point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.remembered.width) + " x " + std::to_string(c.remembered.height) + " on " +
                 std::to_string(c.usable.width) + " x " + std::to_string(c.usable.height));
    EXPECT_EQ(rememberedSizeHolds(c.remembered, c.usable), c.holds);
  }
  EXPECT_EQ(windowMinimum(desktop), kWindowMinimum);
  EXPECT_EQ(windowMinimum(tiny), (PixelSize{300, 400}));
  EXPECT_EQ(windowMinimum({1000, 200}), (PixelSize{320, 200}));
  // A window below it grows back side by side, its other side left alone.
  EXPECT_EQ(atLeastMinimum({2000, 1}, kWindowMinimum), (PixelSize{2000, 480}));
  EXPECT_EQ(atLeastMinimum({1, 1}, kWindowMinimum), kWindowMinimum);
}

}  // namespace
