#include "ads/MOGOAd.h"

#include "engine/base/Log.h"
#include "engine/platform/Jni.h"

namespace {

// Resolved afresh each time: the Java side may only appear (JVM start) on the first call.
void callStaticVoid(const char* classPath, const char* method, bool logSuccess) {
  qe::JniMethodInfo t;
  if (!qe::Jni::getStaticMethodInfo(t, classPath, method, "()V")) {
    qe::log(qe::LogPriority::Debug, MOGOAd::kLogTag, "jni:%s false", method);
    return;
  }
  if (logSuccess) qe::log(qe::LogPriority::Debug, MOGOAd::kLogTag, "jni:%s true", method);
  t.env->CallStaticVoidMethod(t.classID, t.methodID);
  // A Java exception left pending would break the next JNI call on this thread.
  qe::Jni::clearException(t.env);
}

}  // namespace

MOGOAd::MOGOAd() = default;
MOGOAd::~MOGOAd() = default;

void MOGOAd::showBanner() { callStaticVoid(kActivityClass, "showBannerStatic", false); }

void MOGOAd::hideBanner() { callStaticVoid(kActivityClass, "hideBannerStatic", true); }

void MOGOAd::showInterstitial() { callStaticVoid(kActivityClass, "showInterstitialStatic", true); }

void MOGOAd::close() { callStaticVoid(kBridgeClass, "close", true); }

void MOGOAd::closeInterstitial() { callStaticVoid(kBridgeClass, "closeInterstitial", true); }
