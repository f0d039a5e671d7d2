#include <gtest/gtest.h>

#include <string>

#include "battle/GameLayer.h"
#include "screens/GameOverLayer.h"
#include "battle/MainScen.h"
#include "ads/MOGOAd.h"
#include "MenuTestHelpers.h"
#include "engine/2d/Menu.h"
#include "engine/platform/Jni.h"

// Each test wants a JVM with its own class path, and a process gets one JVM: ctest runs
// every test in a process of its own; a run of the whole binary skips what it cannot do.
namespace {

bool vmRunning() { return qe::Jni::isVmRunning(); }

std::string g_vmClassPath;  // what this process's JVM was started with

// True when the JVM runs with `classPath` (starting it if none runs yet).
bool useJavaSide(const std::string& classPath) {
  if (vmRunning()) return g_vmClassPath == classPath;
  qe::Jni::setClassPath(classPath);
  if (!qe::Jni::ensureVm()) return false;
  g_vmClassPath = classPath;
  return true;
}

int callInt(const char* cls, const char* method) {
  qe::JniMethodInfo t;
  if (!qe::Jni::getStaticMethodInfo(t, cls, method, "()I")) return -1;
  return t.env->CallStaticIntMethod(t.classID, t.methodID);
}

int requestCount(const char* what) {
  qe::JniMethodInfo t;
  if (!qe::Jni::getStaticMethodInfo(t, MOGOAd::kBridgeClass, "requestCount", "(Ljava/lang/String;)I")) return -1;
  jstring s = t.env->NewStringUTF(what);
  int n = t.env->CallStaticIntMethod(t.classID, t.methodID, s);
  t.env->DeleteLocalRef(s);
  return n;
}

struct Op {
  void (*call)();
  const char* request;  // as the desktop bridge counts it
  const char* line;     // logged before the call, or null
  const char* failure;  // logged when the method cannot be resolved
};
const Op kOps[] = {
    {&MOGOAd::showBanner, "showBanner", nullptr, "MOGOAd: jni:showBannerStatic false"},
    {&MOGOAd::hideBanner, "hideBanner", "MOGOAd: jni:hideBannerStatic true", "MOGOAd: jni:hideBannerStatic false"},
    {&MOGOAd::showInterstitial, "showInterstitial", "MOGOAd: jni:showInterstitialStatic true",
     "MOGOAd: jni:showInterstitialStatic false"},
    {&MOGOAd::close, "close", "MOGOAd: jni:close true", "MOGOAd: jni:close false"},
    {&MOGOAd::closeInterstitial, "closeInterstitial", "MOGOAd: jni:closeInterstitial true",
     "MOGOAd: jni:closeInterstitial false"},
};

}  // namespace

class MOGOAdTest : public MenuTest {};

TEST_F(MOGOAdTest, WithoutAJavaSideEveryCallLogsItsFailure) {
  if (vmRunning()) GTEST_SKIP() << "a JVM already runs in this process";
  qe::Jni::setClassPath("");
  for (const Op& op : kOps) {
    SCOPED_TRACE(op.request);
    LogCopy log;
    op.call();
    EXPECT_EQ(log.count(op.failure), 1);
  }
  EXPECT_FALSE(vmRunning());
}

TEST_F(MOGOAdTest, EachCallRunsItsJavaMethodOnce) {
  if (!useJavaSide(QARVO_JAR)) GTEST_SKIP() << "needs a JVM on " << QARVO_JAR;
  for (const Op& op : kOps) {
    SCOPED_TRACE(op.request);
    const int before = requestCount(op.request);
    ASSERT_GE(before, 0);
    LogCopy log;
    op.call();
    EXPECT_EQ(requestCount(op.request), before + 1);
    // Only its own success line (none for the banner), and no failure.
    int mine = 0;
    for (const auto& l : log.lines) mine += l.rfind("MOGOAd: ", 0) == 0;
    EXPECT_EQ(mine, op.line ? 1 : 0);
    if (op.line) {
      EXPECT_EQ(log.count(op.line), 1);
    }
    EXPECT_EQ(log.count(op.failure), 0);
  }
}

TEST_F(MOGOAdTest, MissingMethodsAndClassesAreLoggedAndTheResultScreenStillWorks) {
  if (!useJavaSide(QARVO_PARTIAL_JAR)) GTEST_SKIP() << "needs a JVM on " << QARVO_PARTIAL_JAR;
  // The partial activity has the banner methods only, and there is no bridge class.
  const int shows = callInt(MOGOAd::kActivityClass, "bannerShowCount");
  ASSERT_GE(shows, 0);
  {
    LogCopy log;
    MOGOAd::showBanner();
    MOGOAd::hideBanner();
    EXPECT_EQ(callInt(MOGOAd::kActivityClass, "bannerShowCount"), shows + 1);
    EXPECT_EQ(log.count("MOGOAd: jni:hideBannerStatic true"), 1);
    EXPECT_FALSE(log.any("false"));
  }
  for (const Op& op : kOps) {
    if (op.call == &MOGOAd::showBanner || op.call == &MOGOAd::hideBanner) continue;
    SCOPED_TRACE(op.request);
    LogCopy log;
    op.call();
    EXPECT_EQ(log.count(op.failure), 1);
    EXPECT_EQ(log.count(op.line), 0);
  }

  // A defeat screen asks for the interstitial as it is built: it is still built and leads home.
  open(MainScen::createScene());
  auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
  ASSERT_NE(hud, nullptr);
  advance(1.0f);
  LogCopy log;
  GameLayer::isDie = true;
  hud->ShowGameOver(nullptr);
  GameOverLayer* over = nullptr;
  for (qe::Node* n : hud->getChildren())
    if (auto* o = dynamic_cast<GameOverLayer*>(n)) over = o;
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(log.count("MOGOAd: jni:showInterstitialStatic false"), 1);
  advance(2.0f);
  ASSERT_NE(over->getBackItem(), nullptr);
  over->menu_backtomenu_Callback(over->getBackItem());
  advance(1.0f);
  EXPECT_EQ(screen(), "HelloWorld");
}

TEST_F(MOGOAdTest, AnExceptionThrownOnTheJavaSideIsClearedAndTheNextCallWorks) {
  if (!useJavaSide(QARVO_THROWING_JAR)) GTEST_SKIP() << "needs a JVM on " << QARVO_THROWING_JAR;
  const int shows = callInt(MOGOAd::kActivityClass, "bannerShowCount");
  ASSERT_GE(shows, 0);
  LogCopy log;
  MOGOAd::showInterstitial();
  EXPECT_EQ(log.count("MOGOAd: jni:showInterstitialStatic true"), 1);
  JNIEnv* env = qe::Jni::getEnv();
  ASSERT_NE(env, nullptr);
  EXPECT_FALSE(env->ExceptionCheck());
  // Left pending, the exception would make this lookup fail and log a false failure.
  MOGOAd::showBanner();
  EXPECT_EQ(callInt(MOGOAd::kActivityClass, "bannerShowCount"), shows + 1);
  EXPECT_FALSE(log.any("false"));
}
