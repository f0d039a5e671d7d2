#include "Platform.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/platform/Jni.h"
#include "engine/platform/SettingsStore.h"

namespace qarvo_host {

std::string platformDataDirectory() {
#ifndef __ANDROID__
  // SDL's own choice would take a relative XDG_DATA_HOME as it stands and give up without
  // HOME; the store's follows the XDG rules and asks the password database.
  return qe::SettingsStore::defaultDirectory();
#endif
  char* p = SDL_GetPrefPath(nullptr, "qarvo");
  if (!p) return {};
  std::string dir = p;
  SDL_free(p);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool assetsInPackage() {
#ifdef __ANDROID__
  return true;
#else
  return false;
#endif
}

void attachJavaSide() {
#ifdef __ANDROID__
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  auto activity = static_cast<jobject>(SDL_AndroidGetActivity());  // a local reference
  qe::Jni::useAppClassLoader(env, activity);
  if (env && activity) env->DeleteLocalRef(activity);
#endif
}

bool platformHasScreen() {
#ifdef __ANDROID__
  return true;
#else
  return false;
#endif
}

Uint32 platformWindowFlags() {
#ifdef __ANDROID__
  return SDL_WINDOW_FULLSCREEN;
#else
  return SDL_WINDOW_RESIZABLE;
#endif
}

void setPlatformHints() {
  // The game is laid out for a portrait screen; the manifest says so too.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  // The back key reaches the game as key 1005 (a result screen goes back to the menu with
  // it) instead of closing the activity under the game; the game leaves by its exit button.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

void releaseFreedMemory() {
#ifdef __GLIBC__
  // glibc gives back only the top of its heap by itself; freed blocks below live ones (a
  // lost context's driver state, under the new context's) stay resident without a trim.
  malloc_trim(0);
#endif
}

long long heapInUse() {
#ifdef __GLIBC__
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks + m.hblkhd);
#else
  return -1;
#endif
}

}  // namespace qarvo_host
