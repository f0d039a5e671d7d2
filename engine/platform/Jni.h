#pragma once
// The bridge to the Java side. On the phone the JVM is the app's (see useAppClassLoader);
// on desktop an embedded JVM (Debian's OpenJDK 17) is started on first use, but only when
// the host has set a class path. Without one every resolution fails cleanly and the game
// goes on without the Java side.
#include <jni.h>

#include <string>

namespace qe {

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;  // a global reference owned by Jni: do not delete it
  jmethodID methodID = nullptr;
};

class Jni {
 public:
  // Class path of the embedded JVM (a jar or a directory; several joined with ':').
  // Must be set before the first resolution; empty means "no Java side".
  static void setClassPath(const std::string& classPath);
  static const std::string& getClassPath();

  // Resolves the static method `methodName` with JNI `signature` on `classPath`
  // ("com/dremo/qarvo/qarvo"). True and a filled `info` on success. False for a missing
  // class or method or when there is no JVM; any Java exception raised by the look-up
  // is cleared before returning.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                  const char* methodName, const char* signature);

  // The calling thread's environment (attaching the thread if needed); null with no JVM.
  static JNIEnv* getEnv();
  // Starts the JVM if a class path is set and it is not running yet; true when running.
  static bool ensureVm();
  // True when a JVM runs in this process; never starts one nor loads libjvm.
  static bool isVmRunning();

  // The phone: the JVM is the app's and `appObject` (the activity, which SDL holds) was
  // made by the app's class loader. From then on classes are looked up through that loader,
  // kept for the process, since FindClass on a native thread knows only the system's
  // classes. A second call keeps the first loader. False when the loader cannot be had.
  static bool useAppClassLoader(JNIEnv* env, jobject appObject);

  // Clears a pending Java exception, logging it; true when there was one.
  static bool clearException(JNIEnv* env);
};

}  // namespace qe
