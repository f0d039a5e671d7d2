// Preloaded into the window host by bench/window_fps.sh: stamps every buffer swap, so the
// frame rate is what reached the display, and opens the window at the size asked for.
//   SWAP_CLOCK_OUT=path     one line a swap: CLOCK_REALTIME in nanoseconds
//   SWAP_CLOCK_SIZE=WxH     the window's size, whatever the game asks for
//   SWAP_CLOCK_UNLIMITED=1  no frame limiter: swap interval 0 and no sleeping in SDL_Delay
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* out;
static int width, height, unlimited = -1;

static void settings(void) {
  if (unlimited >= 0) return;
  const char* u = getenv("SWAP_CLOCK_UNLIMITED");
  unlimited = u && atoi(u) != 0;
  const char* s = getenv("SWAP_CLOCK_SIZE");
  if (!s || sscanf(s, "%dx%d", &width, &height) != 2) width = height = 0;
  const char* path = getenv("SWAP_CLOCK_OUT");
  if (path) out = fopen(path, "w");
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  settings();
  real(window);
  if (out) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    fprintf(out, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    fflush(out);
  }
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static SDL_Window* (*real)(const char*, int, int, int, int, Uint32);
  if (!real) real = (SDL_Window * (*)(const char*, int, int, int, int, Uint32)) dlsym(RTLD_NEXT, "SDL_CreateWindow");
  settings();
  if (width > 0) w = width, h = height;
  return real(title, x, y, w, h, flags);
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
  static void (*real)(SDL_Window*, int, int);
  if (!real) real = (void (*)(SDL_Window*, int, int))dlsym(RTLD_NEXT, "SDL_SetWindowSize");
  settings();
  if (width > 0) w = width, h = height;
  real(window, w, h);
}

int SDL_GL_SetSwapInterval(int interval) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "SDL_GL_SetSwapInterval");
  settings();
  return real(unlimited ? 0 : interval);
}

void SDL_Delay(Uint32 ms) {
  static void (*real)(Uint32);
  if (!real) real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
  settings();
  if (!unlimited) real(ms);
}
