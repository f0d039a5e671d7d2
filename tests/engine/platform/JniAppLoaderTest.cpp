// The phone's case on the desktop JVM: the Java side is not on the system class path, so
// FindClass cannot see it, and the look-ups go through the class loader of an object the
// app made (the activity there), from a thread the JVM did not start.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/platform/Jni.h"

using qe::Jni;
using qe::JniMethodInfo;

namespace {

const std::string kAppJar = std::string(QARVO_BINARY_DIR) + "/java/qarvo.jar";

int askedFor(JNIEnv* env, jobject app, const char* name) {
  jclass loader = env->FindClass("org/qarvo/test/CountingLoader");
  jmethodID m = env->GetStaticMethodID(loader, "asked", "(Ljava/lang/Object;Ljava/lang/String;)I");
  jstring s = env->NewStringUTF(name);
  int n = env->CallStaticIntMethod(loader, m, app, s);
  env->DeleteLocalRef(s);
  env->DeleteLocalRef(loader);
  return n;
}

}  // namespace

// Needs a process whose JVM has only the loader on its class path: ctest runs each test
// alone; by hand it is skipped once another test has started a JVM.
TEST(JniAppLoaderTest, AppClassesResolveThroughTheCachedLoaderFromANativeThread) {
#ifdef QARVO_NO_JAVA_SIDE
  GTEST_SKIP() << "no JVM for this processor in this build (cross build: the Java side is absent)";
#endif
  if (Jni::isVmRunning()) GTEST_SKIP() << "a JVM already runs in this process";
  Jni::setClassPath(QARVO_LOADER_JAR);
  ASSERT_TRUE(Jni::ensureVm());
  JNIEnv* env = Jni::getEnv();
  ASSERT_NE(env, nullptr);

  // Plain FindClass does not know the app's classes, and neither does the bridge yet.
  jclass plain = env->FindClass("com/dremo/qarvo/qarvo");
  EXPECT_EQ(plain, nullptr);
  env->ExceptionClear();
  JniMethodInfo t;
  EXPECT_FALSE(Jni::getStaticMethodInfo(t, "com/dremo/qarvo/qarvo", "showInterstitialStatic", "()V"));

  jclass loaderClass = env->FindClass("org/qarvo/test/CountingLoader");
  ASSERT_NE(loaderClass, nullptr);
  jmethodID make = env->GetStaticMethodID(loaderClass, "appObject", "(Ljava/lang/String;)Ljava/lang/Object;");
  jstring jar = env->NewStringUTF(kAppJar.c_str());
  jobject app = env->CallStaticObjectMethod(loaderClass, make, jar);
  jobject other = env->CallStaticObjectMethod(loaderClass, make, jar);
  ASSERT_FALSE(Jni::clearException(env)) << kAppJar;
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(Jni::useAppClassLoader(env, app));
  EXPECT_TRUE(Jni::useAppClassLoader(env, other));  // the first loader stays

  // SDL's main thread is such a thread to the JVM: attached, with no app frames on it.
  int requests = -1;
  bool missingFound = true, pendingAfterMissing = true;
  std::thread native([&] {
    JniMethodInfo m;
    for (int i = 0; i < 3; ++i) {
      if (!Jni::getStaticMethodInfo(m, "com/dremo/qarvo/qarvo", "showInterstitialStatic", "()V")) return;
      m.env->CallStaticVoidMethod(m.classID, m.methodID);
    }
    missingFound = Jni::getStaticMethodInfo(m, "com/dremo/qarvo/NoSuchClass", "run", "()V");
    JNIEnv* e = Jni::getEnv();
    pendingAfterMissing = e->ExceptionCheck();
    if (Jni::getStaticMethodInfo(m, "org/qarvo/engine/AdBridge", "requestCount", "(Ljava/lang/String;)I")) {
      jstring what = e->NewStringUTF("showInterstitial");
      requests = e->CallStaticIntMethod(m.classID, m.methodID, what);
      e->DeleteLocalRef(what);
    }
    JavaVM* vm = nullptr;
    e->GetJavaVM(&vm);
    vm->DetachCurrentThread();
  });
  native.join();
  EXPECT_EQ(requests, 3);
  EXPECT_FALSE(missingFound);
  EXPECT_FALSE(pendingAfterMissing);
  // Found once, then served from the bridge's own table; the second loader was never asked.
  EXPECT_EQ(askedFor(env, app, "com.dremo.qarvo.qarvo"), 1);
  EXPECT_EQ(askedFor(env, other, "com.dremo.qarvo.qarvo"), 0);
  EXPECT_FALSE(Jni::clearException(env));
  env->DeleteLocalRef(jar);
  env->DeleteLocalRef(app);
  env->DeleteLocalRef(other);
  env->DeleteLocalRef(loaderClass);
}
