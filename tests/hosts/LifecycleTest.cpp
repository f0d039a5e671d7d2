// The platform's life-cycle events as the game hears them: each move to the background
// and back once, however many events one move brings, and the store flushed whenever the
// app may be killed without another word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputMap.h"
#include "Lifecycle.h"

namespace {

using namespace qarvo_host;
using E = AppEvent;

struct Counts {
  int background = 0, foreground = 0, flush = 0, trim = 0, remake = 0, quit = 0;
  bool operator==(const Counts&) const = default;
};

Counts run(const std::vector<E>& events) {
  Lifecycle l;
  Counts c;
  for (E e : events) {
    LifecycleSteps s = l.onEvent(e);
    c.background += s.background;
    c.foreground += s.foreground;
    c.flush += s.flushStore;
    c.trim += s.trimMemory;
    c.remake += s.remakeGl;
    c.quit += s.quit;
  }
  return c;
}

TEST(LifecycleTest, EachMoveReachesTheGameOnceAndTheStoreIsFlushedBeforeAKill) {
  struct Case {
    const char* what;
    std::vector<E> events;
    Counts want;  // background, foreground, flush, trim, remake, quit
  };
  const Case cases[] = {
      // What SDL sends on the phone for home and back again (window events among them).
      {"phone: home, then back",
       {E::Hidden, E::WillEnterBackground, E::DidEnterBackground, E::WillEnterForeground, E::DidEnterForeground,
        E::Shown},
       {1, 1, 1, 0, 0, 0}},
      {"phone: back with a new GL context",
       {E::WillEnterBackground, E::DidEnterBackground, E::WillEnterForeground, E::DidEnterForeground, E::ContextLost},
       {1, 1, 1, 0, 1, 0}},
      {"desktop: focus lost twice, found twice", {E::Hidden, E::Hidden, E::Shown, E::Shown}, {1, 1, 1, 0, 0, 0}},
      {"two trips", {E::WillEnterBackground, E::DidEnterForeground, E::DidEnterBackground, E::Shown}, {2, 2, 2, 0, 0, 0}},
      {"coming back without having left", {E::WillEnterForeground, E::DidEnterForeground, E::Shown}, {}},
      {"low memory in play: no notification", {E::LowMemory}, {0, 0, 1, 1, 0, 0}},
      {"low memory in the background", {E::DidEnterBackground, E::LowMemory}, {1, 0, 2, 1, 0, 0}},
      {"killed in play", {E::Terminating}, {1, 0, 1, 0, 0, 1}},
      {"killed in the background", {E::WillEnterBackground, E::DidEnterBackground, E::Terminating}, {1, 0, 2, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const Counts got = run(c.events);
    EXPECT_EQ(got, c.want) << c.what << ": background " << got.background << ", foreground " << got.foreground
                           << ", flush " << got.flush << ", trim " << got.trim << ", remake " << got.remake
                           << ", quit " << got.quit;
  }
}

TEST(LifecycleTest, SdlEventsAndScriptNamesMapBothWays) {
  for (const auto& n : kAppEventNames) {
    AppEvent e;
    ASSERT_TRUE(appEventFromName(n.name, e)) << n.name;
    EXPECT_EQ(e, n.event);
    EXPECT_STREQ(appEventName(e), n.name);
    const Uint32 type = sdlEventOf(e);
    if (e == E::Hidden || e == E::Shown) {
      EXPECT_EQ(type, 0u) << n.name;  // the window's own events carry these
      continue;
    }
    AppEvent back;
    ASSERT_TRUE(appEventOf(type, back)) << n.name;
    EXPECT_EQ(back, e) << n.name;
  }
  AppEvent e;
  EXPECT_FALSE(appEventFromName("background", e));
  EXPECT_FALSE(appEventOf(SDL_KEYDOWN, e));
  EXPECT_FALSE(appEventOf(SDL_WINDOWEVENT, e));
}

// Any phone, portrait: the design space is stretched over the whole screen (nothing cut,
// no bars), and a finger lands on the design point drawn under it.
TEST(LifecycleTest_ScreenFit, EveryScreenIsFilledAndFingersLandWhereTheyPointThroughTheSameFit) {
  struct Screen {
    const char* what;
    float w, h;
  };
  const Screen screens[] = {
      {"16:9 720p", 720, 1280},     {"16:9 1080p", 1080, 1920},  {"19.5:9", 1080, 2340},
      {"20:9 QHD", 1440, 3200},     {"4:3 tablet", 1536, 2048},  {"16:10 tablet", 1200, 1920},
      {"desktop window", 506, 760}, {"odd size", 601, 977},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.what);
    qe::RefPtr<qe::GLView> view(qe::GLView::createWithFrameSize("phone", qe::Size(s.w, s.h)));
    view->setDesignResolutionSize(640, 960, qe::ResolutionPolicy::ExactFit);
    const qe::Rect vp = view->getViewportRect();
    EXPECT_EQ(vp.origin.x, 0);
    EXPECT_EQ(vp.origin.y, 0);
    EXPECT_FLOAT_EQ(vp.size.width, s.w);
    EXPECT_FLOAT_EQ(vp.size.height, s.h);
    EXPECT_EQ(view->getVisibleSize(), qe::Size(640, 960));
    EXPECT_EQ(view->getVisibleOrigin(), qe::Vec2(0, 0));
    // Design points, drawn at viewport + point * scale (y up), touched there (y down).
    const qe::Vec2 points[] = {{0, 0}, {640, 960}, {320, 480}, {582, 48}, {17.5f, 901.25f}};
    for (const qe::Vec2& p : points) {
      const float px = vp.origin.x + p.x * view->getScaleX();
      const float py = vp.origin.y + p.y * view->getScaleY();
      const qe::Vec2 touched = fingerToDesign(*view, px / s.w, 1 - py / s.h);
      EXPECT_NEAR(touched.x, p.x, 1e-3) << p.x << "," << p.y;
      EXPECT_NEAR(touched.y, p.y, 1e-3) << p.x << "," << p.y;
    }
  }
}

}  // namespace
