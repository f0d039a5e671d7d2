#pragma once
// The native side of the ads: each call runs one static, argument-less Java method. A
// missing Java side (no JVM, class or method) is logged and the game carries on.

class MOGOAd {
 public:
  // The activity class and our ad bridge class, as JNI class paths.
  static constexpr const char* kActivityClass = "com/dremo/qarvo/qarvo";
  static constexpr const char* kBridgeClass = "org/qarvo/engine/AdBridge";
  static constexpr const char* kLogTag = "MOGOAd";

  MOGOAd();
  virtual ~MOGOAd();

  static void showBanner();
  static void hideBanner();
  static void showInterstitial();
  static void close();
  static void closeInterstitial();
};
