#include "engine/platform/Jni.h"

#include <dlfcn.h>
#include <locale.h>

#include <cstdarg>
#include <map>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"

namespace qe {

namespace {

#ifdef JNI_VERSION_10
constexpr jint kJniVersion = JNI_VERSION_10;
#else
constexpr jint kJniVersion = JNI_VERSION_1_6;  // the phone's JNI stops at 1.6
#endif

std::string g_classPath;
JavaVM* g_vm = nullptr;
bool g_vmFailed = false;   // a JVM can be created once per process: never retry
bool g_noPathLogged = false;
std::map<std::string, jclass> g_classes;  // global references, kept for the process
// The app's class loader (the activity's), once the host has handed it over.
jobject g_appLoader = nullptr;
jmethodID g_loadClass = nullptr;
std::mutex g_mutex;

void jniLog(bool error, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void jniLog(bool error, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  logv(error ? LogPriority::Error : LogPriority::Info, "jni", fmt, ap);
  va_end(ap);
}

using GetCreatedVmsFn = jint (*)(JavaVM**, jsize, jsize*);
using CreateVmFn = jint (*)(JavaVM**, void**, void*);

// A JVM someone else in the process owns (an Android host, a test): found only through a
// runtime that is already loaded, so asking never maps libjvm.
bool adoptRunningVmLocked() {
  auto created = reinterpret_cast<GetCreatedVmsFn>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
  jsize count = 0;
  if (created && created(&g_vm, 1, &count) == JNI_OK && count > 0) return true;
  g_vm = nullptr;
  return false;
}

// libjvm is opened on the first call that needs Java, not linked: mapped, it costs every
// run megabytes although most runs never start the JVM.
CreateVmFn loadJvmLocked() {
  if (auto create = reinterpret_cast<CreateVmFn>(dlsym(RTLD_DEFAULT, "JNI_CreateJavaVM"))) return create;
  void* lib = nullptr;
#ifdef QARVO_JVM_LIBRARY
  lib = dlopen(QARVO_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
#endif
  if (!lib) lib = dlopen("libjvm.so", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* why = dlerror();
    jniLog(true, "cannot load libjvm: %s", why ? why : "not found");
    return nullptr;
  }
  auto create = reinterpret_cast<CreateVmFn>(dlsym(lib, "JNI_CreateJavaVM"));
  if (!create) jniLog(true, "libjvm has no JNI_CreateJavaVM");
  return create;
}

bool startVmLocked() {
  if (g_vm) return true;
  if (g_vmFailed) return false;
  if (adoptRunningVmLocked()) return true;
  if (g_classPath.empty()) {
    if (!g_noPathLogged) {
      jniLog(false, "no Java class path set: the Java side is not available");
      g_noPathLogged = true;
    }
    return false;
  }
  CreateVmFn create = loadJvmLocked();
  if (!create) {
    g_vmFailed = true;
    return false;
  }
  std::string cp = "-Djava.class.path=" + g_classPath;
  // Leave the process's signal handlers (SDL, sanitizers) to the process. The rest keeps
  // the JVM small: the Java side only forwards a few ad calls, so one small serial heap,
  // the quick compiler alone with a small code cache, and no shared performance file.
  const char* fixed[] = {"-Xrs", "-Xms2m", "-Xmx24m", "-Xss512k", "-XX:+UseSerialGC",
                         "-XX:TieredStopAtLevel=1", "-XX:CICompilerCount=1",
                         "-XX:ReservedCodeCacheSize=8m", "-XX:MaxMetaspaceSize=32m",
                         "-XX:-UsePerfData"};
  std::vector<JavaVMOption> options(1);
  options[0].optionString = cp.data();
  for (const char* f : fixed) options.push_back(JavaVMOption{const_cast<char*>(f), nullptr});
  JavaVMInitArgs args{};
  args.version = kJniVersion;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  // The JVM sets the process's locale from LANG and friends as it starts; everything else
  // in the process was started in, and is entitled to, the locale it had before.
  const char* before = setlocale(LC_ALL, nullptr);
  const std::string locale = before ? before : "C";
  jint rc = create(&g_vm, reinterpret_cast<void**>(&env), &args);
  if (!setlocale(LC_ALL, locale.c_str())) jniLog(true, "cannot restore the locale %s", locale.c_str());
  if (rc != JNI_OK) {
    jniLog(true, "cannot start the JVM (error %d) with class path %s", static_cast<int>(rc),
           g_classPath.c_str());
    g_vm = nullptr;
    g_vmFailed = true;
    return false;
  }
  jniLog(false, "JVM started with class path %s", g_classPath.c_str());
  return true;
}

// The phone's JavaVM takes JNIEnv** where the desktop's takes void**.
template <class Vm>
jint attachThread(Vm* vm, JNIEnv** env) {
  if constexpr (requires { vm->AttachCurrentThread(env, nullptr); })
    return vm->AttachCurrentThread(env, nullptr);
  else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
}

JNIEnv* envLocked() {
  if (!startVmLocked()) return nullptr;
  JNIEnv* env = nullptr;
  jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
  if (rc == JNI_EDETACHED) {
    if (attachThread(g_vm, &env) != JNI_OK) {
      jniLog(true, "cannot attach this thread to the JVM");
      return nullptr;
    }
  } else if (rc != JNI_OK) {
    return nullptr;
  }
  return env;
}

// A local reference to the class, or null with no exception left pending. FindClass on a
// thread the JVM did not start sees only the system class loader, which on the phone does
// not know the app's classes: with the app's loader at hand, that one is asked instead.
jclass findClassLocked(JNIEnv* env, const char* classPath) {
  jclass local = nullptr;
  if (g_appLoader) {
    std::string dotted(classPath);
    for (char& c : dotted)
      if (c == '/') c = '.';
    jstring name = env->NewStringUTF(dotted.c_str());
    if (name) {
      local = static_cast<jclass>(env->CallObjectMethod(g_appLoader, g_loadClass, name));
      env->DeleteLocalRef(name);
    }
  } else {
    local = env->FindClass(classPath);
  }
  if (!local || env->ExceptionCheck()) {
    env->ExceptionClear();
    if (local) env->DeleteLocalRef(local);
    return nullptr;
  }
  return local;
}

}  // namespace

bool Jni::useAppClassLoader(JNIEnv* env, jobject appObject) {
  if (!env || !appObject) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_appLoader) return true;  // cached once for the process
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK || !vm) return false;
  jclass objClass = env->GetObjectClass(appObject);
  jclass classClass = env->FindClass("java/lang/Class");
  jclass loaderClass = env->FindClass("java/lang/ClassLoader");
  jmethodID getLoader = classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
  jmethodID loadClass = loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
  jobject loader = (objClass && getLoader && loadClass) ? env->CallObjectMethod(objClass, getLoader) : nullptr;
  bool failed = env->ExceptionCheck();
  env->ExceptionClear();
  for (jobject r : {static_cast<jobject>(objClass), static_cast<jobject>(classClass), static_cast<jobject>(loaderClass)})
    if (r) env->DeleteLocalRef(r);
  if (failed || !loader) {
    if (loader) env->DeleteLocalRef(loader);
    jniLog(true, "the app's class loader cannot be had");
    return false;
  }
  g_appLoader = env->NewGlobalRef(loader);
  env->DeleteLocalRef(loader);
  g_loadClass = loadClass;
  g_vm = vm;
  jniLog(false, "app classes are looked up through the app's class loader");
  return true;
}

void Jni::setClassPath(const std::string& classPath) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_vm && classPath != g_classPath)
    jniLog(true, "the JVM is already running: class path %s ignored", classPath.c_str());
  g_classPath = classPath;
}

const std::string& Jni::getClassPath() { return g_classPath; }

bool Jni::ensureVm() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return startVmLocked();
}

bool Jni::isVmRunning() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_vm || adoptRunningVmLocked();
}

JNIEnv* Jni::getEnv() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return envLocked();
}

bool Jni::clearException(JNIEnv* env) {
  if (!env || !env->ExceptionCheck()) return false;
  // Describing prints the stack trace to stderr, which is where a developer looks.
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

bool Jni::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                              const char* signature) {
  info = JniMethodInfo{};
  if (!classPath || !methodName || !signature) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  JNIEnv* env = envLocked();
  if (!env) return false;

  jclass cls = nullptr;
  auto it = g_classes.find(classPath);
  if (it != g_classes.end()) {
    cls = it->second;
  } else {
    jclass local = findClassLocked(env, classPath);
    if (!local) {
      jniLog(true, "class %s not found", classPath);
      return false;
    }
    cls = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!cls) return false;
    g_classes[classPath] = cls;
  }

  jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
  if (!method || env->ExceptionCheck()) {
    env->ExceptionClear();
    jniLog(true, "static method %s.%s%s not found", classPath, methodName, signature);
    return false;
  }
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

}  // namespace qe
