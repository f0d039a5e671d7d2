#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TestLocales.h"
#include "engine/platform/Jni.h"

using qe::Jni;
using qe::JniMethodInfo;

namespace {

const std::string kJar = std::string(QARVO_BINARY_DIR) + "/java/qarvo.jar";

bool vmRunning() { return Jni::isVmRunning(); }

// Reads the process's own memory map on Linux, which shows whether the library is loaded without
// asking the bridge.
bool libjvmMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/libjvm.so") != std::string::npos) return true;
  return false;
}

// For methods without arguments that return an int. A failed look-up gives -1, which a counter
// never reaches, so callers can tell the two apart.
int callInt(const char* cls, const char* method, const char* sig) {
  JniMethodInfo t;
  if (!Jni::getStaticMethodInfo(t, cls, method, sig)) return -1;
  return t.env->CallStaticIntMethod(t.classID, t.methodID);
}

// Runs first in a process of its own under ctest; by hand it is skipped once a VM runs.
TEST(JniTest_NoClassPath, EveryResolutionFailsCleanly) {
  if (vmRunning()) GTEST_SKIP() << "a JVM already runs in this process";
  Jni::setClassPath("");
  JniMethodInfo t;
  EXPECT_FALSE(Jni::getStaticMethodInfo(t, "org/qarvo/engine/JniProbe", "ping", "()V"));
  EXPECT_EQ(t.env, nullptr);
  EXPECT_EQ(Jni::getEnv(), nullptr);
  EXPECT_FALSE(vmRunning());
#ifndef QARVO_SANITIZE
  // Nothing asked for Java successfully, so libjvm was never mapped. (The sanitizer build
  // links it from the start: LeakSanitizer cannot scan a JVM that came in through dlopen.)
  EXPECT_FALSE(libjvmMapped());
#endif
}

// The JVM sets the process's locale from LANG as it starts; the bridge puts back the one the
// process had, so numbers elsewhere keep their '.'. A process of its own under ctest.
TEST(JniTest_Locale, StartingTheJvmLeavesTheProcessLocaleAsItWas) {
#ifdef QARVO_NO_JAVA_SIDE
  GTEST_SKIP() << "no JVM for this processor in this build (cross build: the Java side is absent)";
#endif
  if (vmRunning()) GTEST_SKIP() << "a JVM already runs in this process";
  const test_locales::Made made = test_locales::makeCommaLocales();
  if (!made.missing.empty()) GTEST_SKIP() << made.missing;
  unsetenv("LC_ALL");
  unsetenv("LC_NUMERIC");
  setenv("LANG", "de_DE.UTF-8", 1);
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  Jni::setClassPath(kJar);
  ASSERT_TRUE(Jni::ensureVm()) << kJar;
  EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
  EXPECT_STREQ(localeconv()->decimal_point, ".");
}

class JniTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef QARVO_NO_JAVA_SIDE
    GTEST_SKIP() << "no JVM for this processor in this build (cross build: the Java side is absent)";
#endif
    Jni::setClassPath(kJar);
    ASSERT_TRUE(Jni::ensureVm()) << kJar;
    ASSERT_TRUE(libjvmMapped());
  }
};

TEST_F(JniTest, PresentStaticMethodIsCalled) {
  int before = callInt("org/qarvo/engine/JniProbe", "pingCount", "()I");
  ASSERT_GE(before, 0);
  JniMethodInfo t;
  ASSERT_TRUE(Jni::getStaticMethodInfo(t, "org/qarvo/engine/JniProbe", "ping", "()V"));
  ASSERT_NE(t.env, nullptr);
  t.env->CallStaticVoidMethod(t.classID, t.methodID);
  t.env->CallStaticVoidMethod(t.classID, t.methodID);
  EXPECT_FALSE(t.env->ExceptionCheck());
  EXPECT_EQ(callInt("org/qarvo/engine/JniProbe", "pingCount", "()I"), before + 2);

  ASSERT_TRUE(Jni::getStaticMethodInfo(t, "org/qarvo/engine/JniProbe", "add", "(II)I"));
  EXPECT_EQ(t.env->CallStaticIntMethod(t.classID, t.methodID, 2, 40), 42);
}

TEST_F(JniTest, MissingClassOrMethodFailsAndLeavesNoPendingException) {
  struct Case { const char* cls; const char* method; const char* sig; };
  const Case cases[] = {
      {"com/dremo/qarvo/NoSuchActivity", "showInterstitialStatic", "()V"},  // missing class
      {"org/qarvo/engine/JniProbe", "noSuchMethod", "()V"},                 // missing method
      {"org/qarvo/engine/JniProbe", "ping", "(I)V"},                        // wrong signature
      {"org/qarvo/engine/JniProbe", "add", "(II)I;broken"},                 // malformed signature
      {"org/qarvo/engine/JniProbe$Broken", "touch", "()V"},                 // initialiser throws
      {"", "ping", "()V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.sig);
    JniMethodInfo t;
    EXPECT_FALSE(Jni::getStaticMethodInfo(t, c.cls, c.method, c.sig));
    EXPECT_EQ(t.methodID, nullptr);
    JNIEnv* env = Jni::getEnv();
    ASSERT_NE(env, nullptr);
    // A failed class or method look-up raises a Java exception, and most JNI calls are not allowed
    // while one is pending. The bridge has to clear it, or the next case would start in a broken
    // state.
    EXPECT_FALSE(env->ExceptionCheck());
  }
  // The thread is still usable afterwards.
  JniMethodInfo t;
  EXPECT_TRUE(Jni::getStaticMethodInfo(t, "org/qarvo/engine/JniProbe", "ping", "()V"));
}

// The native ad bridge calls exactly these; each must exist as public static void ().
TEST_F(JniTest, JavaSideOffersTheAdMethods) {
  // The last field is the name under which the Java side counts the request; for the first three
  // it is the method name without "Static".
  struct Case { const char* cls; const char* method; const char* recorded; };
  const Case cases[] = {
      {"com/dremo/qarvo/qarvo", "showBannerStatic", "showBanner"},
      {"com/dremo/qarvo/qarvo", "hideBannerStatic", "hideBanner"},
      {"com/dremo/qarvo/qarvo", "showInterstitialStatic", "showInterstitial"},
      {"org/qarvo/engine/AdBridge", "close", "close"},
      {"org/qarvo/engine/AdBridge", "closeInterstitial", "closeInterstitial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    JniMethodInfo t;
    ASSERT_TRUE(Jni::getStaticMethodInfo(t, c.cls, c.method, "()V"));
    // A second info, because t is still needed for the call between the two counts.
    JniMethodInfo count;
    ASSERT_TRUE(Jni::getStaticMethodInfo(count, "org/qarvo/engine/AdBridge", "requestCount",
                                         "(Ljava/lang/String;)I"));
    jstring key = t.env->NewStringUTF(c.recorded);
    int before = t.env->CallStaticIntMethod(count.classID, count.methodID, key);
    t.env->CallStaticVoidMethod(t.classID, t.methodID);
    EXPECT_FALSE(t.env->ExceptionCheck());
    EXPECT_EQ(t.env->CallStaticIntMethod(count.classID, count.methodID, key), before + 1);
    // A native thread that does not return to Java keeps its local references, so they would pile
    // up over the cases.
    t.env->DeleteLocalRef(key);
  }
}

}  // namespace
